#pragma once
// The projector pages' settings: name, control method, RS-232 protocol and infrared remote.

#include "protocol/schema/CommonNames.h"

#include <array>

namespace zep::schema {

inline constexpr auto kProjectorFields = std::to_array<Field>({
    // The infrared output's offset, signed.
    {.name = "projector1.ir.offset", .address = 0x117, .kind = Kind::S8, .min = -50, .max = 50,
     .caption = "IDC_STATIC_PIR_OFFSET"},
});

} // namespace zep::schema
