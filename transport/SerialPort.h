#pragma once
// A serial port (termios) with the three threads of the console link: a reader that collects
// incoming bytes and tells the window, a transmit worker that sends queued request records one at a
// time and waits for each one's reply, and a time-out watcher that reports a reply that did not come.
// Works on real serial devices and on pseudo-terminals (where the modem-control lines do not exist).

#include "common/LockedByteQueue.h"
#include "common/ManualResetEvent.h"
#include "common/NotifyTarget.h"
#include "transport/AnswerTime.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace zep {

// Stop-bit and parity codes of the line settings (as the console tools always stored them).
enum StopBitsCode : uint8_t { kOneStopBit = 0, kOneAndHalfStopBits = 1, kTwoStopBits = 2 };
enum ParityCode : uint8_t { kNoParity = 0, kOddParity = 1, kEvenParity = 2, kMarkParity = 3, kSpaceParity = 4 };

// Bits of flowFlags.
enum FlowFlag : uint8_t {
    kFlowRtsHandshakeCts = 0x01, // RTS handshake, CTS output flow
    kFlowDtrHandshakeCts = 0x02, // DTR handshake, CTS output flow
    kFlowRtsHandshakeDsr = 0x04, // RTS handshake, DSR output flow
    kFlowDtrHandshakeDsr = 0x08, // DTR handshake, DSR output flow
    kFlowXonXoff = 0x10,         // XON/XOFF in and out, XON 0x11, XOFF 0x13
    kFlowRtsToggle = 0x80,       // RTS raised while sending, CTS output flow
};

// Results of Open and Create.
enum SerialOpenResult : int {
    kSerialOpened = 1,
    kSerialCannotOpen = -1,        // no such device, busy, or no permission
    kSerialSettingsRefused = -2,   // the line settings were refused
    kSerialReaderNotStarted = -3,
    kSerialWorkersNotStarted = -4, // Create only
};

// Header of a record in the transmit queue (little-endian on the wire of the queue), then the frame.
#pragma pack(push, 1)
struct TransmitRecordHeader {
    uint32_t baudRate;  // 0 = keep the port's settings
    uint8_t byteSize;
    uint8_t stopBits;
    uint8_t parity;
    uint8_t reserved;
    uint32_t length;    // frame length n
    uint32_t timeoutMs; // reply time-out; 0 = do not wait
    uint32_t expected;  // message number of the awaited reply
};
#pragma pack(pop)
static_assert(sizeof(TransmitRecordHeader) == 20);

// Milliseconds per byte the write time-out allows: 19200 / baud (0 above 19200 baud).
uint32_t WriteTimeoutMultiplierMs(uint32_t baudRate);

class SerialPort {
public:
    // The request discipline the workers follow. A link that keeps these fields itself (the console
    // link) hands them to the port; a bare port uses its own.
    struct RequestState {
        std::atomic<uint8_t>* expected;     // message number awaited, 0 = none
        std::atomic<bool>* replyReceived;
        std::atomic<int>* retryCount;       // written by the function layer
        ManualResetEvent* replyEvent;       // signalled by the reply path
    };

    SerialPort();
    explicit SerialPort(const RequestState& shared);
    virtual ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Closes, remembers the window (when given), starts the transmit worker and the time-out watcher
    // and opens the port. Any result but kSerialOpened leaves the port closed.
    int Create(NotifyTarget* window);
    int Open();
    // Stops all three threads where they wait, joins them, empties both queues and closes the device.
    void Close();
    // Writes at once from the caller's thread; returns the bytes written.
    size_t Write(const uint8_t* bytes, size_t n);
    // Appends a record (keep the port's line settings) to the transmit queue: 1, or 0 when closed.
    int Queue(uint8_t expected, size_t n, const uint8_t* bytes, uint32_t timeoutMs);
    // Appends a record that is sent with its own line settings.
    int QueueWithSettings(const TransmitRecordHeader& settings, const uint8_t* bytes);
    // Applies baudRate, byteSize, stopBits, parity and flowFlags to the open device.
    bool ApplyLineSettings();
    // Half-duplex RTS control, only while directionControl is on: RTS off while sending.
    void SetDirection(bool transmit);

    bool IsOpen() const { return isOpen_; }
    int LastError() const { return lastError_; } // errno of the last failing system call
    const std::string& DevicePath() const { return devicePath_; }

    // Settings, changed only while the port is closed (the transmit worker changes them per record).
    int portNumber = 1;
    uint32_t baudRate = 115200;
    uint8_t byteSize = 8;
    uint8_t stopBits = kOneStopBit;
    uint8_t parity = kNoParity;
    uint8_t flowFlags = 0;
    bool directionControl = false;

    std::function<void(const uint8_t* bytes, size_t n)> writeHook; // called before every write
    std::function<void()> idleCallback; // the transmit worker calls it when the link was idle long enough
    std::chrono::milliseconds pollPeriod{100}; // the pause after each record sent
    std::chrono::milliseconds idleInterval{0}; // no write for this long calls idleCallback; 0 = off

    LockedByteQueue rxBuffer;
    LockedByteQueue txQueue;

protected:
    // Drops every queued record. The record being sent, if any, is then not removed a second time.
    void DiscardTransmitQueue();
    NotifyTarget* Window() const { return window_; }
    const RequestState& Request() const { return request_; }

    // When the idle callback is due: idleInterval after the last write (none without a callback).
    std::optional<std::chrono::steady_clock::time_point> IdleCallbackDue() const;

private:
    struct LineSettings {
        uint32_t baudRate;
        uint8_t byteSize, stopBits, parity;
        bool operator==(const LineSettings&) const = default;
    };
    LineSettings CurrentLineSettings() const { return {baudRate, byteSize, stopBits, parity}; }
    void SetLineSettings(const LineSettings& settings);

    void ReaderLoop(std::stop_token stop);
    void TransmitLoop(std::stop_token stop);
    // The transmit worker with an empty queue: waits for a record, the idle deadline or the stop.
    void WaitForWork(const std::stop_token& stop);
    void TimeoutLoop(std::stop_token stop);
    // The record at the front of the queue, copied out; false when no complete record is held.
    bool PeekRecord(TransmitRecordHeader& header, std::string& frame, uint64_t& generation);
    void RemoveRecord(uint64_t generation, size_t size);
    void StopThreads();
    void CloseDevice();

    std::atomic<uint8_t> ownExpected_{0};
    std::atomic<bool> ownReplyReceived_{false};
    std::atomic<int> ownRetryCount_{0};
    ManualResetEvent ownReplyEvent_;
    RequestState request_;

    NotifyTarget* window_ = nullptr;
    std::string devicePath_;
    int fd_ = -1;
    int wakeFd_ = -1; // ends the reader's wait
    std::atomic<bool> isOpen_{false};
    std::atomic<int> lastError_{0};
    std::atomic<bool> txEmpty_{true};
    bool direction_ = false; // true while switched to transmit

    std::jthread txWorker_;
    std::jthread timeoutWatcher_;
    std::jthread reader_;
    ManualResetEvent txDoneEvent_;
    ManualResetEvent timeoutStartEvent_;
    std::atomic<uint32_t> replyTimeoutMs_{0};
    ArrivalStamp arrivals_; // the console's bytes, for the pause after each answer
    std::recursive_mutex settingsLock_;
    std::mutex writeLock_;
    ManualResetEvent recordQueued_;
    std::atomic<std::chrono::steady_clock::rep> lastWrite_{std::chrono::steady_clock::now().time_since_epoch().count()};
    uint64_t queueGeneration_ = 0; // changed under the transmit queue's lock
};

} // namespace zep
