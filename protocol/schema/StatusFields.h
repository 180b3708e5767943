#pragma once
// What the console reports about itself: shown, never written. Status-record bytes are image offsets
// 0..15 (replies 0x81 and 0x82); the unit kind is the settings byte at console address 0x000 (image
// offset 16), which the console fills in and no page may change.

#include "protocol/schema/CommonNames.h"
#include "protocol/schema/SoundFields.h"

#include <array>

namespace zep::schema {

inline constexpr ValueName kUnitKinds[] = {{0x11, {}, "main unit (0x11)"}, {0x12, {}, "module unit (0x12)"}};
inline constexpr ValueName kFactorySetStored[] = {{0, {}, "none"}, {1, {}, "stored"}};

// ---- What the console is doing: the status copy at image 0..15 (reply 0x81) and the channel
// levels at 867..872 (reply 0x83). The controller test page shows them.

inline constexpr ValueName kStatusStartModes[] = {{0, "", "start mode #1"}, {1, "", "start mode #2"}};
inline constexpr ValueName kStatusModes[] = {{0, "", "MODE #1"}, {1, "", "MODE #2"}, {2, "", "MODE #3"}, {3, "", "MODE #4"}};
inline constexpr ValueName kStatusProjectorInputs[] = {
    {0, "", "INPUT #1"}, {1, "", "INPUT #2"}, {2, "", "INPUT #3"}, {3, "", "INPUT #4"}};
inline constexpr ValueName kStatusPicture[] = {{0, "", "SHOW"}, {1, "", "CUT"}};
inline constexpr ValueName kStatusMotor[] = {{0, "", "STOP"}, {1, "", "UP"}, {2, "", "DOWN"}};
inline constexpr ValueName kStatusHdmiInputs[] = {{1, "", "IN #1"}, {2, "", "IN #2"}, {3, "", "IN #3"}, {4, "", "IN #4"}};

constexpr Field StatusBits(std::string_view name, uint32_t offset, uint8_t bit, uint8_t width,
                           std::span<const ValueName> names = kOffOn, uint16_t bytes = 0) {
    return {.name = name, .address = offset, .kind = Kind::Bits, .bit = bit, .width = width, .bytes = bytes,
            .names = names, .space = Space::Status};
}

// Routing of HDMI output #k: three bits of the 16-bit word at image 11.
constexpr Field StatusHdmiOutput(std::string_view name, uint8_t bit) {
    return StatusBits(name, 11, bit, 3, kStatusHdmiInputs, 2);
}

// A channel level: volume in bits 0-6, mute in bit 7, channels 1..6 at 867..872.
constexpr Field StatusLevel(std::string_view name, uint8_t bit, uint8_t width, std::span<const ValueName> names) {
    Field field = StatusBits(name, 867, bit, width, names);
    field.count = 6;
    field.stride = 1;
    field.labels = kSoundChannels;
    return field;
}

inline constexpr ValueName kDoorFaultKinds[] = {{0, "IDS_TIP_DOOR_INTERLOCK_FAULT"},
                                                {1, "IDS_TIP_DOOR_COMMPACK_FAULT"}};

constexpr Field Reported(Field field) {
    field.space = Space::Status;
    return field;
}

inline constexpr auto kStatusFields = std::to_array<Field>({
    StatusBits("status.system.power", 1, 0, 1),
    StatusBits("status.system.start_mode", 2, 0, 1, kStatusStartModes),
    StatusBits("status.mode", 2, 1, 2, kStatusModes),
    StatusBits("status.projector1.power", 1, 1, 1),
    StatusBits("status.projector1.input", 2, 3, 2, kStatusProjectorInputs),
    StatusBits("status.projector1.picture", 2, 5, 1, kStatusPicture),
    StatusBits("status.motor1", 3, 4, 2, kStatusMotor),
    StatusBits("status.motor2", 3, 6, 2, kStatusMotor),
    StatusBits("status.projector2.power", 7, 0, 1),
    StatusBits("status.projector2.input", 7, 1, 2, kStatusProjectorInputs),
    StatusBits("status.projector2.picture", 7, 3, 1, kStatusPicture),
    StatusHdmiOutput("status.hdmi.out1", 0),
    StatusHdmiOutput("status.hdmi.out2", 3),
    StatusHdmiOutput("status.hdmi.out3", 6),
    // Reply 0x83: the channel the console has selected (0-6, 6 the main output), then the levels.
    {.name = "status.sound.channel", .address = 866, .kind = Kind::U8, .space = Space::Status},
    StatusLevel("status.{}.volume", 0, 7, {}),
    StatusLevel("status.{}.mute", 7, 1, kOffOn),
    // Which unit this is: 0x11 or 0x12, as the unit addresses. The serial-port panel's ports follow it.
    {.name = "status.unit_kind", .address = 16, .kind = Kind::U8, .names = kUnitKinds, .space = Space::Status},
    // A user factory-reset set is stored: a factory reset restores it instead of the shipping settings.
    {.name = "status.factory_set", .address = 10, .kind = Kind::Bits, .bit = 0, .width = 1,
     .names = kFactorySetStored, .space = Space::Status},
    // Lamp hours the console read from each projector with its lamp-time query.
    {.name = "projector1.lamp_hours", .address = 4, .kind = Kind::U16, .space = Space::Status},
    {.name = "projector2.lamp_hours", .address = 8, .kind = Kind::U16, .space = Space::Status},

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
