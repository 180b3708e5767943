#pragma once
// The extension module page's settings: module, door locks, light boxes, external switches.

#include "protocol/schema/CommonNames.h"

#include <array>

namespace zep::schema {

// Filled in when the page is built.
inline constexpr std::array<Field, 0> kExtensionFields{};

} // namespace zep::schema
