#pragma once
// Value-name lists shared by many fields.

#include "protocol/schema/Field.h"

namespace zep::schema {

// A flag: 0 off, 1 on.
inline constexpr ValueName kOffOn[] = {{0, "IDS_VALUE_OFF", "off"}, {1, "IDS_VALUE_ON", "on"}};

} // namespace zep::schema
