#pragma once
// The console answers every request, also those sent with a reply time-out of 0 that nobody waits
// for (the equaliser writes during a drag). Such an answer carries the same message number as the
// answer to a queued request of the same kind (0x8B for every block write), so it must not complete
// a queued write that is still waiting for its own answer: that write would count as taken even if
// it was lost, and never be sent again.
//
// Every unawaited send is noted; a reply of its message number is taken as the answer to the oldest
// one still outstanding. One whose answer has not come within the console's answer time is
// forgotten, so a lost answer delays a queued request by at most one resend.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace zep {

class UnawaitedReplies {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit UnawaitedReplies(std::chrono::milliseconds answerTime);

    // A request of this message number went out with nobody waiting for its reply.
    void Sent(uint8_t messageNumber);
    // A reply of this message number arrived: true when it answers an unawaited send (which is then
    // no longer outstanding), false when it may complete the request the link waits for.
    bool Claim(uint8_t messageNumber);
    void Clear();

    // Tests move time themselves.
    void SetClock(Clock clock);

private:
    struct Send {
        uint8_t messageNumber;
        std::chrono::steady_clock::time_point at;
    };
    void ForgetExpired(std::chrono::steady_clock::time_point now);

    const std::chrono::milliseconds answerTime_;
    std::mutex lock_; // sends on the window thread, replies on a link's receive thread
    Clock clock_;
    std::deque<Send> outstanding_;
};

} // namespace zep
