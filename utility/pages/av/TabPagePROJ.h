#pragma once
// A projector page (projector index 0 or 1).
// Until its controls are built the page shows its header only.

#include "utility/pages/SettingsPage.h"

namespace zep {

class CTabPagePROJ : public SettingsPage {
    Q_OBJECT
public:
    CTabPagePROJ(CKavroHFunc& function, int projectorIndex, QWidget* parent = nullptr);
    int projectorIndex() const { return projectorIndex_; }
    // Filled in with the page: lamp hours from the status record.
    void ShowLampHours() {}
    // Filled in with the page: what the projector answered on the console's serial port.
    void ShowReply() {}

private:
    int projectorIndex_;
};

} // namespace zep
