#pragma once
// The touch LCD page's settings: pad start, password, screen saver, input-loss shutdown, schedules.

#include "protocol/schema/CommonNames.h"

#include <array>

namespace zep::schema {

inline constexpr ValueName kPadStartModes[] = {{0, "IDC_RADIO_LCDMODE0"}, {1, "IDC_RADIO_LCDMODE1"}};

inline constexpr std::string_view kOffScheduleCaptions[] = {"IDC_STATIC_RTC_OFF1", "IDC_STATIC_RTC_OFF2",
                                                            "IDC_STATIC_RTC_OFF3"};
inline constexpr std::string_view kOnScheduleCaptions[] = {"IDC_STATIC_RTC_ON1", "IDC_STATIC_RTC_ON2",
                                                           "IDC_STATIC_RTC_ON3"};
inline constexpr std::string_view kOffSystemCaptions[] = {"IDC_CHECK_RTC_OFF1_SYSTEM", "IDC_CHECK_RTC_OFF2_SYSTEM",
                                                          "IDC_CHECK_RTC_OFF3_SYSTEM"};
inline constexpr std::string_view kOffLightCaptions[] = {"IDC_CHECK_RTC_OFF1_LIGHT", "IDC_CHECK_RTC_OFF2_LIGHT",
                                                         "IDC_CHECK_RTC_OFF3_LIGHT"};
inline constexpr std::string_view kOffDoorCaptions[] = {"IDC_CHECK_RTC_OFF1_DOOR", "IDC_CHECK_RTC_OFF2_DOOR",
                                                        "IDC_CHECK_RTC_OFF3_DOOR"};
inline constexpr std::string_view kOffExtCaptions[] = {"IDC_CHECK_RTC_OFF1_EXTP", "IDC_CHECK_RTC_OFF2_EXTP",
                                                       "IDC_CHECK_RTC_OFF3_EXTP"};
inline constexpr std::string_view kOnSystemCaptions[] = {"IDC_CHECK_RTC_ON1_SYSTEM", "IDC_CHECK_RTC_ON2_SYSTEM",
                                                         "IDC_CHECK_RTC_ON3_SYSTEM"};
inline constexpr std::string_view kOnLightCaptions[] = {"IDC_CHECK_RTC_ON1_LIGHT", "IDC_CHECK_RTC_ON2_LIGHT",
                                                        "IDC_CHECK_RTC_ON3_LIGHT"};
inline constexpr std::string_view kOnDoorCaptions[] = {"IDC_CHECK_RTC_ON1_DOOR", "IDC_CHECK_RTC_ON2_DOOR",
                                                       "IDC_CHECK_RTC_ON3_DOOR"};
inline constexpr std::string_view kOnExtCaptions[] = {"IDC_CHECK_RTC_ON1_EXTP", "IDC_CHECK_RTC_ON2_EXTP",
                                                      "IDC_CHECK_RTC_ON3_EXTP"};

// A flag of the pad byte at 128.
constexpr Field PadFlag(std::string_view name, uint8_t bit, std::string_view caption) {
    return {.name = name, .address = 0x080, .kind = Kind::Bits, .bit = bit, .width = 1, .caption = caption,
            .names = kOffOn};
}

// A 16-bit time of the pad block.
constexpr Field PadTime(std::string_view name, uint32_t address, int32_t min, int32_t max, std::string_view caption,
                        Unit unit) {
    return {.name = name, .address = address, .kind = Kind::U16, .min = min, .max = max, .caption = caption,
            .unit = unit};
}

// One switch (bits 11-14) of the three rows of a schedule: it travels with its row's word.
constexpr Field ScheduleSwitch(std::string_view name, uint32_t address, uint8_t bit,
                               std::span<const std::string_view> captions) {
    return {.name = name, .address = address, .kind = Kind::Bits, .bit = bit, .width = 1, .bytes = 2,
            .names = kOffOn, .count = 3, .stride = 2, .captions = captions};
}

inline constexpr uint32_t kOffSchedules = 0x0A0;
inline constexpr uint32_t kOnSchedules = 0x0A8;

inline constexpr auto kTouchLcdFields = std::to_array<Field>({
    // How the pad starts.
    PadTime("touchlcd.pad.hold_seconds", 0x085, 0, 5, "IDC_STATIC_LCDSTART_TIME", kSeconds),
    {.name = "touchlcd.pad.start_mode", .address = 0x080, .kind = Kind::Bits, .bit = 1, .width = 1,
     .caption = "IDC_STATIC_LCDMODE", .names = kPadStartModes},
    // The four-digit password, one character per byte; a full field has no terminator.
    PadFlag("touchlcd.password.on", 2, "IDC_CHECK_LCDPASSWD"),
    {.name = "touchlcd.password.code", .address = 0x081, .kind = Kind::Text, .bytes = 4, .max = 4,
     .caption = "IDC_STATIC_LCDPASSWD", .digitsOnly = true},
    PadFlag("touchlcd.screen_off.on", 3, "IDC_CHECK_LCDSTARTSAVER"),
    // A time's caption is its row's check box: the page's label after it is only the unit.
    PadTime("touchlcd.screen_off.seconds", 0x087, 10, 600, "IDC_CHECK_LCDSTARTSAVER", kSeconds),
    PadFlag("touchlcd.saver.on", 4, "IDC_CHECK_LCDSCRSAVER"),
    PadTime("touchlcd.saver.minutes", 0x089, 3, 600, "IDC_CHECK_LCDSCRSAVER", kMinutes),
    PadFlag("touchlcd.saver.password", 7, "IDC_CHECK_LCDSCRSAVERPASSWD"),
    PadFlag("touchlcd.auto_shutdown.on", 6, "IDC_CHECK_LCDCLOSESAVER"),
    PadTime("touchlcd.auto_shutdown.seconds", 0x08D, 10, 600, "IDC_CHECK_LCDCLOSESAVER", kSeconds),
    // Power saving: shutdown without an input signal (address 12), the clock in the logo area.
    {.name = "touchlcd.input_loss.on", .address = 12, .kind = Kind::Bits, .bit = 0, .width = 1,
     .caption = "IDC_CHECK_INPUTLOSS_SYSTEMPWR", .names = kOffOn},
    {.name = "touchlcd.input_loss.minutes", .address = 12, .kind = Kind::Bits, .bit = 1, .width = 7, .min = 1,
     .max = 120, .caption = "IDC_CHECK_INPUTLOSS_SYSTEMPWR", .unit = kMinutes},
    {.name = "touchlcd.clock.logo", .address = 0x08F, .kind = Kind::Bits, .bit = 0, .width = 1,
     .caption = "IDC_CHECK_LOGO_CLOCK", .names = kOffOn},
    // The schedules: three OFF and three ON rows, each a time word whose bits 11-14 are its switches
    // and whose bit 15 is kept as read.
    {.name = "touchlcd.schedule.off{}.time", .address = kOffSchedules, .kind = Kind::TimeWord, .count = 3,
     .stride = 2, .captions = kOffScheduleCaptions},
    ScheduleSwitch("touchlcd.schedule.off{}.system", kOffSchedules, 11, kOffSystemCaptions),
    ScheduleSwitch("touchlcd.schedule.off{}.lights", kOffSchedules, 12, kOffLightCaptions),
    ScheduleSwitch("touchlcd.schedule.off{}.doors", kOffSchedules, 13, kOffDoorCaptions),
    ScheduleSwitch("touchlcd.schedule.off{}.ext_protocol", kOffSchedules, 14, kOffExtCaptions),
    {.name = "touchlcd.schedule.on{}.time", .address = kOnSchedules, .kind = Kind::TimeWord, .count = 3,
     .stride = 2, .captions = kOnScheduleCaptions},
    ScheduleSwitch("touchlcd.schedule.on{}.system", kOnSchedules, 11, kOnSystemCaptions),
    ScheduleSwitch("touchlcd.schedule.on{}.lights", kOnSchedules, 12, kOnLightCaptions),
    ScheduleSwitch("touchlcd.schedule.on{}.doors", kOnSchedules, 13, kOnDoorCaptions),
    ScheduleSwitch("touchlcd.schedule.on{}.ext_protocol", kOnSchedules, 14, kOnExtCaptions),
});

} // namespace zep::schema
