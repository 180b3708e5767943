#pragma once
// What the console reports about itself: shown, never written. Status-record bytes are image offsets
// 0..15 (replies 0x81 and 0x82); the unit kind is the settings byte at console address 0x000 (image
// offset 16), which the console fills in and no page may change.

#include "protocol/schema/CommonNames.h"

#include <array>

namespace zep::schema {

inline constexpr ValueName kUnitKinds[] = {{0x11, {}, "main unit (0x11)"}, {0x12, {}, "module unit (0x12)"}};
inline constexpr ValueName kFactorySetStored[] = {{0, {}, "none"}, {1, {}, "stored"}};

inline constexpr auto kStatusFields = std::to_array<Field>({
    // Which unit this is: 0x11 or 0x12, as the unit addresses. The serial-port panel's ports follow it.
    {.name = "status.unit_kind", .address = 16, .kind = Kind::U8, .names = kUnitKinds, .space = Space::Status},
    // A user factory-reset set is stored: a factory reset restores it instead of the shipping settings.
    {.name = "status.factory_set", .address = 10, .kind = Kind::Bits, .bit = 0, .width = 1,
     .names = kFactorySetStored, .space = Space::Status},
});

} // namespace zep::schema
