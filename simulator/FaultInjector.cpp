#include "simulator/FaultInjector.h"

namespace zep::sim {

bool FaultInjector::AnswerNextRequest() {
    const bool silent = plan_.silentAfter != 0 && requests_ >= plan_.silentAfter;
    ++requests_;
    if (silent) return false;
    return plan_.dropEveryNth == 0 || requests_ % plan_.dropEveryNth != 0;
}

std::vector<uint8_t> FaultInjector::Decorate(const std::vector<uint8_t>& reply) const {
    // Noise that looks like frame pieces (end bytes, unit addresses, a start byte with a bad
    // address) so a receiver really has to resynchronise.
    static constexpr uint8_t kNoise[] = {0x00, 0xFB, 0x11, 0xFA, 0x13, 0x80, 0x7F, 0xFF};
    std::vector<uint8_t> out;
    out.reserve(plan_.garbageBytes + reply.size());
    for (uint32_t i = 0; i < plan_.garbageBytes; ++i) out.push_back(kNoise[i % sizeof kNoise]);
    out.insert(out.end(), reply.begin(), reply.end());
    return out;
}

} // namespace zep::sim
