#pragma once
// The power and PC control page's settings: start modes, shutdown, DC output, PC power control.

#include "protocol/schema/CommonNames.h"

#include <array>

namespace zep::schema {

inline constexpr auto kPowerFields = std::to_array<Field>({
    // How long the power-control card holds the PC's power button: milliseconds, shown as seconds.
    {.name = "power.card_time", .address = 0x070, .kind = Kind::U16, .min = 500, .max = 2000,
     .caption = "IDC_STATIC_PCCTRL_CARDTIME", .scale = {1, 1000}},
    {.name = "power.wol.mac", .address = 0x072, .kind = Kind::Mac, .caption = "IDC_STATIC_PCCTRL_WOLMAC"},
    {.name = "power.wol.port", .address = 0x078, .kind = Kind::U16, .min = 1, .max = 65535,
     .caption = "IDC_STATIC_PCCTRL_WOLPORT"},
});

} // namespace zep::schema
