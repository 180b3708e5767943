#pragma once
// What the console reports about itself (image offsets of the status replies): shown, never written.

#include "protocol/schema/CommonNames.h"

#include <array>

namespace zep::schema {

inline constexpr ValueName kDoorFaultKinds[] = {{0, "IDS_TIP_DOOR_INTERLOCK_FAULT"},
                                                {1, "IDS_TIP_DOOR_COMMPACK_FAULT"}};

constexpr Field Reported(Field field) {
    field.space = Space::Status;
    return field;
}

inline constexpr auto kStatusFields = std::to_array<Field>({
    // The addresses the console uses now (device record, reply 0x82), and whether its monitoring
    // clients are connected (reply 0x84).
    Reported({.name = "network.in_use.ip", .address = 898, .kind = Kind::IPv4, .caption = "IDC_STATIC_IPADDR"}),
    Reported({.name = "network.in_use.gateway", .address = 902, .kind = Kind::IPv4, .caption = "IDC_STATIC_GATEWAY"}),
    Reported({.name = "network.in_use.subnet", .address = 906, .kind = Kind::IPv4, .caption = "IDC_STATIC_SUBNET"}),
    Reported({.name = "network.in_use.dns1", .address = 910, .kind = Kind::IPv4, .caption = "IDC_STATIC_DNS1"}),
    Reported({.name = "network.in_use.dns2", .address = 914, .kind = Kind::IPv4, .caption = "IDC_STATIC_DNS2"}),
    Reported({.name = "network.web.connected", .address = 873, .kind = Kind::Bits, .bit = 0, .width = 1,
              .names = kOffOn}),
    Reported({.name = "network.tcp.connected", .address = 873, .kind = Kind::Bits, .bit = 1, .width = 1,
              .names = kOffOn}),

    // The extension module: its fault bit (device record byte 0), the door status record (reply
    // 0x89) and the light module records (reply 0x88).
    Reported({.name = "ext.module.fault", .address = 850, .kind = Kind::Bits, .bit = 7, .width = 1, .names = kOffOn}),
    Reported({.name = "ext.door1.fault", .address = 875, .kind = Kind::Bits, .bit = 0, .width = 1, .names = kOffOn}),
    Reported({.name = "ext.door2.fault", .address = 875, .kind = Kind::Bits, .bit = 1, .width = 1, .names = kOffOn}),
    Reported({.name = "ext.door1.fault_kind", .address = 875, .kind = Kind::Bits, .bit = 2, .width = 1,
              .names = kDoorFaultKinds}),
    Reported({.name = "ext.door2.fault_kind", .address = 875, .kind = Kind::Bits, .bit = 3, .width = 1,
              .names = kDoorFaultKinds}),
    Reported({.name = "ext.door1.locked", .address = 876, .kind = Kind::Bits, .bit = 1, .width = 1, .names = kOffOn}),
    Reported({.name = "ext.door2.locked", .address = 878, .kind = Kind::Bits, .bit = 1, .width = 1, .names = kOffOn}),
    // Bit k: a fault of light box #k+1; 0xFF: the light module itself is at fault.
    Reported({.name = "ext.light.faults", .address = 881, .kind = Kind::U8}),
    Reported({.name = "ext.light{}.outputs", .address = 882, .kind = Kind::Bits, .bit = 0, .width = 6, .count = 8,
              .stride = 2}),
});

} // namespace zep::schema
