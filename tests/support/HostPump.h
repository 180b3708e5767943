#pragma once
// Pumps a headless host until a condition that no message announces holds (a queue ran empty, a
// peer saw a frame): the host is pumped in short turns and the condition checked between them.

#include "common/HeadlessHost.h"

#include <chrono>
#include <functional>

namespace zep::test {

inline bool PumpUntilTrue(HeadlessHost& host, const std::function<bool()>& done,
                          std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        host.PumpFor(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace zep::test
