#pragma once
// The HDMI page: matrix routing per mode, embedded audio, output resolution, colour space.
// Until its controls are built the page shows its header only.

#include "utility/pages/SettingsPage.h"

namespace zep {

class CTabPageHDMI4 : public SettingsPage {
    Q_OBJECT
public:
    explicit CTabPageHDMI4(CKavroHFunc& function, QWidget* parent = nullptr);
};

} // namespace zep
