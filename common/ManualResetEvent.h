#pragma once
// An event that stays signalled until reset, as the links' reply wait and the workers' wake-up need.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zep {

class ManualResetEvent {
public:
    explicit ManualResetEvent(bool signalled = false) : signalled_(signalled) {}

    void Set() {
        {
            std::lock_guard guard(lock_);
            signalled_ = true;
        }
        changed_.notify_all();
    }

    void Reset() {
        std::lock_guard guard(lock_);
        signalled_ = false;
    }

    bool IsSet() const {
        std::lock_guard guard(lock_);
        return signalled_;
    }

    void Wait() {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [this] { return signalled_; });
    }

    // True when signalled within the time-out.
    template <typename Rep, typename Period>
    bool WaitFor(std::chrono::duration<Rep, Period> timeout) {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, timeout, [this] { return signalled_; });
    }

private:
    mutable std::mutex lock_;
    std::condition_variable changed_;
    bool signalled_;
};

} // namespace zep
