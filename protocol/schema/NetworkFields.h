#pragma once
// The network page's settings: the console's addresses, ports and the monitoring clients. The page
// applies each of its three sections as one block write, and every field travels with its section's
// block: 16-44 (MAC and IP configuration), 835-995 (web client), 770-834 (TCP client).

#include "protocol/schema/CommonNames.h"

#include <array>

namespace zep::schema {

inline constexpr ValueName kAddressModes[] = {{0, "IDC_RADIO_DHCP0"}, {1, "IDC_RADIO_DHCP1"}};
inline constexpr ValueName kDnsModes[] = {{0, "IDC_RADIO_AUTODNS0"}, {1, "IDC_RADIO_AUTODNS1"}};

// The field travels with the block write of `bytes` bytes from console address `start`.
constexpr Field WrittenWith(uint32_t start, uint16_t bytes, Field field) {
    field.writeOffset = static_cast<int16_t>(static_cast<int32_t>(start) - static_cast<int32_t>(field.address));
    field.writeBytes = bytes;
    return field;
}
// The three sections: MAC and IP configuration (16-44), the web client (835-995), the TCP client (770-834).
constexpr Field AddressBlock(Field field) { return WrittenWith(0x010, 29, field); }
constexpr Field WebBlock(Field field) { return WrittenWith(835, 161, field); }
constexpr Field TcpBlock(Field field) { return WrittenWith(770, 65, field); }

inline constexpr auto kNetworkFields = std::to_array<Field>({
    AddressBlock({.name = "network.mac", .address = 0x010, .kind = Kind::Mac, .caption = "IDC_STATIC_KAVROMAC"}),
    AddressBlock({.name = "network.dhcp", .address = 0x016, .kind = Kind::Bits, .bit = 0, .width = 1,
                  .caption = "IDC_STATIC_IPCONF_DESC", .names = kAddressModes}),
    AddressBlock({.name = "network.auto_dns", .address = 0x016, .kind = Kind::Bits, .bit = 1, .width = 1,
                  .caption = "IDC_STATIC_IPCONF_DESC", .names = kDnsModes}),
    // The console's own address; the page applies the whole block 16-44 at once.
    AddressBlock({.name = "network.ip", .address = 0x017, .kind = Kind::IPv4, .caption = "IDC_STATIC_IPADDR"}),
    AddressBlock({.name = "network.gateway", .address = 0x01B, .kind = Kind::IPv4, .caption = "IDC_STATIC_GATEWAY"}),
    AddressBlock({.name = "network.subnet", .address = 0x01F, .kind = Kind::IPv4, .caption = "IDC_STATIC_SUBNET"}),
    AddressBlock({.name = "network.dns1", .address = 0x023, .kind = Kind::IPv4, .caption = "IDC_STATIC_DNS1"}),
    AddressBlock({.name = "network.dns2", .address = 0x027, .kind = Kind::IPv4, .caption = "IDC_STATIC_DNS2"}),
    AddressBlock({.name = "network.management_port", .address = 0x02B, .kind = Kind::U16, .min = 1, .max = 65535,
                  .caption = "IDC_STATIC_KAVROPORT"}),

    // The web monitoring client, applied with its whole block 835-995. The page shows the server's
    // port after its address ("host:8080") unless it is 0 or 80, and takes it typed so.
    WebBlock({.name = "network.web.enabled", .address = 835, .kind = Kind::Bits, .bit = 0, .width = 1,
              .caption = "IDC_CHECK_HTTPMAN", .names = kOffOn}),
    WebBlock({.name = "network.web.controller_port", .address = 836, .kind = Kind::U16,
              .caption = "IDC_STATIC_HTTPMAN_KAVROPORT"}),
    // Its own caption where settings are listed one by one (the comparison): "Monitoring server port".
    WebBlock({.name = "network.web.server_port", .address = 838, .kind = Kind::U16,
              .caption = "IDC_STATIC_TCPMAN_PORT"}),
    WebBlock({.name = "network.web.server", .address = 840, .kind = Kind::Text, .bytes = 60,
              .caption = "IDC_STATIC_HTTPMAN_HOST", .portField = "network.web.server_port"}),
    WebBlock({.name = "network.web.path", .address = 900, .kind = Kind::Text, .bytes = 64,
              .caption = "IDC_STATIC_HTTPMAN_URL"}),
    WebBlock({.name = "network.web.index", .address = 964, .kind = Kind::Text, .bytes = 32,
              .caption = "IDC_STATIC_HTTPMAN_INDEX"}),

    // The TCP monitoring client, applied with its whole block 770-834.
    TcpBlock({.name = "network.tcp.enabled", .address = 770, .kind = Kind::Bits, .bit = 0, .width = 1,
              .caption = "IDC_CHECK_TCPMAN", .names = kOffOn}),
    TcpBlock({.name = "network.tcp.controller_port", .address = 771, .kind = Kind::U16,
              .caption = "IDC_STATIC_TCPMAN_KAVROPORT"}),
    TcpBlock({.name = "network.tcp.server_port", .address = 773, .kind = Kind::U16, .min = 1, .max = 65535,
              .caption = "IDC_STATIC_TCPMAN_PORT"}),
    TcpBlock({.name = "network.tcp.server", .address = 775, .kind = Kind::Text, .bytes = 60,
              .caption = "IDC_STATIC_TCPMAN_HOST"}),
});

} // namespace zep::schema
