#pragma once
// How zep-cli commands reach a console: the same function layer, UDP and serial links and connection
// session the utility's main form uses, with a headless host as their window. Open() and OpenSerial()
// connect exactly as the utility does (hello, identification, read-all, clock, device record,
// identification again) and return once the settings image is current; Close() says goodbye.

#include "common/HeadlessHost.h"
#include "protocol/ConnectionSession.h"
#include "protocol/ConsoleFunctions.h"
#include "transport/SerialConsoleLink.h"
#include "transport/UdpConsoleLink.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace zep::cli {

// How long a command waits for its writes to be answered: three tries of a write's 1000 ms, with
// room for a keep-alive queued in between.
inline constexpr auto kWriteWait = std::chrono::seconds(10);

class ConsoleConnection : private ConnectionObserver {
public:
    using ProgressSink = std::function<void(int percent)>;
    using ReplySink = std::function<void(uint8_t messageNumber, int64_t value)>;
    // A serial search tries a port at a baud rate (device: the path behind COMn, empty if none).
    using SearchSink = std::function<void(int port, const std::string& device, uint32_t baud)>;
    using TimeoutSink = std::function<void(int64_t messageNumber)>;

    ConsoleConnection();
    ~ConsoleConnection() override;
    ConsoleConnection(const ConsoleConnection&) = delete;
    ConsoleConnection& operator=(const ConsoleConnection&) = delete;

    // Read-all progress (on the calling thread, while Open runs).
    void SetProgressSink(ProgressSink sink) { progress_ = std::move(sink); }
    // Each candidate of a serial search, as it is tried (on the calling thread, while OpenSerial runs).
    void SetSearchSink(SearchSink sink) { search_ = std::move(sink); }
    // Every reply the function layer reported (on the calling thread, while the host is pumped).
    void SetReplySink(ReplySink sink) { replies_ = std::move(sink); }
    // Every request whose time-out the function layer reports by its number (14: a firmware block).
    void SetTimeoutSink(TimeoutSink sink) { timeouts_ = std::move(sink); }
    // A console whose firmware is too old for settings still counts as connected (for a firmware
    // update, the one thing it allows); its settings are not read.
    void AcceptFirmwareTooOld(bool accept) { acceptTooOld_ = accept; }
    // The longest a connection may take before Open gives up (a read-all retries lost blocks forever).
    void SetDeadline(std::chrono::milliseconds deadline) { deadline_ = deadline; }
    // A flag that, once set, ends Open and OpenSerial at once with kExitInterrupted (Ctrl+C).
    void SetStopFlag(const std::atomic<bool>* stop) { stop_ = stop; }

    // "host[:port]". Returns one of the zep-cli exit codes (kExitUsage for an address that cannot be
    // used); on failure `message` says why.
    int Open(const std::string& address, std::string& message);
    // "COMn", a device path, or "SERIAL" (every port, every rate, until the deadline): the serial
    // search of the main form. Returns one of the zep-cli exit codes (kExitUsage for a port that
    // names no serial device); on failure `message` says why.
    int OpenSerial(const std::string& port, std::string& message);
    // Open or OpenSerial, as the global options --ip and --port say (kExitUsage when neither or both).
    int OpenFromOptions(std::string& message);
    // Handles replies and timers until the link has sent everything queued (or the time passes).
    void WaitUntilIdle(std::chrono::milliseconds atMost);
    // Handles replies and timers until every queued request has been answered or given up; false
    // when that took longer than atMost.
    bool WaitUntilQueueEmpty(std::chrono::milliseconds atMost);
    // Sends one request (send returns 1 when it was queued) and handles replies until the console has
    // answered it; false when it was not queued, was given up, or atMost passed.
    bool SendAndWait(const std::function<int()>& send, std::chrono::milliseconds atMost);
    // How many requests the function layer has given up (three unanswered tries, or a settings
    // block unanswered kBlockReadTries times) so far.
    int GivenUpCount() const { return givenUp_; }
    // Goodbye to the console and the link closed.
    void Close();

    ConsoleFunctions& Function() { return function_; }
    UdpConsoleLink& Link() { return link_; }
    SerialConsoleLink& SerialLink() { return serial_; }
    HeadlessHost& Host() { return host_; }

private:
    enum class Outcome { Pending, Ready, FirmwareTooOld, NotFound, GivenUp };
    // The owner's side of the host: the links' own messages first, then the session.
    int64_t HandleMessage(MessageId message, uint64_t wParam, int64_t lParam);

    void OnReadProgress(int percent) override;
    void OnReady() override { outcome_ = Outcome::Ready; }
    void OnFirmwareTooOld() override { outcome_ = Outcome::FirmwareTooOld; }
    void OnNotFound() override { outcome_ = Outcome::NotFound; }
    void OnGivenUp() override;
    void OnStoppedAnswering() override { OnGivenUp(); }
    void OnReply(uint8_t messageNumber, int64_t value) override;
    void OnRequestTimedOut(int64_t messageNumber) override;
    size_t QueuedBytes() const;
    void NoteSearchCandidate();
    int WaitForOutcome(const std::string& where, std::string& message);

    HeadlessHost host_;
    ConsoleFunctions function_;
    UdpConsoleLink link_;
    SerialConsoleLink serial_;
    ConnectionSession session_;
    Outcome outcome_ = Outcome::Pending;
    ProgressSink progress_;
    ReplySink replies_;
    SearchSink search_;
    TimeoutSink timeouts_;
    bool acceptTooOld_ = false;
    std::pair<int, uint32_t> candidate_{}; // the serial search's port and baud rate last reported
    int givenUp_ = 0;
    std::chrono::milliseconds deadline_{std::chrono::seconds(60)};
    const std::atomic<bool>* stop_ = nullptr;
    bool attached_ = false;
};

class StatusLine;

// What every console command does first: connect as --ip or --port say, with the serial search's
// candidates and the read-all progress on the status line, and say why when that fails. Returns a
// zep-cli exit code.
int ConnectForCommand(const char* command, ConsoleConnection& connection, StatusLine& status);

} // namespace zep::cli
