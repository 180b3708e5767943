/*
 * Runs the console's UDP link: Connect splits the address, readies the socket and starts two
 * workers, and TxD either sends a frame at once or appends a record to the transmit queue. The
 * transmit worker sends the front record, then waits on txDoneEvent_ until the time-out watcher,
 * armed per record through timeoutStartEvent_, reports an answer or posts udpTimeout to the owner.
 * A record leaves the queue only once answered or when no reply was awaited, and queueGeneration_,
 * raised by every discard under queueLock_, keeps that removal from hitting a later record.
 * Datagrams from any other endpoint are dropped, and one udpBytesReceived post at a time makes the
 * owner's thread parse the rest through HandleHostMessage.
 */
#include "transport/UdpConsoleLink.h"

#include "common/DebugLog.h"
#include "common/LittleEndian.h"
#include "common/ThreadName.h"
#include "protocol/CommandCatalogue.h"
#include "protocol/FrameCodec.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

namespace zep {
namespace {

// Pause after each sent record, counted from the console's answer; also how often the idle worker
// looks at a replaced test clock.
constexpr auto kWorkerTurnPause = std::chrono::milliseconds(10);
// The longest an unawaited record holds the worker before it is removed.
constexpr auto kUnawaitedRecordPause = std::chrono::milliseconds(100);
constexpr auto kUdpWatcherPause = std::chrono::milliseconds(1);

// Seconds of the steady clock since its epoch; WaitForWork turns these back into a steady_clock
// time point, so both must count from the same epoch.
int64_t SteadySeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Only address and port are compared, both as stored in network byte order.
bool SameEndpoint(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

} // namespace

bool SplitConsoleAddress(const std::string& text, std::string& host, uint32_t& port) {
    const std::string copy = text.substr(0, 255);
    const size_t colon = copy.rfind(':');
    port = UdpConsoleLink::kDefaultPort;
    // Without a colon, substr up to npos takes the whole text as the host.
    host = copy.substr(0, colon);
    if (colon != std::string::npos) {
        const std::string digits = copy.substr(colon + 1);
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        port = static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, 10));
    }
    return !host.empty();
}

UdpConsoleLink::UdpConsoleLink() : clock_(SteadySeconds) { txQueue_.Clear(); }

UdpConsoleLink::~UdpConsoleLink() {
    CloseLink();
    StopWorkers();
}

void UdpConsoleLink::SetSecondsClock(SecondsClock clock) {
    std::lock_guard guard(clockLock_);
    // An empty function restores the steady clock and clears clockReplaced_, so WaitForWork again
    // sleeps until the exact keep-alive deadline.
    clockReplaced_ = static_cast<bool>(clock);
    clock_ = clock ? std::move(clock) : SecondsClock(SteadySeconds);
}

int64_t UdpConsoleLink::NowSeconds() const {
    // The lock covers the call itself, since a test may replace clock_ while the worker is reading
    // it.
    std::lock_guard guard(clockLock_);
    return clock_();
}

int UdpConsoleLink::Connect(const std::string& text) {
    CloseLink();
    drainPosted_ = false; // a notification of the last connection may have gone to an owner since replaced
    std::string host;
    uint32_t port = 0;
    if (!SplitConsoleAddress(text, host, port)) return 0;
    // A socket already past kClosing is reused and running workers are kept; the first failing
    // step skips the rest, and CloseLink undoes whatever did succeed.
    const bool opened = (SocketState() > kClosing || CreateUdp()) && UdpSocket::Connect(host, port) &&
                        (WorkersRunning() || StartWorkers());
    if (!opened) {
        CloseLink();
        return 0;
    }
    // The transmit worker waits for this before its first turn, so nothing queued goes out before
    // the peer is set.
    txStartEvent_.Set();
    return 1;
}

int UdpConsoleLink::StartWorkers() {
    StopWorkers();
    std::lock_guard guard(workerLock_);
    // Resetting every event keeps a signal left over from the last run from waking the new workers
    // early.
    txStartEvent_.Reset();
    workQueued_.Reset();
    txDoneEvent_.Reset();
    timeoutStartEvent_.Reset();
    replyEvent.Reset();
    try {
        txWorker_ = std::jthread([this](std::stop_token stop) {
            NameThisThread("udp-tx");
            WakeOnTime();
            TransmitWorker(stop);
        });
        timeoutWatcher_ = std::jthread([this](std::stop_token stop) {
            NameThisThread("udp-timeout");
            TimeoutWatcher(stop);
        });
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

void UdpConsoleLink::StopWorkers() {
    {
        std::lock_guard guard(workerLock_);
        const auto self = std::this_thread::get_id();
        for (std::jthread* worker : {&txWorker_, &timeoutWatcher_}) {
            if (!worker->joinable()) continue;
            worker->request_stop(); // ends the workers' waits at once
            // A thread cannot join itself, so a worker that calls this on its own thread is only
            // asked to stop.
            if (worker->get_id() != self) worker->join();
        }
    }
    DiscardQueued();
    ClearState();
}

int UdpConsoleLink::TxD(uint8_t messageNumber, size_t length, const uint8_t* frame, uint32_t timeoutMs) {
    // The record's length field is 32 bits wide, which bounds the frame.
    if (frame == nullptr || length == 0 || length > 0xFFFFFFFFu) return 0;
    LogFrame("UdpConsoleLink::TxD", messageNumber, frame, length);
    // A zero time-out bypasses the queue and the worker: the frame goes out from the caller's
    // thread, and 1 means all bytes were sent.
    if (timeoutMs == 0) return Send(frame, static_cast<int>(length)) == static_cast<int>(length) ? 1 : 0;
    // Example: a 6-byte frame with a 500 ms time-out becomes an 18-byte record holding 6, 500, the
    // message number, then the frame.
    std::vector<uint8_t> record(kTxRecordHeader + length);
    PutU32(&record[0], static_cast<uint32_t>(length));
    PutU32(&record[4], timeoutMs);
    PutU32(&record[8], messageNumber);
    std::memcpy(&record[kTxRecordHeader], frame, length);
    {
        std::lock_guard guard(queueLock_);
        // A short append leaves nothing for the worker, so workQueued_ is not set.
        if (txQueue_.Append(record.data(), record.size()) != record.size()) return 0;
    }
    // Set after the lock is released; the worker resets this before looking at the queue, so the
    // record is either seen on its current turn or wakes the next wait.
    workQueued_.Set();
    return 1;
}

void UdpConsoleLink::DiscardQueued() {
    std::lock_guard guard(queueLock_);
    txQueue_.Clear();
    // The raised generation tells a SendNextRecord in progress that its record is gone.
    ++queueGeneration_;
}

void UdpConsoleLink::SetKeepAlive(bool enabled) {
    keepAliveOn_ = enabled;
    workQueued_.Set(); // the idle worker now has a deadline to wait for
}

void UdpConsoleLink::CloseLink() {
    // The goodbye goes only to a console holding a nonzero address, and before ClearState and
    // Close.
    if (linkInfo.address != 0) SendGoodbye();
    ClearState();
    DiscardQueued();
    keepAliveOn_ = false;
    Close();
    StopWorkers();
}

void UdpConsoleLink::SendGoodbye() {
    // Sent at once rather than queued, so it is on the wire before the socket closes (the queue
    // may hold a request still waiting for its reply).
    uint8_t frame[6] = {0, 0, kReqHello, 0};
    BuildFrame(kUnitIdentified, linkInfo.address, frame, sizeof frame);
    TxD(kMsgHello, sizeof frame, frame, 0);
}

void UdpConsoleLink::QueueKeepAlive() {
    // Queued with a reply time-out, so the keep-alive waits for its answer like any other request.
    uint8_t frame[6] = {0, 0, kReqSystemCommand, kSysKeepAlive};
    BuildFrame(kUnitIdentified, WorkerUnit(), frame, sizeof frame);
    TxD(kMsgSystemCommand, sizeof frame, frame, kKeepAliveTimeoutMs);
}

bool UdpConsoleLink::OnReceiveData(const uint8_t* /*bytes*/, size_t n) {
    const sockaddr_in from = From();
    if (SameEndpoint(from, Peer())) {
        // The arrival is stamped even when the datagram is then dropped for overflow.
        arrivals_.Stamp(ArrivedAt());
        // False lets the datagram into the receive buffer. Example: with 100 bytes of room left, a
        // 200-byte datagram is counted as overflowed and dropped.
        if (Size() + n <= kReceiveBound) return false; // the console's: into the receive buffer
        ++overflowedDatagrams_;
        return true;
    }
    // Anyone else on the network could otherwise answer in the console's name.
    const uint64_t dropped = ++droppedDatagrams_;
    if (DebugLogEnabled()) {
        char address[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
        DebugLog(true, "UdpConsoleLink: %zu bytes from %s:%u dropped, not from the console (%llu so far)\n",
                 n, address, static_cast<unsigned>(ntohs(from.sin_port)),
                 static_cast<unsigned long long>(dropped));
    }
    return true;
}

void UdpConsoleLink::OnReceive() {
    NotifyTarget* owner = notifyTarget;
    // Only the first datagram since the last drain posts; later ones ride on that post until
    // HandleHostMessage clears the flag.
    if (owner != nullptr && !drainPosted_.exchange(true))
        owner->Post(Messages().udpBytesReceived, 0, static_cast<int64_t>(Size()));
}

bool UdpConsoleLink::HandleHostMessage(MessageId message, uint64_t /*wParam*/, int64_t lParam) {
    const RegisteredMessages& messages = Messages();
    if (message == messages.udpBytesReceived) {
        drainPosted_ = false; // first: what arrives while these are parsed is announced again
        DrainFrames(*this);
        return true;
    }
    if (message == messages.udpTimeout) {
        if (events != nullptr) events->OnRxTimeout(static_cast<uint8_t>(lParam), timeoutWParam_);
        return true;
    }
    return false;
}

void UdpConsoleLink::TransmitWorker(std::stop_token stop) {
    // Returns at once if a stop comes before Connect's start signal.
    if (!txStartEvent_.Wait(stop)) return;
    // The keep-alive goes when now - lastActivity exceeds 2: with lastActivity 100, it is queued
    // at second 103.
    int64_t lastActivity = NowSeconds();
    while (!stop.stop_requested()) {
        workQueued_.Reset(); // before looking: whatever is queued from here on ends the wait below
        const int64_t now = NowSeconds();
        ++workerTurns_;
        auto turnEnded = std::chrono::steady_clock::now();
        if (SendNextRecord(stop, turnEnded)) {
            lastActivity = now;
            // The console's pacing after each record, counted from its answer (transport/AnswerTime.h).
            PaceUntil(turnEnded + kWorkerTurnPause, stop);
        } else if (keepAliveOn_ && now - lastActivity > kKeepAliveIdleSeconds) {
            QueueKeepAlive(); // goes out on the next turn
            lastActivity = now;
        } else {
            WaitForWork(lastActivity, stop);
        }
    }
}

void UdpConsoleLink::WaitForWork(int64_t lastActivity, const std::stop_token& stop) {
    // Without the keep-alive, only a queued record or the stop ends the wait.
    if (!keepAliveOn_) {
        workQueued_.Wait(stop);
    } else if (clockReplaced_) {
        workQueued_.WaitFor(kWorkerTurnPause, stop);
    } else {
        // The keep-alive is due once the whole seconds pass lastActivity + 2.
        const std::chrono::steady_clock::time_point due{std::chrono::seconds(lastActivity + kKeepAliveIdleSeconds + 1)};
        // With lastActivity 100 this waits until steady second 103, the first whole second at
        // which the check in TransmitWorker passes.
        workQueued_.WaitUntil(due, stop);
    }
}

bool UdpConsoleLink::SendNextRecord(const std::stop_token& stop,
                                    std::chrono::steady_clock::time_point& turnEnded) {
    std::vector<uint8_t> frame;
    uint32_t timeoutMs = 0;
    uint8_t messageNumber = 0;
    uint64_t generation = 0;
    {
        std::lock_guard guard(queueLock_);
        // Taken under the same lock as the peek, so a discard before the removal below always
        // changes it.
        generation = queueGeneration_;
        txQueue_.ParseFront([&](const uint8_t* data, size_t size) -> size_t {
            // Returning 0 consumes nothing, and an incomplete record stays in place; TxD never
            // queues an empty frame, so a record always has bytes after its header.
            if (size <= kTxRecordHeader) return 0;
            const uint32_t length = GetU32(data);
            if (size < kTxRecordHeader + length) return 0;
            timeoutMs = GetU32(data + 4);
            messageNumber = static_cast<uint8_t>(GetU32(data + 8));
            frame.assign(data + kTxRecordHeader, data + kTxRecordHeader + length);
            return 0; // removed only once answered
        });
    }
    // An empty frame means no complete record is queued.
    if (frame.empty()) return false;

    const auto override = replyTimeoutOverride_.load();
    // The override affects only awaited records; unawaited ones stay unawaited.
    if (timeoutMs != 0 && override.count() > 0) timeoutMs = static_cast<uint32_t>(override.count());
    replyTimeout_ = timeoutMs;
    pendingMessage_ = messageNumber;
    // Set before the send so that a fast reply finds the message number it answers.
    expectedMessage = messageNumber;
    replyReceived = false;
    // Reset before sending: on loopback the reply can be back before the watcher starts waiting.
    replyEvent.Reset();
    txDoneEvent_.Reset();
    const auto sent = std::chrono::steady_clock::now();
    Send(frame.data(), static_cast<int>(frame.size()));
    if (timeoutMs != 0) {
        timeoutStartEvent_.Set();
        // Stopped while waiting: the record stays queued, and StopWorkers discards the queue
        // anyway.
        if (!txDoneEvent_.Wait(stop)) return true;
    } else {
        // An unawaited record holds the worker for kUnawaitedRecordPause at most.
        txDoneEvent_.WaitFor(kUnawaitedRecordPause, stop);
    }
    // Pacing counts from the answer when there was one, else from the end of the wait.
    turnEnded =
        replyReceived ? AnswerTime(sent, replyEvent.LastSet(), arrivals_) : std::chrono::steady_clock::now();
    // A timed-out record stays at the front, so the next turn sends it again unless the queue is
    // discarded meanwhile.
    if (replyReceived || timeoutMs == 0) {
        std::lock_guard guard(queueLock_);
        // A record discarded meanwhile (disconnect) is gone already; never remove its successor.
        if (generation == queueGeneration_) txQueue_.Consume(kTxRecordHeader + frame.size());
    }
    return true;
}

void UdpConsoleLink::TimeoutWatcher(std::stop_token stop) {
    // Wait returns false on stop, which ends the watcher.
    while (timeoutStartEvent_.Wait(stop)) {
        timeoutStartEvent_.Reset(); // taken; the worker sets it again only after txDone below
        // replyEvent was reset before the send, so a reply that has already arrived ends this wait
        // at once.
        const bool answered = replyEvent.WaitFor(std::chrono::milliseconds(replyTimeout_.load()), stop);
        if (stop.stop_requested()) return;
        // The owner's thread decides (through the function layer) whether the request goes again.
        if (!answered && !replyReceived && notifyTarget != nullptr)
            notifyTarget->Send(Messages().udpTimeout, timeoutWParam_, pendingMessage_.load(), stop);
        // Set whether answered or not, so the worker moves on after every awaited record.
        txDoneEvent_.Set();
        SleepUnlessStopped(kUdpWatcherPause, stop);
    }
}

} // namespace zep
