/*
 * Keeps unawaited sends in a deque in send order, dropping those older than the answer time on
 * each Sent and Claim. All access is serialised by lock_.
 */
#include "protocol/UnawaitedReplies.h"

#include <algorithm>

namespace zep {

UnawaitedReplies::UnawaitedReplies(std::chrono::milliseconds answerTime)
    : answerTime_(answerTime), clock_([] { return std::chrono::steady_clock::now(); }) {}

void UnawaitedReplies::SetClock(Clock clock) {
    std::lock_guard guard(lock_);
    clock_ = std::move(clock);
}

// The caller must hold lock_. Entries are pushed in time order, so pruning stops at the first one
// still young; an entry exactly answerTime_ old is kept.
void UnawaitedReplies::ForgetExpired(std::chrono::steady_clock::time_point now) {
    while (!outstanding_.empty() && now - outstanding_.front().at > answerTime_) outstanding_.pop_front();
}

void UnawaitedReplies::Sent(uint8_t messageNumber) {
    std::lock_guard guard(lock_);
    const auto now = clock_();
    ForgetExpired(now);
    outstanding_.push_back({messageNumber, now});
}

bool UnawaitedReplies::Claim(uint8_t messageNumber) {
    std::lock_guard guard(lock_);
    ForgetExpired(clock_());
    // The front is the oldest send, so the first match is the oldest outstanding send of that
    // number.
    const auto oldest = std::find_if(outstanding_.begin(), outstanding_.end(),
                                     [messageNumber](const Send& send) { return send.messageNumber == messageNumber; });
    if (oldest == outstanding_.end()) return false;
    outstanding_.erase(oldest);
    return true;
}

void UnawaitedReplies::Clear() {
    std::lock_guard guard(lock_);
    outstanding_.clear();
}

} // namespace zep
