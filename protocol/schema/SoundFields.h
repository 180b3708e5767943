#pragma once
// The sound page's settings: channel records, microphone options and both equalisers.

#include "protocol/schema/CommonNames.h"

#include <array>

namespace zep::schema {

// Filled in when the page is built.
inline constexpr std::array<Field, 0> kSoundFields{};

} // namespace zep::schema
