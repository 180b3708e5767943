#pragma once
// Switching the PC off. The real action asks systemd-logind over D-Bus; tests and demonstrations
// replace it (ZEP_AGENT_POWER_OFF=log) so that nothing ever powers the machine off.

#include <memory>

namespace zep {

class PowerOff {
public:
    virtual ~PowerOff() = default;
    // Asks for the power-off; returns the result shown on the popup (non-zero = accepted).
    virtual int ShutDownPc() = 0;
};

// org.freedesktop.login1.Manager.PowerOff(interactive = false) on the system bus.
class LogindPowerOff : public PowerOff {
public:
    int ShutDownPc() override;
};

// Writes "KAVRO-WOL: power-off requested" to standard output instead and returns 1.
class LoggedPowerOff : public PowerOff {
public:
    int ShutDownPc() override;
};

// The action this process uses: LoggedPowerOff when ZEP_AGENT_POWER_OFF is "log", else logind.
std::unique_ptr<PowerOff> MakePowerOff();

} // namespace zep
