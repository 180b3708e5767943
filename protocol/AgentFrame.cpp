/*
 * Builds and checks the agent's datagram frames: start byte, code, payload, checksum from
 * FrameChecksum, end byte. Both directions use one decoder with a different length table for each.
 * A code therefore fixes its frame's length, and an unknown code is dropped one byte at a time.
 */
#include "protocol/AgentFrame.h"

#include "protocol/FrameCodec.h"

#include <algorithm>

namespace zep {
namespace {

size_t ConsoleFrameLength(uint8_t code) {
    switch (code) {
    case kAgentRegistration: return kAgentRegistrationLength;
    case kAgentPollAnswer: return kAgentPollAnswerLength;
    default: return 0;
    }
}

size_t AgentFrameLength(uint8_t code) {
    switch (code) {
    case kAgentSearch: return 4;
    case kAgentPoll: return 10;
    case kAgentCountdown: return 5;
    default: return 0;
    }
}

// Returns 0 to wait, 1 to drop the first byte, or the frame length. Four bytes show the start and
// the code. For example, a 0x51 frame is 5 bytes long, so with 4 available the decoder waits.
size_t Decode(const uint8_t* data, size_t available, size_t (*lengthOf)(uint8_t)) {
    if (available < 4) return 0;
    if (data[0] != kAgentFrameStart) return 1;
    const size_t length = lengthOf(data[1]);
    if (length == 0) return 1;
    if (available < length) return 0;
    if (data[length - 1] != kAgentFrameEnd) return 1;
    if (data[length - 2] != FrameChecksum(data, length)) return 1;
    return length;
}

} // namespace

std::vector<uint8_t> BuildAgentFrame(uint8_t code, const uint8_t* payload, size_t payloadLength) {
    // The frame is the payload plus four framing bytes: start, code, checksum and end.
    std::vector<uint8_t> frame(payloadLength + 4, 0);
    frame[0] = kAgentFrameStart;
    frame[1] = code;
    for (size_t i = 0; i < payloadLength; ++i) frame[2 + i] = payload[i];
    frame[frame.size() - 2] = FrameChecksum(frame.data(), frame.size());
    frame[frame.size() - 1] = kAgentFrameEnd;
    return frame;
}

std::vector<uint8_t> BuildAgentSearch() { return BuildAgentFrame(kAgentSearch, nullptr, 0); }

std::vector<uint8_t> BuildAgentPoll(const HardwareAddress& consoleAddress) {
    return BuildAgentFrame(kAgentPoll, consoleAddress.data(), consoleAddress.size());
}

std::vector<uint8_t> BuildAgentCountdown(int seconds) {
    // Only the low 8 bits are sent, so 300 seconds goes out as 44 (0x2C).
    const uint8_t low = static_cast<uint8_t>(seconds & 0xFF);
    return BuildAgentFrame(kAgentCountdown, &low, 1);
}

std::vector<uint8_t> BuildAgentRegistration(const HardwareAddress& consoleAddress, const HardwareAddress& pcAddress) {
    // The console address sits at payload offset 0 and the PC address at offset 6 (frame offset
    // 8). With the four framing bytes this gives 18 bytes.
    uint8_t payload[14] = {};
    std::copy(consoleAddress.begin(), consoleAddress.end(), payload);
    std::copy(pcAddress.begin(), pcAddress.end(), payload + 6);
    return BuildAgentFrame(kAgentRegistration, payload, sizeof payload);
}

std::vector<uint8_t> BuildAgentPollAnswer(uint8_t value) { return BuildAgentFrame(kAgentPollAnswer, &value, 1); }

size_t DecodeAgentFrame(const uint8_t* data, size_t available) { return Decode(data, available, ConsoleFrameLength); }

size_t DecodeAgentRequest(const uint8_t* data, size_t available) { return Decode(data, available, AgentFrameLength); }

} // namespace zep
