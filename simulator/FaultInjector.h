#pragma once
// The faults a simulated console can be told to show: requests it drops, noise in front of its
// replies, a late answer, and falling silent for good.

#include "simulator/ConsoleConfig.h"

#include <cstdint>
#include <vector>

namespace zep::sim {

class FaultInjector {
public:
    explicit FaultInjector(FaultPlan plan = {}) : plan_(plan) {}

    // Counts one request; false when it goes unanswered (dropped, or the console has gone silent).
    bool AnswerNextRequest();
    // False once the console has gone silent (it then sends nothing, unsolicited replies included).
    bool Speaking() const { return plan_.silentAfter == 0 || requests_ < plan_.silentAfter; }
    // The reply as it goes out: behind the configured noise.
    std::vector<uint8_t> Decorate(const std::vector<uint8_t>& reply) const;
    const FaultPlan& Plan() const { return plan_; }
    uint64_t Requests() const { return requests_; }

private:
    FaultPlan plan_;
    uint64_t requests_ = 0;
};

} // namespace zep::sim
