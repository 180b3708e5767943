#pragma once
// Lines on the simulator's standard input that work the console as someone at the lectern would.
// Each becomes the operation request the utility would send for it, so the console acts and reports
// (0x81, and 0x83 for levels) exactly as it does then. --live walks through a routine of them.

#include "simulator/ConsoleState.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zep::sim {

struct OperationRequest {
    uint8_t code = 0;
    std::vector<uint8_t> payload; // the bytes between the code and the checksum
    bool operator==(const OperationRequest&) const = default;
};

// Whether the line's first word is one of the console commands below.
bool IsConsoleCommand(std::string_view line);

// The request a console command stands for; nothing, with `error` saying why, when it is not a valid
// one. The state fills in what a command leaves as it is ("level" keeps the channel's mute).
std::optional<OperationRequest> ParseConsoleCommand(std::string_view line, const ConsoleState& state,
                                                    std::string& error);

// The commands, as --help lists them.
extern const char kConsoleCommandHelp[];

// What the console does by itself with --live: one line per step, over and over.
std::span<const std::string_view> LiveRoutine();

} // namespace zep::sim
