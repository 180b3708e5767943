/*
 * Buffers the incoming bytes and cuts them into requests with DecodeRequest. For each whole
 * request it consults the fault plan before asking the console for replies. Everything runs under
 * one lock, so the log sink is called while the lock is held and calls from different threads
 * never interleave.
 */
#include "simulator/ConsoleService.h"

#include "protocol/FrameCodec.h"
#include "simulator/RequestDecoder.h"

namespace zep::sim {

ConsoleService::ConsoleService(SimulatedConsole& console, FaultPlan faults) : console_(console), faults_(faults) {}

void ConsoleService::SetLog(LogSink sink) {
    std::lock_guard guard(lock_);
    log_ = std::move(sink);
}

uint64_t ConsoleService::RequestsSeen() const {
    std::lock_guard guard(lock_);
    return faults_.Requests();
}

void ConsoleService::Log(const char* what, const uint8_t* bytes, size_t n) {
    if (log_) log_(std::string(what) + HexBytes(bytes, n));
}

std::vector<Output> ConsoleService::Receive(const uint8_t* bytes, size_t n) {
    std::lock_guard guard(lock_);
    std::vector<Output> outputs;
    pending_.insert(pending_.end(), bytes, bytes + n);
    size_t at = 0;
    // An incomplete tail stops the loop and stays in pending_ until the next call completes it.
    // Everything before that tail is erased.
    while (at < pending_.size()) {
        const size_t step = DecodeRequest(pending_.data() + at, pending_.size() - at);
        if (step == kFrameIncomplete) break;
        const uint8_t* frame = pending_.data() + at;
        if (step == kFrameGarbage) {
            Log("skip", frame, 1);
        } else if (!faults_.AnswerNextRequest()) {
            Log("drop", frame, step);
        } else {
            Log("rx  ", frame, step);
            for (const Frame& reply : console_.HandleRequest(frame, step)) {
                Log("tx  ", reply.data(), reply.size());
                // Each reply waits the plan's fixed delay plus the console's delay chosen from
                // byte 2 of the request.
                outputs.push_back({faults_.Decorate(reply), faults_.Plan().replyDelay + console_.ReplyDelay(frame[2])});
            }
        }
        at += step;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
    return outputs;
}

std::vector<Output> ConsoleService::Unsolicited(uint8_t replyCode) {
    std::lock_guard guard(lock_);
    const Frame frame = console_.StatusFrame(replyCode);
    if (frame.empty() || !faults_.Speaking()) return {};
    Log("tx  ", frame.data(), frame.size());
    return {{faults_.Decorate(frame), std::chrono::milliseconds(0)}};
}

} // namespace zep::sim
