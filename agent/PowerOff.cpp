#include "agent/PowerOff.h"

#include "common/DebugLog.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zep {

int LogindPowerOff::ShutDownPc() {
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                                       "org.freedesktop.login1.Manager", "PowerOff");
    call << false; // not interactive: no authentication dialog on an unattended PC
    const QDBusMessage reply = QDBusConnection::systemBus().call(call);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        DebugLog(true, "KAVRO-WOL: PowerOff failed: %s\n", reply.errorMessage().toUtf8().constData());
        return 0;
    }
    return 1;
}

int LoggedPowerOff::ShutDownPc() {
    std::printf("KAVRO-WOL: power-off requested\n");
    std::fflush(stdout);
    return 1;
}

std::unique_ptr<PowerOff> MakePowerOff() {
    const char* replacement = std::getenv("ZEP_AGENT_POWER_OFF");
    if (replacement != nullptr && std::strcmp(replacement, "log") == 0) return std::make_unique<LoggedPowerOff>();
    return std::make_unique<LogindPowerOff>();
}

} // namespace zep
