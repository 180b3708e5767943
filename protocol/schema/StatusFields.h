#pragma once
// What the console reports about itself (image offsets of the status replies): shown, never written.

#include "protocol/schema/CommonNames.h"

#include <array>

namespace zep::schema {

// Filled in when the page is built.
inline constexpr std::array<Field, 0> kStatusFields{};

} // namespace zep::schema
