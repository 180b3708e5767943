/*
 * Builds framed test messages: each sizes a buffer for the payload plus kFrameOverhead, puts the
 * code at byte 2 and the payload from byte 3, and leaves the framing and checksum to BuildFrame.
 */
#include "support/RecordingLink.h"

#include "protocol/FrameCodec.h"

#include <algorithm>

namespace zep::test {

Bytes ReplyFrame(uint8_t address, uint8_t code, const Bytes& payload) {
    Bytes frame(payload.size() + kFrameOverhead);
    frame[2] = code;
    std::copy(payload.begin(), payload.end(), frame.begin() + 3);
    BuildFrame(address, 0, frame.data(), frame.size());
    return frame;
}

Bytes RequestFrame(uint8_t code, const Bytes& payload, uint8_t unit) {
    Bytes frame(payload.size() + kFrameOverhead);
    frame[2] = code;
    std::copy(payload.begin(), payload.end(), frame.begin() + 3);
    BuildFrame(unit, unit, frame.data(), frame.size());
    return frame;
}

Bytes WriteRequest(uint32_t address, const Bytes& data, uint8_t unit) {
    // Address then length, least significant byte first: address 0x1234 with 3 data bytes gives 34
    // 12 00 00 03 00.
    Bytes payload{static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address >> 16),
                  static_cast<uint8_t>(address >> 24), static_cast<uint8_t>(data.size()),
                  static_cast<uint8_t>(data.size() >> 8)};
    payload.insert(payload.end(), data.begin(), data.end());
    return RequestFrame(0x0B, payload, unit);
}

} // namespace zep::test
