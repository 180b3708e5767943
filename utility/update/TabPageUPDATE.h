#pragma once
// The update page: firmware information and upload.
// Until its controls are built the page shows its header only.

#include "utility/pages/SettingsPage.h"

namespace zep {

class CTabPageUPDATE : public SettingsPage {
    Q_OBJECT
public:
    explicit CTabPageUPDATE(CKavroHFunc& function, QWidget* parent = nullptr);
    // Filled in with the page: unit names and firmware versions.
    void ShowFirmwareInformation() {}
    // Filled in with the page: the console wants the block at nextOffset.
    void OnFirmwareAcknowledged(int64_t /*nextOffset*/) {}
    // Filled in with the page: a firmware block was not acknowledged.
    void OnFirmwareBlockTimedOut() {}
};

} // namespace zep
