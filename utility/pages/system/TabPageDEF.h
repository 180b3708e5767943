#pragma once
// The power and PC control page.
// Until its controls are built the page shows its header only.

#include "utility/pages/SettingsPage.h"

namespace zep {

class CTabPageDEF : public SettingsPage {
    Q_OBJECT
public:
    explicit CTabPageDEF(CKavroHFunc& function, QWidget* parent = nullptr);
};

} // namespace zep
