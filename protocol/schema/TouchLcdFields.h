#pragma once
// The touch LCD page's settings: pad start, password, screen saver, input-loss shutdown, schedules.

#include "protocol/schema/CommonNames.h"

#include <array>

namespace zep::schema {

inline constexpr std::string_view kOffScheduleCaptions[] = {"IDC_STATIC_RTC_OFF1", "IDC_STATIC_RTC_OFF2",
                                                            "IDC_STATIC_RTC_OFF3"};
inline constexpr std::string_view kOnScheduleCaptions[] = {"IDC_STATIC_RTC_ON1", "IDC_STATIC_RTC_ON2",
                                                           "IDC_STATIC_RTC_ON3"};

inline constexpr auto kTouchLcdFields = std::to_array<Field>({
    // The schedules: three OFF and three ON rows, each a time word whose bits 11-14 are its switches.
    {.name = "touchlcd.schedule.off{}.time", .address = 0x0A0, .kind = Kind::TimeWord, .count = 3, .stride = 2,
     .captions = kOffScheduleCaptions},
    {.name = "touchlcd.schedule.on{}.time", .address = 0x0A8, .kind = Kind::TimeWord, .count = 3, .stride = 2,
     .captions = kOnScheduleCaptions},
});

} // namespace zep::schema
