/*
 * Checks the text in a fixed order: split, port range, numeric IPv4, then a name lookup. The first
 * step that fails names the problem the user is shown.
 */
#include "transport/ConsoleAddress.h"

#include "transport/UdpConsoleLink.h"

#include <arpa/inet.h>
#include <netdb.h>

namespace zep {

ConsoleAddressProblem CheckConsoleAddress(const std::string& text) {
    std::string host;
    uint32_t port = 0;
    if (!SplitConsoleAddress(text, host, port)) return ConsoleAddressProblem::Malformed;
    if (port == 0 || port > 65535) return ConsoleAddressProblem::PortOutOfRange;
    in_addr numeric{};
    if (inet_pton(AF_INET, host.c_str(), &numeric) == 1) return ConsoleAddressProblem::None;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    // Only whether resolution succeeded counts; any list it returned is freed at once.
    const int result = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (found != nullptr) freeaddrinfo(found);
    return result == 0 ? ConsoleAddressProblem::None : ConsoleAddressProblem::HostNotFound;
}

} // namespace zep
