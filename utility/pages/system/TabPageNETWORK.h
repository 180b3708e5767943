#pragma once
// The console's network page.
// Until its controls are built the page shows its header only.

#include "utility/pages/SettingsPage.h"

namespace zep {

class CTabPageNETWORK : public SettingsPage {
    Q_OBJECT
public:
    explicit CTabPageNETWORK(CKavroHFunc& function, QWidget* parent = nullptr);
    // Filled in with the page: one of the three sections from the image.
    void RefreshSection(int /*section*/) {}
    // Filled in with the page: the link lights from status reply 0x84.
    void ShowLinkIndicators() {}
};

} // namespace zep
