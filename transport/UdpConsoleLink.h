#pragma once
// The UDP link to the console: console frames as datagrams to an address and port. Requests go
// through a transmit queue worked by one thread that waits for each reply; a second thread watches
// the reply time-out. The socket's receive thread keeps only the console's datagrams and tells the
// owner (udpBytesReceived, one notification at a time however many datagrams come); a reply that
// did not come is sent to the owner too
// (udpTimeout). The owner hands both back to HandleHostMessage, so replies are parsed
// and time-outs decided on its thread. (The user interface calls this connection "TCP"; on the
// wire it is UDP.)

#include "common/LockedByteQueue.h"
#include "protocol/ConsoleLink.h"
#include "transport/AnswerTime.h"
#include "transport/UdpSocket.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace zep {

// Splits "host:port" at its last colon; without a colon the port is 65535. False for an empty host
// or a port that is not a decimal number. At most 255 characters of the text are looked at.
bool SplitConsoleAddress(const std::string& text, std::string& host, uint32_t& port);

class UdpConsoleLink : public UdpSocket, public ConsoleLink {
public:
    static constexpr uint32_t kDefaultPort = 65535;
    static constexpr size_t kTxRecordHeader = 12; // u32 length, u32 reply time-out ms, u32 message number
    // The keep-alive goes out when more than this many whole seconds passed without a processed record.
    static constexpr int64_t kKeepAliveIdleSeconds = 2;
    // Received bytes the owner has not parsed yet beyond which a datagram is dropped: a console that
    // floods faster than the window parses cannot grow the buffer without bound.
    static constexpr size_t kReceiveBound = 256 * 1024;

    // Whole seconds of a monotonic clock; tests give their own to drive the keep-alive.
    using SecondsClock = std::function<int64_t()>;

    UdpConsoleLink();
    ~UdpConsoleLink() override;

    LinkKind Kind() const override { return LinkKind::Udp; }

    // "host:port" (split at the last colon; port 65535 without one). Closes what was open, creates
    // the socket, sets the peer and starts the workers. 1 on success, else 0 with the link closed.
    int Connect(const std::string& text);

    int StartWorkers();
    void StopWorkers();

    int TxD(uint8_t messageNumber, size_t length, const uint8_t* frame, uint32_t timeoutMs) override;
    void DiscardQueued() override;
    void SetKeepAlive(bool enabled) override;
    // Says goodbye to an identified console, clears both blocks and the queue, turns the keep-alive
    // off, closes the socket and stops the workers.
    void CloseLink() override;
    // udpBytesReceived: the frames received; udpTimeout: the function layer's
    // decision on a request that got no reply (lParam its message number).
    bool HandleHostMessage(MessageId message, uint64_t wParam, int64_t lParam) override;

    bool KeepAliveOn() const { return keepAliveOn_.load(); }
    bool WorkersRunning() const { return txWorker_.joinable(); }
    size_t QueuedBytes() const { return txQueue_.Size(); }
    // Turns of the transmit worker so far; lets tests wait for "a few turns" instead of for time.
    uint64_t WorkerTurns() const { return workerTurns_.load(); }
    // Datagrams that did not come from the console's address and port, dropped unread.
    uint64_t DroppedDatagrams() const { return droppedDatagrams_.load(); }
    // The console's datagrams dropped because kReceiveBound bytes were still waiting.
    uint64_t OverflowedDatagrams() const { return overflowedDatagrams_.load(); }

    // For tests: a replacement clock for the keep-alive (the idle worker then looks at it every
    // 10 ms, since it cannot know when a test clock moves), and a reply time-out that replaces every
    // request's own (zero restores the requests' own).
    void SetSecondsClock(SecondsClock clock);
    void OverrideReplyTimeout(std::chrono::milliseconds timeout) { replyTimeoutOverride_ = timeout; }

protected:
    bool OnReceiveData(const uint8_t* bytes, size_t n) override;
    void OnReceive() override;

private:
    void TransmitWorker(std::stop_token stop);
    void WaitForWork(int64_t lastActivity, const std::stop_token& stop);
    void TimeoutWatcher(std::stop_token stop);
    // Sends the front record and waits for its answer or time-out; false when nothing is queued.
    // `turnEnded` is when the answer came (or the wait ended without one).
    bool SendNextRecord(const std::stop_token& stop, std::chrono::steady_clock::time_point& turnEnded);
    void QueueKeepAlive();
    void SendGoodbye();
    int64_t NowSeconds() const;

    std::jthread txWorker_;
    std::jthread timeoutWatcher_;
    std::mutex workerLock_; // starting and stopping the workers

    static constexpr uint64_t timeoutWParam_ = 0;
    std::atomic<bool> keepAliveOn_{false};
    ManualResetEvent txStartEvent_;
    ManualResetEvent workQueued_; // a record was queued or the keep-alive turned on
    ManualResetEvent txDoneEvent_;
    ManualResetEvent timeoutStartEvent_;
    std::atomic<uint32_t> replyTimeout_{0};
    std::atomic<uint64_t> workerTurns_{0};
    std::atomic<uint8_t> pendingMessage_{0}; // message number of the record being sent
    // Transmit records: u32 length, u32 reply time-out ms (0 = do not wait), u32 message number, frame.
    LockedByteQueue txQueue_;
    std::mutex queueLock_;           // pairs a record's removal with the discards that may precede it
    uint64_t queueGeneration_ = 0;   // counts DiscardQueued calls

    std::atomic<uint64_t> droppedDatagrams_{0};
    std::atomic<uint64_t> overflowedDatagrams_{0};
    ArrivalStamp arrivals_; // the console's datagrams, for the pause after each answer
    // A "bytes received" notification is on its way to the owner: the next datagrams ride on it.
    std::atomic<bool> drainPosted_{false};

    mutable std::mutex clockLock_;
    SecondsClock clock_;
    std::atomic<bool> clockReplaced_{false};
    std::atomic<std::chrono::milliseconds> replyTimeoutOverride_{std::chrono::milliseconds(0)};
};

} // namespace zep
