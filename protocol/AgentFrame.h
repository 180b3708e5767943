#pragma once
// The agent's frame: FC, code, payload, 7-bit checksum, FD. A sibling of the console frame with its
// own start and end bytes and the same checksum rule (FrameChecksum).

#include "common/HardwareAddress.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zep {

constexpr uint8_t kAgentFrameStart = 0xFC;
constexpr uint8_t kAgentFrameEnd = 0xFD;

// Sent by the agent.
constexpr uint8_t kAgentSearch = 0x10;    // looking for the console, no payload
constexpr uint8_t kAgentPoll = 0x11;      // poll: the console's hardware address
constexpr uint8_t kAgentCountdown = 0x12; // the countdown started: its length in seconds (low 8 bits)
// Sent by the console.
constexpr uint8_t kAgentRegistration = 0x50; // the console knows this PC
constexpr uint8_t kAgentPollAnswer = 0x51;   // byte 2: 1 = shut down, anything else = cancel

constexpr size_t kAgentRegistrationLength = 18;
constexpr size_t kAgentPollAnswerLength = 5;
constexpr size_t kAgentRegistrationPcAddress = 8; // offset of the PC's hardware address in a 0x50

// A complete frame with this code and payload.
std::vector<uint8_t> BuildAgentFrame(uint8_t code, const uint8_t* payload, size_t payloadLength);
std::vector<uint8_t> BuildAgentSearch();
std::vector<uint8_t> BuildAgentPoll(const HardwareAddress& consoleAddress);
std::vector<uint8_t> BuildAgentCountdown(int seconds);
// What the console sends (the simulator and tests build these).
std::vector<uint8_t> BuildAgentRegistration(const HardwareAddress& consoleAddress, const HardwareAddress& pcAddress);
std::vector<uint8_t> BuildAgentPollAnswer(uint8_t value);

// Validates the frame from the console at the front of data, as the agent parses: 0 = wait for more
// bytes, 1 = drop one byte (resynchronise), L = a valid 0x50 or 0x51 frame of L bytes.
size_t DecodeAgentFrame(const uint8_t* data, size_t available);

// The same for the frames the agent sends (0x10, 0x11, 0x12), as the console parses them.
size_t DecodeAgentRequest(const uint8_t* data, size_t available);

} // namespace zep
