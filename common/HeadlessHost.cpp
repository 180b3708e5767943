/*
 * Runs a window-style message loop without a window, and only the owner thread, the one that built
 * the host, drains it through PumpUntil. Post queues a message and wakes the pump. Send called on
 * the owner thread runs the handler at once; from any other thread it queues the message with a
 * shared SendState and blocks until Dispatch fills in the result or the stop token fires. Timers
 * keep their next due time in timers_, and the pump serves queued messages first, then one due
 * timer, and otherwise sleeps on wake_. Handlers are copied under lock_ and called without it, so
 * a handler may post, send or set timers itself.
 */
#include "common/HeadlessHost.h"

namespace zep {

// Shared by a blocked sender and the dispatcher, and read or written only under lock_. done is set
// by Dispatch or by the destructor, and abandoned by a sender whose stop came first.
struct SendState {
    bool done = false;
    bool abandoned = false;
    int64_t result = 0;
};

HeadlessHost::HeadlessHost() : owner_(std::this_thread::get_id()) {}

HeadlessHost::~HeadlessHost() {
    // Release any sender still waiting; nobody will pump again.
    std::lock_guard guard(lock_);
    for (Pending& pending : queue_) {
        if (pending.send) {
            pending.send->done = true;
            // A released sender sees -1, the same value Send returns when its stop token ends the
            // wait.
            pending.send->result = -1;
        }
    }
    queue_.clear();
    wake_.notify_all();
}

void HeadlessHost::SetMessageHandler(MessageHandler handler) {
    std::lock_guard guard(lock_);
    messageHandler_ = std::move(handler);
}

void HeadlessHost::SetTimerHandler(TimerHandler handler) {
    std::lock_guard guard(lock_);
    timerHandler_ = std::move(handler);
}

void HeadlessHost::Post(MessageId message, uint64_t wParam, int64_t lParam) {
    {
        std::lock_guard guard(lock_);
        queue_.push_back({message, wParam, lParam, nullptr});
    }
    wake_.notify_all();
}

int64_t HeadlessHost::Send(MessageId message, uint64_t wParam, int64_t lParam, std::stop_token stop) {
    if (OnOwnThread()) {
        MessageHandler handler;
        {
            std::lock_guard guard(lock_);
            handler = messageHandler_;
        }
        // Queueing here would never return, because only this thread pumps. The handler is copied
        // under the lock and called outside it; with no handler the result is 0.
        return handler ? handler(message, wParam, lParam) : 0;
    }
    auto state = std::make_shared<SendState>();
    std::unique_lock guard(lock_);
    queue_.push_back({message, wParam, lParam, state});
    wake_.notify_all();
    // Releases lock_ while waiting and returns when Dispatch marks the state done or when a stop
    // is requested.
    wake_.wait(guard, stop, [&] { return state->done; });
    if (!state->done) {
        // Set under the same lock that Dispatch checks, so a message still queued is skipped. The
        // queued entry keeps the state alive either way.
        state->abandoned = true;
        return -1;
    }
    return state->result;
}

void HeadlessHost::SetTimer(int timerId, std::chrono::milliseconds interval) {
    {
        std::lock_guard guard(lock_);
        // The first tick comes one interval from now. Re-setting an id replaces its interval and
        // due time, and the notify makes a sleeping pump recompute its wake time.
        timers_[timerId] = {interval, std::chrono::steady_clock::now() + interval};
    }
    wake_.notify_all();
}

void HeadlessHost::KillTimer(int timerId) {
    std::lock_guard guard(lock_);
    timers_.erase(timerId);
}

void HeadlessHost::Dispatch(const Pending& pending) {
    MessageHandler handler;
    {
        std::lock_guard guard(lock_);
        if (pending.send && pending.send->abandoned) return;
        handler = messageHandler_;
    }
    const int64_t result = handler ? handler(pending.message, pending.wParam, pending.lParam) : 0;
    if (pending.send) {
        std::lock_guard guard(lock_);
        pending.send->result = result;
        pending.send->done = true;
        wake_.notify_all();
    }
}

bool HeadlessHost::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        std::unique_lock guard(lock_);
        // Every queued message is handled before any timer is looked at, and the deadline is only
        // checked when there is nothing left to do.
        if (!queue_.empty()) {
            const Pending pending = queue_.front();
            queue_.pop_front();
            guard.unlock();
            Dispatch(pending);
            continue;
        }
        const auto now = Clock::now();
        int dueTimer = 0;
        bool timerDue = false;
        auto nextWake = deadline;
        // Timers are checked in id order, and at most one fires per pass.
        for (auto& [id, timer] : timers_) {
            if (timer.due <= now) {
                dueTimer = id;
                timerDue = true;
                // The next tick counts from now, not from the missed due time, so a late pump
                // makes one call rather than a burst. Example: with an interval of 100 ms due at
                // t=1000 and seen at t=1250, the next tick is due at t=1350.
                timer.due = now + timer.interval;
                break;
            }
            nextWake = std::min(nextWake, timer.due);
        }
        if (timerDue) {
            TimerHandler handler = timerHandler_;
            guard.unlock();
            if (handler) handler(dueTimer);
            continue;
        }
        if (now >= deadline) break;
        // Sleeps until the earliest timer or the deadline. A Post, Send, SetTimer or spurious wake
        // simply starts the loop again.
        wake_.wait_until(guard, nextWake);
    }
    return done();
}

void HeadlessHost::PumpFor(std::chrono::milliseconds duration) {
    // done never holds, so this pumps for the whole duration.
    PumpUntil([] { return false; }, duration);
}

} // namespace zep
