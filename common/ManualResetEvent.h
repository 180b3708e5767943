#pragma once
// An event that stays signalled until reset, as the links' reply wait and the workers' wake-up need.
// A worker passes its stop token to the waits: a stop request ends them at once, so no worker ever
// has to look at the clock to notice that it should end.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace zep {

class ManualResetEvent {
public:
    explicit ManualResetEvent(bool signalled = false) : signalled_(signalled) {}
    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;

    void Set() {
        {
            std::lock_guard guard(lock_);
            signalled_ = true;
            lastSet_ = std::chrono::steady_clock::now();
        }
        changed_.notify_all();
    }

    // When it was last set: a link paces its next record from the moment the answer came, not from
    // when its worker noticed.
    std::chrono::steady_clock::time_point LastSet() const {
        std::lock_guard guard(lock_);
        return lastSet_;
    }

    void Reset() {
        std::lock_guard guard(lock_);
        signalled_ = false;
    }

    bool IsSet() const {
        std::lock_guard guard(lock_);
        return signalled_;
    }

    // True when signalled; false when the stop was requested first.
    bool Wait(std::stop_token stop = {}) {
        const StopWakesWaiters wake(*this, stop);
        std::unique_lock guard(lock_);
        changed_.wait(guard, [&] { return signalled_ || stop.stop_requested(); });
        return signalled_;
    }

    // True when signalled within the time-out; false after it, or at once on a stop request.
    template <typename Rep, typename Period>
    bool WaitFor(std::chrono::duration<Rep, Period> timeout, std::stop_token stop = {}) {
        return WaitUntil(std::chrono::steady_clock::now() + timeout, stop);
    }

    template <typename Clock, typename Duration>
    bool WaitUntil(std::chrono::time_point<Clock, Duration> deadline, std::stop_token stop = {}) {
        const StopWakesWaiters wake(*this, stop);
        std::unique_lock guard(lock_);
        changed_.wait_until(guard, deadline, [&] { return signalled_ || stop.stop_requested(); });
        return signalled_;
    }

private:
    // A stop request wakes the waiters, which then see it. (A plain condition variable rather than
    // condition_variable_any: the latter's own mutex costs every waiter a second wake-up.)
    class StopWakesWaiters {
    public:
        StopWakesWaiters(ManualResetEvent& event, const std::stop_token& stop)
            : callback_(stop, Wake{&event}) {}

    private:
        struct Wake {
            ManualResetEvent* event;
            void operator()() const {
                { std::lock_guard guard(event->lock_); } // a waiter is either waiting or has not yet looked
                event->changed_.notify_all();
            }
        };
        std::stop_callback<Wake> callback_;
    };

    mutable std::mutex lock_;
    std::condition_variable changed_;
    bool signalled_;
    std::chrono::steady_clock::time_point lastSet_{};
};

// Sleeps until then, or for the duration, unless the stop is requested first (then returns at once).
inline void SleepUntilUnlessStopped(std::chrono::steady_clock::time_point until, const std::stop_token& stop) {
    ManualResetEvent never;
    never.WaitUntil(until, stop);
}

inline void SleepUnlessStopped(std::chrono::milliseconds duration, const std::stop_token& stop) {
    SleepUntilUnlessStopped(std::chrono::steady_clock::now() + duration, stop);
}

} // namespace zep
