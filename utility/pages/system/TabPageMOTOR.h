#pragma once
// The motor page: screens and lifts.
// Until its controls are built the page shows its header only.

#include "utility/pages/SettingsPage.h"

namespace zep {

class CTabPageMOTOR : public SettingsPage {
    Q_OBJECT
public:
    explicit CTabPageMOTOR(CKavroHFunc& function, QWidget* parent = nullptr);
};

} // namespace zep
