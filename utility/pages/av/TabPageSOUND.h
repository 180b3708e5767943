#pragma once
// The sound page: channel levels, equalisers.
// Until its controls are built the page shows its header only.

#include "utility/pages/SettingsPage.h"

namespace zep {

class CTabPageSOUND : public SettingsPage {
    Q_OBJECT
public:
    explicit CTabPageSOUND(CKavroHFunc& function, QWidget* parent = nullptr);
};

} // namespace zep
