#pragma once
// The start-up page: key beep, the HDMI#3/#4 toggle, what the console does when mains power comes,
// audio input and USB host of each source mode, the door/presence sensor, and the amplifier delay.
// Everything lives in the settings block at console address 0x000.

#include "utility/pages/SettingsPage.h"

namespace zep {

class StartupPage : public SettingsPage {
    Q_OBJECT
public:
    explicit StartupPage(ConsoleFunctions& function, QWidget* parent = nullptr);

protected:
    void OnRefresh(int section) override;
    void OnNoConsole() override;
    void OnUserChange(int id) override;

private:
    void BuildLayout();
    void EnableSensorStartMode();
};

} // namespace zep
