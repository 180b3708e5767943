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

} // namespace zep::test
