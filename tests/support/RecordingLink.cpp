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

Bytes RequestFrame(uint8_t code, const Bytes& payload) { return ReplyFrame(0x11, code, payload); }

Bytes WriteBlockFrame(uint32_t address, const Bytes& data) {
    Bytes payload;
    for (int i = 0; i < 4; ++i) payload.push_back(static_cast<uint8_t>(address >> (8 * i)));
    payload.push_back(static_cast<uint8_t>(data.size()));
    payload.push_back(static_cast<uint8_t>(data.size() >> 8));
    payload.insert(payload.end(), data.begin(), data.end());
    return RequestFrame(0x0B, payload);
}

} // namespace zep::test
