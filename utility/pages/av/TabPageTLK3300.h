#pragma once
// The TLK-3300 live test panel (model code 36).
// Until its controls are built the page shows its header only.

#include "utility/pages/SettingsPage.h"

namespace zep {

class CTabPageTLK3300 : public SettingsPage {
    Q_OBJECT
public:
    explicit CTabPageTLK3300(CKavroHFunc& function, QWidget* parent = nullptr);
    // Filled in with the page: the level part of the panel from reply 0x83.
    void RefreshLevels() {}
};

} // namespace zep
