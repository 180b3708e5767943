#pragma once
// Value-name lists shared by many fields.

#include "protocol/schema/Field.h"

namespace zep::schema {

// The units values are shown in, as the pages show them beside their controls.
inline constexpr Unit kSeconds{.key = "IDS_UNIT_SEC", .text = "s"};
inline constexpr Unit kMinutes{.key = "IDS_UNIT_MIN", .text = "min"};
inline constexpr Unit kDecibels{.text = "dB"};
inline constexpr Unit kHertz{.text = "Hz"};
inline constexpr Unit kPercent{.text = "%"};

// A flag: 0 off, 1 on.
inline constexpr ValueName kOffOn[] = {{0, "IDS_VALUE_OFF", "off"}, {1, "IDS_VALUE_ON", "on"}};

// A serial line's settings as the console stores them: the index of the list entry, not the value
// (projector RS-232, external protocol entries, the console's own serial ports). Names that are
// numbers are taken as names first: `zep-cli set ... baud 9600` means index 4.
inline constexpr ValueName kBaudRates[] = {
    {0, {}, "600"},     {1, {}, "1200"},    {2, {}, "2400"},    {3, {}, "4800"},   {4, {}, "9600"},
    {5, {}, "14400"},   {6, {}, "19200"},   {7, {}, "28800"},   {8, {}, "38400"},  {9, {}, "56000"},
    {10, {}, "57600"},  {11, {}, "115200"}, {12, {}, "128000"}, {13, {}, "256000"}};
inline constexpr ValueName kDataBits[] = {{0, {}, "8"}, {1, {}, "9"}};
inline constexpr ValueName kStopBits[] = {{0, {}, "1"}, {1, {}, "0.5"}, {2, {}, "2"}, {3, {}, "1.5"}};
inline constexpr ValueName kParities[] = {{0, {}, "NONE"}, {1, {}, "ODD"}, {2, {}, "EVEN"}};

} // namespace zep::schema
