#pragma once
// The motor page's settings: screen and lift interlocks with the projectors and their times.

#include "protocol/schema/CommonNames.h"

#include <array>

namespace zep::schema {

// Filled in when the page is built.
inline constexpr std::array<Field, 0> kMotorFields{};

} // namespace zep::schema
