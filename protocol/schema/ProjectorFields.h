#pragma once
// The projector pages' settings: name, control method or port, the RS-232 protocol of each projector
// (line settings, fourteen command slots, send counts, timing, input per source mode) and the infrared
// remote of projector 1 (output values, function words, learned codes).

#include "protocol/schema/CommonNames.h"

#include <array>

namespace zep::schema {

// ---- Value names.

// Projector 1 is reached over the console's serial port ("EXT.232" on a second unit) or by infrared.
inline constexpr ValueName kControlMethods[] = {{1, {}, "RS-232"}, {0, {}, "IR"}};
// The port of projector 2 on a first unit (0x11); a second unit names them D1.232, D2.232, EXT.232.
inline constexpr ValueName kProjector2Ports[] = {
    {0, {}, "UNUSED"}, {1, {}, "RS-232"}, {2, {}, "RS-485"}, {3, {}, "PJ-CTRL"}};


// Send counts (index 0..3 = 1..4 sends or codes) and the times of 0.5 s steps (index 0..9).
inline constexpr ValueName kSendCounts[] = {{0, {}, "1"}, {1, {}, "2"}, {2, {}, "3"}, {3, {}, "4"}};
inline constexpr ValueName kHalfSeconds[] = {{0, {}, "0.5"}, {1, {}, "1.0"}, {2, {}, "1.5"}, {3, {}, "2.0"},
                                             {4, {}, "2.5"}, {5, {}, "3.0"}, {6, {}, "3.5"}, {7, {}, "4.0"},
                                             {8, {}, "4.5"}, {9, {}, "5.0"}};

// The projector input (or input function) a source mode uses: 0 none, 1..4.
inline constexpr ValueName kProjectorInputs[] = {{0, "IDC_STATIC_PRS_IMATCH_VALUE", "none", 0},
                                                 {1, "IDC_STATIC_PRS_IMATCH_VALUE", "input 1", 1},
                                                 {2, "IDC_STATIC_PRS_IMATCH_VALUE", "input 2", 2},
                                                 {3, "IDC_STATIC_PRS_IMATCH_VALUE", "input 3", 3},
                                                 {4, "IDC_STATIC_PRS_IMATCH_VALUE", "input 4", 4}};

inline constexpr ValueName kLongPressTypes[] = {{0, "IDC_COMBO_PIR_LONGTYPE", "none", 0},
                                                {1, "IDC_COMBO_PIR_LONGTYPE", "hold", 1},
                                                {2, "IDC_COMBO_PIR_LONGTYPE", "repeat", 2}};

// The eight commands (RS-232) and functions (infrared), in the order the console stores them.
inline constexpr std::string_view kProjectorCommands[] = {"power_on", "power_off", "cut",    "show",
                                                          "input1",   "input2",    "input3", "input4"};
inline constexpr std::string_view kPowerCheckSlots[] = {"query", "on_reply", "off_reply"};
inline constexpr std::string_view kLampCheckSlots[] = {"query", "reply_format"};
inline constexpr std::string_view kLearnedCodes[] = {
    "power_on.1", "power_on.2", "power_on.3", "power_on.4", "power_off.1", "power_off.2", "power_off.3", "power_off.4",
    "cut.1",      "cut.2",      "cut.3",      "cut.4",      "show.1",      "show.2",      "show.3",      "show.4",
    "input1.1",   "input1.2",   "input1.3",   "input1.4",   "input2.1",    "input2.2",    "input2.3",    "input2.4",
    "input3.1",   "input3.2",   "input3.3",   "input3.4",   "input4.1",    "input4.2",    "input4.3",    "input4.4"};

// A command slot: a length byte (0..63) and up to 63 command bytes.
inline constexpr uint16_t kCommandSlotBytes = 64;
// A learned infrared code: the console's own recording; a first byte of 0 or 0xFF means none.
inline constexpr uint16_t kLearnedCodeBytes = 128;

// ---- Row makers: the two projectors' RS-232 settings have the same shapes at different addresses.

// A 4-bit nibble of a 16-bit word at `address` (input per source mode, infrared function words).
constexpr Field Nibble(std::string_view name, uint32_t address, uint8_t bit, int32_t max,
                       std::span<const ValueName> names, std::string_view caption = {}, uint16_t count = 1,
                       Unit unit = {}) {
    return {.name = name, .address = address, .kind = Kind::Bits, .bit = bit, .width = 4, .bytes = 2, .max = max,
            .caption = caption, .names = names, .count = count, .stride = static_cast<uint16_t>(count > 1 ? 2 : 0),
            .labels = count > 1 ? std::span<const std::string_view>(kProjectorCommands)
                                : std::span<const std::string_view>(),
            .unit = unit};
}

// Send count or interval of the eight commands: a nibble of the second byte of each pair; the pair's
// two bytes are written together.
constexpr Field PairNibble(std::string_view name, uint32_t secondByte, uint8_t bit, int32_t max,
                           std::span<const ValueName> names, std::string_view caption, Unit unit = {}) {
    return {.name = name, .address = secondByte, .kind = Kind::Bits, .bit = bit, .width = 4, .max = max,
            .caption = caption, .names = names, .writeOffset = -1, .writeBytes = 2, .count = 8, .stride = 2,
            .labels = kProjectorCommands, .unit = unit};
}

constexpr Field CommandSlots(std::string_view name, uint32_t address, std::span<const std::string_view> labels) {
    return {.name = name, .address = address, .kind = Kind::Bytes, .bytes = kCommandSlotBytes,
            .count = static_cast<uint16_t>(labels.size()), .stride = kCommandSlotBytes, .labels = labels};
}

constexpr Field Tenths(std::string_view name, uint32_t address, int32_t max, std::string_view caption,
                       std::string_view viewOf = {}) {
    return {.name = name, .address = address, .kind = Kind::U8, .max = max, .caption = caption, .scale = {1, 10},
            .viewOf = viewOf, .unit = kSeconds};
}

inline constexpr auto kProjectorFields = std::to_array<Field>({
    // ---- Projector 1: name and control method (block 0x100).
    {.name = "projector1.name", .address = 0x100, .kind = Kind::Text, .bytes = 20, .caption = "IDC_STATIC_PROJ_NAME"},
    {.name = "projector1.method", .address = 0x116, .kind = Kind::Bits, .bit = 0, .width = 2, .max = 1,
     .caption = "IDC_STATIC_PROJ_TYPE", .names = kControlMethods},

    // ---- Projector 1: RS-232 protocol.
    {.name = "projector1.rs232.line.baud", .address = 0x114, .kind = Kind::U8, .max = 13,
     .caption = "IDC_STATIC_PRS_BAUDRATE", .names = kBaudRates},
    {.name = "projector1.rs232.line.data_bits", .address = 0x115, .kind = Kind::Bits, .bit = 0, .width = 1,
     .caption = "IDC_STATIC_PRS_DATABIT", .names = kDataBits},
    {.name = "projector1.rs232.line.stop_bits", .address = 0x115, .kind = Kind::Bits, .bit = 1, .width = 2,
     .caption = "IDC_STATIC_PRS_STOPBIT", .names = kStopBits},
    {.name = "projector1.rs232.line.parity", .address = 0x115, .kind = Kind::Bits, .bit = 3, .width = 2, .max = 2,
     .caption = "IDC_STATIC_PRS_PARITY", .names = kParities},
    {.name = "projector1.rs232.char_mode", .address = 0x116, .kind = Kind::Bits, .bit = 7, .width = 1,
     .caption = "IDC_CHECK_PRS_CHARMODE", .names = kOffOn},
    Tenths("projector1.rs232.rx_time", 0x119, 20, "IDC_STATIC_PRS_RXTIME"),
    {.name = "projector1.rs232.power_check.period", .address = 0x11B, .kind = Kind::U8, .max = 240,
     .caption = "IDC_STATIC_PRS_PWRCHECKTIME", .scale = {10, 1}, .unit = kSeconds},
    {.name = "projector1.rs232.lamp_check.period", .address = 0x11C, .kind = Kind::U8, .max = 240,
     .caption = "IDC_STATIC_PRS_LAMPCHECKTIME", .unit = kMinutes},
    Nibble("projector1.rs232.input.pc", 0x12F, 0, 4, kProjectorInputs, "IDC_STATIC_PRS_IMATCH_PC"),
    Nibble("projector1.rs232.input.laptop", 0x12F, 4, 4, kProjectorInputs, "IDC_STATIC_PRS_IMATCH_LAPTOP"),
    Nibble("projector1.rs232.input.aux1", 0x12F, 8, 4, kProjectorInputs, "IDC_STATIC_PRS_IMATCH_AUX1"),
    Nibble("projector1.rs232.input.aux2", 0x12F, 12, 4, kProjectorInputs, "IDC_STATIC_PRS_IMATCH_AUX2"),
    PairNibble("projector1.rs232.{}.sends", 0x132, 4, 3, kSendCounts, "IDC_STATIC_PRS_PON_SENDCNT"),
    PairNibble("projector1.rs232.{}.interval", 0x132, 0, 9, kHalfSeconds, "IDC_STATIC_PRS_PON_TERMTIME", kSeconds),
    Tenths("projector1.rs232.tx_wait", 0x1A6, 100, "IDC_STATIC_PRS_TXWAIT"),
    CommandSlots("projector1.rs232.{}.command", 0x2000, kProjectorCommands),
    CommandSlots("projector1.rs232.power_check.{}", 0x2000 + 8 * kCommandSlotBytes, kPowerCheckSlots),
    CommandSlots("projector1.rs232.lamp_check.{}", 0x2000 + 12 * kCommandSlotBytes, kLampCheckSlots),

    // ---- Projector 1: infrared remote.
    // The infrared output's offset, signed.
    {.name = "projector1.ir.offset", .address = 0x117, .kind = Kind::S8, .min = -50, .max = 50,
     .caption = "IDC_STATIC_PIR_OFFSET"},
    {.name = "projector1.ir.duty", .address = 0x118, .kind = Kind::U8, .min = 10, .max = 90,
     .caption = "IDC_STATIC_PIR_DUTY", .unit = kPercent},
    Nibble("projector1.ir.input.pc", 0x11D, 0, 4, kProjectorInputs, "IDC_CHECK_PIR_IMATCH_PC"),
    Nibble("projector1.ir.input.laptop", 0x11D, 4, 4, kProjectorInputs, "IDC_CHECK_PIR_IMATCH_LAPTOP"),
    Nibble("projector1.ir.input.aux1", 0x11D, 8, 4, kProjectorInputs, "IDC_CHECK_PIR_IMATCH_AUX1"),
    Nibble("projector1.ir.input.aux2", 0x11D, 12, 4, kProjectorInputs, "IDC_CHECK_PIR_IMATCH_AUX2"),
    // The function word of each function: long-press time, long-press type, interval, codes sent.
    Nibble("projector1.ir.{}.long_press_time", 0x11F, 0, 9, kHalfSeconds, "IDS_ACC_LONG_PRESS_TIME", 8,
           kSeconds),
    Nibble("projector1.ir.{}.long_press", 0x11F, 4, 2, kLongPressTypes, "IDC_STATIC_PIR_LONG", 8),
    Nibble("projector1.ir.{}.interval", 0x11F, 8, 9, kHalfSeconds, "IDC_STATIC_PIR_TERMTIME", 8, kSeconds),
    Nibble("projector1.ir.{}.codes", 0x11F, 12, 3, kSendCounts, "IDC_STATIC_PIR_SENDCNT", 8),
    // The infrared panel's processing time is the RS-232 panel's transmit wait.
    Tenths("projector1.ir.processing_time", 0x1A6, 100, "IDC_STATIC_PIR_TXWAIT", "projector1.rs232.tx_wait"),
    {.name = "projector1.ir.learned.{}", .address = 0x4000, .kind = Kind::Bytes, .bytes = kLearnedCodeBytes,
     .count = 32, .stride = kLearnedCodeBytes, .labels = kLearnedCodes},

    // ---- Projector 2: name and port (block 0x500).
    {.name = "projector2.name", .address = 0x500, .kind = Kind::Text, .bytes = 20, .caption = "IDC_STATIC_PROJ_NAME"},
    {.name = "projector2.port", .address = 0x516, .kind = Kind::Bits, .bit = 0, .width = 3, .max = 3,
     .caption = "IDC_STATIC_PROJ_PORT", .names = kProjector2Ports},
    // Set only for port value 7, which no list offers: every port change clears it.
    {.name = "projector2.port_flag", .address = 0x516, .kind = Kind::Bits, .bit = 3, .width = 1, .names = kOffOn},

    // ---- Projector 2: RS-232 protocol.
    {.name = "projector2.rs232.line.baud", .address = 0x514, .kind = Kind::U8, .max = 13,
     .caption = "IDC_STATIC_PRS_BAUDRATE", .names = kBaudRates},
    {.name = "projector2.rs232.line.data_bits", .address = 0x515, .kind = Kind::Bits, .bit = 0, .width = 1,
     .caption = "IDC_STATIC_PRS_DATABIT", .names = kDataBits},
    {.name = "projector2.rs232.line.stop_bits", .address = 0x515, .kind = Kind::Bits, .bit = 1, .width = 2,
     .caption = "IDC_STATIC_PRS_STOPBIT", .names = kStopBits},
    {.name = "projector2.rs232.line.parity", .address = 0x515, .kind = Kind::Bits, .bit = 3, .width = 2, .max = 2,
     .caption = "IDC_STATIC_PRS_PARITY", .names = kParities},
    {.name = "projector2.rs232.char_mode", .address = 0x516, .kind = Kind::Bits, .bit = 7, .width = 1,
     .caption = "IDC_CHECK_PRS_CHARMODE", .names = kOffOn},
    Tenths("projector2.rs232.rx_time", 0x517, 20, "IDC_STATIC_PRS_RXTIME"),
    {.name = "projector2.rs232.power_check.period", .address = 0x518, .kind = Kind::U8, .max = 240,
     .caption = "IDC_STATIC_PRS_PWRCHECKTIME", .scale = {10, 1}, .unit = kSeconds},
    {.name = "projector2.rs232.lamp_check.period", .address = 0x519, .kind = Kind::U8, .max = 240,
     .caption = "IDC_STATIC_PRS_LAMPCHECKTIME", .unit = kMinutes},
    Nibble("projector2.rs232.input.pc", 0x51A, 0, 4, kProjectorInputs, "IDC_STATIC_PRS_IMATCH_PC"),
    Nibble("projector2.rs232.input.laptop", 0x51A, 4, 4, kProjectorInputs, "IDC_STATIC_PRS_IMATCH_LAPTOP"),
    Nibble("projector2.rs232.input.aux1", 0x51A, 8, 4, kProjectorInputs, "IDC_STATIC_PRS_IMATCH_AUX1"),
    Nibble("projector2.rs232.input.aux2", 0x51A, 12, 4, kProjectorInputs, "IDC_STATIC_PRS_IMATCH_AUX2"),
    PairNibble("projector2.rs232.{}.sends", 0x51D, 4, 3, kSendCounts, "IDC_STATIC_PRS_PON_SENDCNT"),
    PairNibble("projector2.rs232.{}.interval", 0x51D, 0, 9, kHalfSeconds, "IDC_STATIC_PRS_PON_TERMTIME", kSeconds),
    Tenths("projector2.rs232.tx_wait", 0x591, 100, "IDC_STATIC_PRS_TXWAIT"),
    CommandSlots("projector2.rs232.{}.command", 0x2400, kProjectorCommands),
    CommandSlots("projector2.rs232.power_check.{}", 0x2400 + 8 * kCommandSlotBytes, kPowerCheckSlots),
    CommandSlots("projector2.rs232.lamp_check.{}", 0x2400 + 12 * kCommandSlotBytes, kLampCheckSlots),
});

} // namespace zep::schema
