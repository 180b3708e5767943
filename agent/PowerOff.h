#pragma once
// Switching the PC off. The real action asks systemd-logind over D-Bus; tests and demonstrations
// replace it (ZEP_AGENT_POWER_OFF=log) so that nothing ever powers the machine off.

#include <QString>

#include <memory>

namespace zep {

struct PowerOffResult {
    bool accepted = false;
    QString reason; // why it was refused, for the user
};

class PowerOff {
public:
    virtual ~PowerOff() = default;
    // Asks for the power-off once.
    virtual PowerOffResult ShutDownPc() = 0;
};

// org.freedesktop.login1.Manager.PowerOff(interactive = false) on the system bus.
class LogindPowerOff : public PowerOff {
public:
    PowerOffResult ShutDownPc() override;
};

// Writes "KAVRO-WOL: power-off requested" to standard output instead and accepts.
class LoggedPowerOff : public PowerOff {
public:
    PowerOffResult ShutDownPc() override;
};

// The action this process uses: LoggedPowerOff when ZEP_AGENT_POWER_OFF is "log", else logind.
std::unique_ptr<PowerOff> MakePowerOff();

} // namespace zep
