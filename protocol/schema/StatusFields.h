#pragma once
// What the console reports about itself (image offsets of the status replies): shown, never written.

#include "protocol/schema/CommonNames.h"

#include <array>

namespace zep::schema {

inline constexpr auto kStatusFields = std::to_array<Field>({
    // Lamp hours the console read from each projector with its lamp-time query.
    {.name = "projector1.lamp_hours", .address = 4, .kind = Kind::U16, .space = Space::Status},
    {.name = "projector2.lamp_hours", .address = 8, .kind = Kind::U16, .space = Space::Status},
});

} // namespace zep::schema
