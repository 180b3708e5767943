/*
 * Sends console frames over UDP through a queue of records. Each record is a kTxRecordHeader
 * header (frame length, reply timeout in milliseconds and message number, little-endian at offsets
 * 0, 4 and 8) followed by the frame. The transmit worker copies the front record and sends it. For
 * a timed record it sets timeoutStartEvent_, and the timeout watcher then waits on replyEvent,
 * reports a missed answer and sets txDoneEvent_ to release the worker. Nothing is sent until a
 * successful Connect sets txStartEvent_.
 */
#include "transport/KavroHSock.h"

#include "protocol/CommandCatalogue.h"
#include "protocol/FrameCodec.h"

#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

namespace zep {
namespace {

constexpr auto kWorkerTurnPause = std::chrono::milliseconds(10);
constexpr auto kUnawaitedRecordPause = std::chrono::milliseconds(100);
constexpr auto kWatcherPause = std::chrono::milliseconds(1);
constexpr uint32_t kKeepAliveTimeoutMs = 1000;

// Writes little-endian: 0x12345678 becomes the bytes 78 56 34 12, which GetU32 reads back.
void PutU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetU32(const uint8_t* at) {
    return at[0] | (uint32_t{at[1]} << 8) | (uint32_t{at[2]} << 16) | (uint32_t{at[3]} << 24);
}

// The default seconds clock; the worker only compares differences of its values, so its epoch does
// not matter.
int64_t SteadySeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Waits for the event; a stop request wakes it (the caller's stop callback sets the event).
// False when the wait ended because of the stop.
bool WaitUnlessStopped(ManualResetEvent& event, const std::stop_token& stop) {
    // A stop requested before the call returns at once. One requested during the wait relies on
    // the stop callback setting the event.
    if (stop.stop_requested()) return false;
    event.Wait();
    return !stop.stop_requested();
}

} // namespace

// Truncates to 255 characters, then splits at the last colon. "console:4000" gives host "console"
// and port 4000, and "console" keeps the default port. "console:", "console:4x" and ":4000" (empty
// host) fail. At most nine digits are read, so strtoul stays within 32 bits; the range check is
// left to callers.
bool SplitConsoleAddress(const std::string& text, std::string& host, uint32_t& port) {
    const std::string copy = text.substr(0, 255);
    const size_t colon = copy.rfind(':');
    port = CKavroHSock::kDefaultPort;
    host = copy.substr(0, colon);
    if (colon != std::string::npos) {
        const std::string digits = copy.substr(colon + 1);
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        port = static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, 10));
    }
    return !host.empty();
}

CKavroHSock::CKavroHSock() : clock_(SteadySeconds) { txQueue_.Clear(); }

CKavroHSock::~CKavroHSock() {
    CloseLink();
    StopWorkers();
}

void CKavroHSock::SetSecondsClock(SecondsClock clock) {
    std::lock_guard guard(clockLock_);
    clock_ = clock ? std::move(clock) : SecondsClock(SteadySeconds);
}

int64_t CKavroHSock::NowSeconds() const {
    std::lock_guard guard(clockLock_);
    return clock_();
}

// Any earlier link is dropped first. A socket already past kClosing is reused, and running workers
// are kept. A failed step closes everything again and returns 0.
int CKavroHSock::Connect(const std::string& text) {
    CloseLink();
    std::string host;
    uint32_t port = 0;
    if (!SplitConsoleAddress(text, host, port)) return 0;
    const bool opened = (SocketState() > kClosing || CreateUdp()) && CWinSockWrapper::Connect(host, port) &&
                        (WorkersRunning() || StartWorkers());
    if (!opened) {
        CloseLink();
        return 0;
    }
    txStartEvent_.Set();
    return 1;
}

int CKavroHSock::StartWorkers() {
    StopWorkers();
    std::lock_guard guard(workerLock_);
    txStartEvent_.Reset();
    txDoneEvent_.Reset();
    timeoutStartEvent_.Reset();
    replyEvent.Reset();
    try {
        txWorker_ = std::jthread([this](std::stop_token stop) { TransmitWorker(stop); });
        timeoutWatcher_ = std::jthread([this](std::stop_token stop) { TimeoutWatcher(stop); });
    } catch (const std::system_error&) { // no thread to be had: nothing half-started stays behind
        for (std::jthread* worker : {&txWorker_, &timeoutWatcher_}) {
            if (!worker->joinable()) continue;
            worker->request_stop();
            worker->join();
        }
        return 0;
    }
    return 1;
}

// request_stop runs the callbacks registered in TransmitWorker and TimeoutWatcher, which set the
// events those threads may block on. The queue and link state are cleared only after the joins.
void CKavroHSock::StopWorkers() {
    {
        std::lock_guard guard(workerLock_);
        const auto self = std::this_thread::get_id();
        for (std::jthread* worker : {&txWorker_, &timeoutWatcher_}) {
            if (!worker->joinable()) continue;
            worker->request_stop(); // the workers' stop callbacks wake their waits
            // A worker that closes its own link (through its owner's handler) is joined later.
            if (worker->get_id() != self) worker->join();
        }
    }
    DiscardQueued();
    ClearState();
}

// A zero timeout sends the frame at once, bypassing the queue, and returns 1 only when every byte
// went out. Otherwise a 6-byte frame with 1000 ms becomes a record of kTxRecordHeader + 6 bytes,
// and 1 means all of it was appended. Lengths beyond 32 bits are refused because the header stores
// them in four bytes.
int CKavroHSock::TxD(uint8_t messageNumber, size_t length, const uint8_t* frame, uint32_t timeoutMs) {
    if (frame == nullptr || length == 0 || length > 0xFFFFFFFFu) return 0;
    LogFrame("CKavroHSock::TxD", messageNumber, frame, length);
    if (timeoutMs == 0) return Send(frame, static_cast<int>(length)) == static_cast<int>(length) ? 1 : 0;
    std::vector<uint8_t> record(kTxRecordHeader + length);
    PutU32(&record[0], static_cast<uint32_t>(length));
    PutU32(&record[4], timeoutMs);
    PutU32(&record[8], messageNumber);
    std::memcpy(&record[kTxRecordHeader], frame, length);
    std::lock_guard guard(queueLock_);
    return txQueue_.Append(record.data(), record.size()) == record.size() ? 1 : 0;
}

// Bumping the generation tells a worker holding a copy of the old front record not to consume
// anything when it finishes.
void CKavroHSock::DiscardQueued() {
    std::lock_guard guard(queueLock_);
    txQueue_.Clear();
    ++queueGeneration_;
}

// The goodbye goes out while the socket is still open, before Close. Keep-alive is switched off,
// so no keep-alive is queued until it is switched on again.
void CKavroHSock::CloseLink() {
    if (linkInfo.address != 0) SendGoodbye();
    ClearState();
    DiscardQueued();
    keepAliveOn_ = false;
    Close();
    StopWorkers();
}

void CKavroHSock::SendGoodbye() {
    // Sent at once rather than queued, so it is on the wire before the socket closes (the queue
    // may hold a request still waiting for its reply).
    uint8_t frame[6] = {0, 0, kReqHello, 0};
    BuildFrame(kUnitIdentified, linkInfo.address, frame, sizeof frame);
    TxD(kMsgHello, sizeof frame, frame, 0);
}

void CKavroHSock::QueueKeepAlive() {
    uint8_t frame[6] = {0, 0, kReqSystemCommand, kSysKeepAlive};
    BuildFrame(kUnitIdentified, linkInfo.address, frame, sizeof frame);
    TxD(kMsgSystemCommand, sizeof frame, frame, kKeepAliveTimeoutMs);
}

void CKavroHSock::OnReceive() {
    LinkEvents* handler = events;
    DrainReceived(*this, [handler](const uint8_t* data, size_t available) {
        return handler ? handler->HandleReceived(data, available) : DecodeFrame(data, available);
    });
}

// Each 10 ms turn sends at most one record. When none was sent and keep-alive is on, more than
// kKeepAliveIdleSeconds since the last activity queues one. Times come from NowSeconds, so an
// installed clock drives the idle test.
void CKavroHSock::TransmitWorker(std::stop_token stop) {
    std::stop_callback wake(stop, [this] {
        txStartEvent_.Set();
        txDoneEvent_.Set();
    });
    if (!WaitUnlessStopped(txStartEvent_, stop)) return;
    int64_t lastActivity = NowSeconds();
    while (!stop.stop_requested()) {
        const int64_t now = NowSeconds();
        if (SendNextRecord(stop)) {
            lastActivity = now;
        } else if (keepAliveOn_ && now - lastActivity > kKeepAliveIdleSeconds) {
            QueueKeepAlive(); // goes out on a following turn
            lastActivity = now;
        }
        ++workerTurns_;
        std::this_thread::sleep_for(kWorkerTurnPause);
    }
}

// Copies the front record under the lock but leaves it queued, since the lambda returns 0. A
// record shorter than its header or its stated length yields an empty frame and false.
bool CKavroHSock::SendNextRecord(std::stop_token stop) {
    std::vector<uint8_t> frame;
    uint32_t timeoutMs = 0;
    uint8_t messageNumber = 0;
    uint64_t generation = 0;
    {
        std::lock_guard guard(queueLock_);
        generation = queueGeneration_;
        txQueue_.ParseFront([&](const uint8_t* data, size_t size) -> size_t {
            if (size <= kTxRecordHeader) return 0;
            const uint32_t length = GetU32(data);
            if (size < kTxRecordHeader + length) return 0;
            timeoutMs = GetU32(data + 4);
            messageNumber = static_cast<uint8_t>(GetU32(data + 8));
            frame.assign(data + kTxRecordHeader, data + kTxRecordHeader + length);
            return 0; // removed only once answered
        });
    }
    if (frame.empty()) return false;

    const auto override = replyTimeoutOverride_.load();
    if (timeoutMs != 0 && override.count() > 0) timeoutMs = static_cast<uint32_t>(override.count());
    replyTimeout_ = timeoutMs;
    pendingMessage_ = messageNumber;
    expectedMessage = messageNumber;
    replyReceived = false;
    // Reset before sending: on loopback the reply can be back before the watcher starts waiting.
    replyEvent.Reset();
    txDoneEvent_.Reset();
    Send(frame.data(), static_cast<int>(frame.size()));
    // The worker blocks until the watcher sets txDoneEvent_ after the answer or the timeout. A
    // stop returns with the record still queued.
    if (timeoutMs != 0) {
        timeoutStartEvent_.Set();
        if (!WaitUnlessStopped(txDoneEvent_, stop)) return true;
    } else {
        txDoneEvent_.WaitFor(kUnawaitedRecordPause);
    }
    // A timed record without an answer stays at the front and is sent again on a following turn.
    if (replyReceived || timeoutMs == 0) {
        std::lock_guard guard(queueLock_);
        // A record discarded meanwhile (disconnect) is gone already; never remove its successor.
        if (generation == queueGeneration_) txQueue_.Consume(kTxRecordHeader + frame.size());
    }
    return true;
}

void CKavroHSock::TimeoutWatcher(std::stop_token stop) {
    std::stop_callback wake(stop, [this] {
        timeoutStartEvent_.Set();
        replyEvent.Set();
    });
    while (!stop.stop_requested()) {
        if (!WaitUnlessStopped(timeoutStartEvent_, stop)) return;
        timeoutStartEvent_.Reset(); // taken; the worker sets it again only after txDone below
        const bool answered = replyEvent.WaitFor(std::chrono::milliseconds(replyTimeout_.load()));
        if (stop.stop_requested()) return;
        // The timeout is reported only when neither the event nor replyReceived shows an answer.
        // txDoneEvent_ is set either way, so the worker goes on.
        if (!answered && !replyReceived && events != nullptr) events->OnRxTimeout(pendingMessage_, timeoutWParam_, stop);
        txDoneEvent_.Set();
        std::this_thread::sleep_for(kWatcherPause);
    }
}

} // namespace zep
