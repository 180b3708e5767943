#pragma once
// An external protocol page (protocol index 0 or 1).
// Until its controls are built the page shows its header only.

#include "utility/pages/SettingsPage.h"

namespace zep {

class CTabPagePROTOCOL : public SettingsPage {
    Q_OBJECT
public:
    CTabPagePROTOCOL(CKavroHFunc& function, int protocolIndex, QWidget* parent = nullptr);
    int protocolIndex() const { return protocolIndex_; }

private:
    int protocolIndex_;
};

} // namespace zep
