#pragma once
// The HDMI page's settings: outputs, resolutions, matrix routing per mode, lamp.

#include "protocol/schema/CommonNames.h"

#include <array>

namespace zep::schema {

// Filled in when the page is built.
inline constexpr std::array<Field, 0> kHdmiFields{};

} // namespace zep::schema
