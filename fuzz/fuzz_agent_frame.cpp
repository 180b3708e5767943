// Any datagram content fed to the agent's parser (and the console side's) must never crash, never
// claim more bytes than it has, and accept only frames that rebuild to the same bytes.
#include "protocol/AgentFrame.h"

#include <cstdlib>
#include <vector>

namespace {

void Walk(const uint8_t* data, size_t size, size_t (*decode)(const uint8_t*, size_t)) {
    size_t at = 0;
    while (at < size) {
        const size_t step = decode(data + at, size - at);
        if (step > size - at) std::abort();
        if (step == 0) break;
        if (step > 1) {
            const std::vector<uint8_t> rebuilt = zep::BuildAgentFrame(data[at + 1], data + at + 2, step - 4);
            if (rebuilt != std::vector<uint8_t>(data + at, data + at + step)) std::abort();
        }
        at += step;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Walk(data, size, zep::DecodeAgentFrame);
    Walk(data, size, zep::DecodeAgentRequest);
    return 0;
}
