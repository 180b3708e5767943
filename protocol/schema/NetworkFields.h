#pragma once
// The network page's settings: the console's addresses, ports and the monitoring clients.

#include "protocol/schema/CommonNames.h"

#include <array>

namespace zep::schema {

inline constexpr auto kNetworkFields = std::to_array<Field>({
    // The console's own address; the page applies the whole block 16-44 at once.
    {.name = "network.ip", .address = 0x017, .kind = Kind::IPv4, .caption = "IDC_STATIC_IPADDR", .writeOffset = -7,
     .writeBytes = 29},
    // The TCP monitoring client's server: applied with the client's whole block 770-834.
    {.name = "network.tcp.server", .address = 0x307, .kind = Kind::Text, .bytes = 60,
     .caption = "IDC_STATIC_TCPMAN_HOST", .writeOffset = -5, .writeBytes = 65},
});

} // namespace zep::schema
