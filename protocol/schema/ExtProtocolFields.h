#pragma once
// The external protocol pages' settings: 32 entries with port, line settings, data and trigger.

#include "protocol/schema/CommonNames.h"

#include <array>

namespace zep::schema {

// Filled in when the page is built.
inline constexpr std::array<Field, 0> kExtProtocolFields{};

} // namespace zep::schema
