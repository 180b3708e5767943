#pragma once
// Why a typed console address cannot be used, before a link tries it: the user is told what to
// correct instead of nothing happening.

#include <string>

namespace zep {

enum class ConsoleAddressProblem {
    None,
    Malformed,      // not "host" or "host:port" (empty, a sign, letters in the port ...)
    PortOutOfRange, // port 0 or above 65535
    HostNotFound,   // a name that does not resolve to an IPv4 address
};

// Checks "host[:port]" as the UDP link reads it (split at the last colon, port 65535 without one).
ConsoleAddressProblem CheckConsoleAddress(const std::string& text);

} // namespace zep
