// Any byte stream fed to the receive path in any chunking must never crash, never read out of
// bounds, and always make progress: each step either waits or removes at least one byte.
#include "protocol/FrameCodec.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    zep::LockedByteQueue buffer;
    // The first byte decides how the rest arrives: in chunks of 1..256 bytes.
    const size_t chunk = static_cast<size_t>(data[0]) + 1;
    for (size_t at = 1; at < size; at += chunk) {
        const size_t n = std::min(chunk, size - at);
        buffer.Append(data + at, n);
        const size_t before = buffer.Size();
        size_t steps = 0;
        const size_t removed = zep::DrainReceived(
            buffer,
            [&](const uint8_t* bytes, size_t available) {
                ++steps;
                const size_t result = zep::DecodeFrame(bytes, available);
                if (result > available) std::abort(); // a frame longer than what is there
                return result;
            },
            std::chrono::microseconds(0));
        if (removed != before - buffer.Size()) std::abort();
        if (steps > before + 1) std::abort(); // more steps than bytes: no progress
    }
    return 0;
}
