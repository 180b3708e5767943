#pragma once
// The motor page's settings: screen (motor 1) and lift (motor 2) interlocks with the projectors and
// their times, all in the block at console address 0x030. Each interlock has a flag for projector #1
// and one for projector #2 at address 48 (the page sets at most one of the two), a delay and a run
// time in seconds.

#include "protocol/schema/CommonNames.h"

#include <array>

namespace zep::schema {

constexpr Field InterlockFlag(std::string_view name, uint8_t bit, std::string_view caption) {
    return {.name = name, .address = 0x030, .kind = Kind::Bits, .bit = bit, .width = 1, .caption = caption,
            .names = kOffOn};
}

constexpr Field MotorSeconds(std::string_view name, uint32_t address, std::string_view caption) {
    return {.name = name, .address = address, .kind = Kind::U8, .max = 240, .caption = caption, .unit = kSeconds};
}

inline constexpr auto kMotorFields = std::to_array<Field>({
    // Lower the screen / the lift when a projector turns on.
    InterlockFlag("motor.screen_down.projector1", 0, "IDC_CHECK_PROJON_MOTOR1"),
    InterlockFlag("motor.screen_down.projector2", 4, "IDC_CHECK_PROJON_MOTOR1"),
    MotorSeconds("motor.screen_down.delay", 0x033, "IDC_STATIC_PROJON_MOTOR1DELAY"),
    MotorSeconds("motor.screen_down.time", 0x034, "IDC_STATIC_PROJON_MOTOR1TIME"),
    InterlockFlag("motor.lift_down.projector1", 2, "IDC_CHECK_PROJON_MOTOR2"),
    InterlockFlag("motor.lift_down.projector2", 6, "IDC_CHECK_PROJON_MOTOR2"),
    MotorSeconds("motor.lift_down.delay", 0x037, "IDC_STATIC_PROJON_MOTOR2DELAY"),
    MotorSeconds("motor.lift_down.time", 0x038, "IDC_STATIC_PROJON_MOTOR2TIME"),
    // Raise them again when the projector turns off.
    InterlockFlag("motor.screen_up.projector1", 1, "IDC_CHECK_PROJOFF_MOTOR1"),
    InterlockFlag("motor.screen_up.projector2", 5, "IDC_CHECK_PROJOFF_MOTOR1"),
    MotorSeconds("motor.screen_up.delay", 0x031, "IDC_STATIC_PROJOFF_MOTOR1DELAY"),
    MotorSeconds("motor.screen_up.time", 0x032, "IDC_STATIC_PROJOFF_MOTOR1TIME"),
    InterlockFlag("motor.lift_up.projector1", 3, "IDC_CHECK_PROJOFF_MOTOR2"),
    InterlockFlag("motor.lift_up.projector2", 7, "IDC_CHECK_PROJOFF_MOTOR2"),
    MotorSeconds("motor.lift_up.delay", 0x035, "IDC_STATIC_PROJOFF_MOTOR2DELAY"),
    MotorSeconds("motor.lift_up.time", 0x036, "IDC_STATIC_PROJOFF_MOTOR2TIME"),
});

} // namespace zep::schema
