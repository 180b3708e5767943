#include "utility/ReplyPacer.h"

namespace zep {

ReplyPacer::ReplyPacer(Show show, QObject* parent, std::chrono::milliseconds interval)
    : QObject(parent), show_(std::move(show)) {
    interval_.setSingleShot(true);
    interval_.setInterval(interval);
    connect(&interval_, &QTimer::timeout, this, &ReplyPacer::OnIntervalEnd);
}

bool ReplyPacer::Admit(uint8_t messageNumber) {
    if (!interval_.isActive()) {
        interval_.start();
        return true;
    }
    waiting_.set(messageNumber & 0x3F);
    return false;
}

void ReplyPacer::OnIntervalEnd() {
    if (waiting_.none()) return; // quiet again: the next reply is shown at once
    const std::bitset<64> due = waiting_;
    waiting_.reset();
    interval_.start(); // what comes while these are shown waits for the next interval end
    for (uint8_t number = 0; number < 64; ++number)
        if (due.test(number)) show_(number);
}

} // namespace zep
