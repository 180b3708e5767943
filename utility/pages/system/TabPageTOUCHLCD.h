#pragma once
// The touch LCD and schedules page.
// Until its controls are built the page shows its header only.

#include "utility/pages/SettingsPage.h"

namespace zep {

class CTabPageTOUCHLCD : public SettingsPage {
    Q_OBJECT
public:
    explicit CTabPageTOUCHLCD(CKavroHFunc& function, QWidget* parent = nullptr);
    // Filled in with the page: the input-loss controls follow the console's status.
    void RefreshInputLossEnable() {}
    // Filled in with the page: the console clock, ticking once a second.
    void ShowClock(const DeviceClock& /*clock*/) {}
};

} // namespace zep
