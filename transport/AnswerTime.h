#pragma once
// The links pause after each answered record before they send the next, as the console expects.
// The pause counts from when the answer arrived, not from when the transmit worker heard of it: the
// answer passes the reader thread and the window thread (which parses it) first, and those hops
// would otherwise lengthen every turn of a read-all, an import or an upload.

#include "common/ManualResetEvent.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stop_token>
#include <sys/prctl.h>

namespace zep {

using SteadyTime = std::chrono::steady_clock::time_point;

// Stamped by a link's reader with every arrival of the console's bytes.
class ArrivalStamp {
public:
    void Stamp() { last_.store(std::chrono::steady_clock::now().time_since_epoch().count()); }
    // Bytes that arrived at `at` (the kernel's time of arrival, before the reader woke); never moves back.
    void Stamp(SteadyTime at) {
        const auto rep = at.time_since_epoch().count();
        auto last = last_.load();
        while (last < rep && !last_.compare_exchange_weak(last, rep)) {}
    }
    SteadyTime Last() const { return SteadyTime(std::chrono::steady_clock::duration(last_.load())); }

private:
    std::atomic<std::chrono::steady_clock::rep> last_{0};
};

// The kernel stamps a datagram with the wall clock as it arrives: on the steady clock that is now
// minus the stamp's age. A negative age, or one above the pause itself, means the wall clock was set
// meanwhile (or the reader was that late): then the reader's own time, never before the arrival.
constexpr std::chrono::milliseconds kLongestTrustedStampAge{10};
inline SteadyTime SteadyTimeOfWallStamp(std::chrono::system_clock::time_point stamp,
                                        std::chrono::system_clock::time_point wallNow, SteadyTime steadyNow) {
    const auto age = wallNow - stamp;
    if (age < std::chrono::system_clock::duration::zero() || age > kLongestTrustedStampAge) return steadyNow;
    return steadyNow - std::chrono::duration_cast<std::chrono::steady_clock::duration>(age);
}

// Called on a transmit worker: its wake-ups come when asked, not up to the kernel's default timer
// slack (50 µs) later, which also lengthened every turn.
inline void WakeOnTime() { prctl(PR_SET_TIMERSLACK, 1UL); }

// The record left at `sent` and its answer was taken (parsed) at `taken`: the answer arrived with
// the last bytes before `taken`, or earlier. Never before the record left.
inline SteadyTime AnswerTime(SteadyTime sent, SteadyTime taken, const ArrivalStamp& arrivals) {
    return std::max(sent, std::min(taken, arrivals.Last()));
}

// The end of a pause, to the microsecond: the kernel wakes a sleeper a tenth of a millisecond or
// more after its time on these machines, so the worker sleeps until shortly before and spins the
// rest (at most kPaceSpin of CPU a turn). Never returns before `until`, unless stopped.
inline constexpr std::chrono::microseconds kPaceSpin{250};
inline void PaceUntil(SteadyTime until, const std::stop_token& stop) {
    SleepUntilUnlessStopped(until - kPaceSpin, stop);
    while (!stop.stop_requested() && std::chrono::steady_clock::now() < until) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
}

} // namespace zep
