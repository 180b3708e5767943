/*
 * Provides the two power-off actions and picks one from the environment. The logind action blocks
 * on a D-Bus call to the system bus and turns an error reply into a refusal with a reason. The
 * logged action only prints a line and accepts.
 */
#include "agent/PowerOff.h"

#include "common/DebugLog.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zep {

PowerOffResult LogindPowerOff::ShutDownPc() {
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                                       "org.freedesktop.login1.Manager", "PowerOff");
    call << false; // not interactive: no authentication dialog on an unattended PC
    const QDBusMessage reply = QDBusConnection::systemBus().call(call);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        DebugLog(true, "KAVRO-WOL: PowerOff failed: %s: %s\n", reply.errorName().toUtf8().constData(),
                 reply.errorMessage().toUtf8().constData());
        // The reason prefers the readable message and falls back to the error name when the
        // message is empty.
        return {false, reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage()};
    }
    return {true, {}};
}

PowerOffResult LoggedPowerOff::ShutDownPc() {
    std::printf("KAVRO-WOL: power-off requested\n");
    // Flushed so that a reader on a pipe sees the line at once.
    std::fflush(stdout);
    return {true, {}};
}

std::unique_ptr<PowerOff> MakePowerOff() {
    const char* replacement = std::getenv("ZEP_AGENT_POWER_OFF");
    // Only the exact value "log" selects the printing action; any other value, or none, gives
    // logind.
    if (replacement != nullptr && std::strcmp(replacement, "log") == 0) return std::make_unique<LoggedPowerOff>();
    return std::make_unique<LogindPowerOff>();
}

} // namespace zep
