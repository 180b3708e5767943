#pragma once
// What the console does on each operation request that changes its state: one function per request,
// given the request's payload (the bytes between the code and the checksum). Each says whether the
// console acted, and so reports its status record (0x81), whether the channel levels changed too
// (0x83), and what it did, for the simulator's log. A payload the console does not understand
// changes nothing and is reported by nothing.

#include "simulator/ConsoleState.h"

#include <cstdint>
#include <span>
#include <string>

namespace zep::sim {

struct Effect {
    bool acted = false;  // the console acted: 0x81 follows
    bool levels = false; // the current channel or a level changed: 0x83 follows as well
    std::string note;    // what the console did ("motor 1 down (...)"); empty when it did nothing
};

using Payload = std::span<const uint8_t>;

// 0x51: byte 0 = 1; byte 1 bit 0 power on, bit 7 start mode #2.
Effect SystemPower(ConsoleState& state, Payload payload);
// 0x52: a select byte and a state byte, two bits per motor (bits 0-1 motor 1, bits 2-3 motor 2).
// The motor page drives a motor with its select pair 11 and leaves the other one's state pair at 11;
// the controller test page selects with the pair 01. Both are understood: a motor whose select pair
// is not 00 moves as its state pair says (01 up, 10 down, 00 stop).
Effect MotorControl(ConsoleState& state, Payload payload);
// 0x55 / 0x5A / 0x5B: target 0 = both projectors, 1 or 2 one of them. Action 0 off, 1 on,
// 0x11..0x14 input #1..#4, 0x21 cut, 0x22 show; other actions (a protocol test) change nothing.
Effect ProjectorCommand(ConsoleState& state, int target, Payload payload);
// 0x56: 0..3 MODE #1..#4, 0x10..0x13 a source button; either makes that source current.
Effect SelectMode(ConsoleState& state, Payload payload);
// 0x57: byte 0 channel - 1 (0..5), byte 2 the level with bit 7 = mute.
Effect ChannelLevel(ConsoleState& state, Payload payload);
// 0x6A: HDMI output 1..3 shows input 1..4.
Effect RouteHdmi(ConsoleState& state, Payload payload);

// One line describing the whole state, for the simulator's "state" command and the log.
std::string DescribeState(const ConsoleState& state);

} // namespace zep::sim
