#pragma once
// The console serial-port panel's settings: line settings and connection masks of its ports.

#include "protocol/schema/CommonNames.h"

#include <array>

namespace zep::schema {

// Filled in when the page is built.
inline constexpr std::array<Field, 0> kSerialPortFields{};

} // namespace zep::schema
