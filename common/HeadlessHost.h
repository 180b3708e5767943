#pragma once
// The notify target of programs without windows (zep-cli, the simulator's tests, link tests): a
// message queue and timers, handled on the thread that pumps it, like a window's message loop.

#include "common/NotifyTarget.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace zep {

class HeadlessHost : public NotifyTarget {
public:
    using MessageHandler = std::function<int64_t(MessageId message, uint64_t wParam, int64_t lParam)>;
    using TimerHandler = std::function<void(int timerId)>;

    // The constructing thread is the host's own thread: the one that must pump.
    HeadlessHost();
    ~HeadlessHost() override;

    void SetMessageHandler(MessageHandler handler);
    void SetTimerHandler(TimerHandler handler);

    void Post(MessageId message, uint64_t wParam, int64_t lParam) override;
    int64_t Send(MessageId message, uint64_t wParam, int64_t lParam, std::stop_token stop = {}) override;

    // A repeating timer; setting an existing id restarts it with the new interval.
    void SetTimer(int timerId, std::chrono::milliseconds interval);
    void KillTimer(int timerId);

    // Handles queued messages and due timers until done() holds or the time-out passes.
    // Returns done() at the end. Call it on the host's own thread.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    void PumpFor(std::chrono::milliseconds duration);

private:
    struct Pending;
    void Dispatch(const Pending& pending);
    bool OnOwnThread() const { return std::this_thread::get_id() == owner_; }

    struct Pending {
        MessageId message;
        uint64_t wParam;
        int64_t lParam;
        std::shared_ptr<struct SendState> send; // null for a posted message
    };
    struct Timer {
        std::chrono::milliseconds interval;
        std::chrono::steady_clock::time_point due;
    };

    const std::thread::id owner_;
    std::mutex lock_;
    std::condition_variable_any wake_;
    std::deque<Pending> queue_;
    std::map<int, Timer> timers_;
    MessageHandler messageHandler_;
    TimerHandler timerHandler_;
};

} // namespace zep
