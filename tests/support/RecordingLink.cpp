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

Bytes WriteBlockFrame(uint32_t address, const Bytes& data) {
    Bytes frame{0, 0, 0x0B};
    for (int shift = 0; shift < 32; shift += 8) frame.push_back(static_cast<uint8_t>(address >> shift));
    frame.push_back(static_cast<uint8_t>(data.size()));
    frame.push_back(static_cast<uint8_t>(data.size() >> 8));
    frame.insert(frame.end(), data.begin(), data.end());
    frame.resize(frame.size() + 2);
    BuildFrame(0x11, 0, frame.data(), frame.size());
    return frame;
}

} // namespace zep::test
