/*
 * Drives one console connection for a command through a headless host's message pump. The
 * constructor connects both links to the host and the function layer, and routes the serial
 * search's retry timer through the host. Every host message goes first to the serial link, then to
 * the UDP link, then to the session. Open and OpenSerial reset the state, attach one link, start
 * the hello or the serial search, and pump until the session reports an outcome through the
 * observer callbacks, the deadline passes or the stop flag is set. The waiting helpers pump in 5
 * ms slices, because an emptied queue posts no message.
 */
#include "cli/ConsoleConnection.h"

#include "cli/ArgumentCheck.h"
#include "cli/CliCommand.h"
#include "cli/ConsoleArguments.h"
#include "cli/StatusLine.h"

#include "transport/PortList.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace zep::cli {

// session_ is declared after function_, so the function layer already exists when the session
// takes it; this object is the session's observer.
ConsoleConnection::ConsoleConnection() : session_(function_, *this) {
    link_.notifyTarget = &host_;
    link_.events = &function_;
    serial_.notifyTarget = &host_;
    serial_.events = &function_;
    serial_.SetRetryTimer([this](int id, std::chrono::milliseconds interval) { host_.SetTimer(id, interval); },
                          [this](int id) { host_.KillTimer(id); });
    // Only the search retry timer is acted on here; any other timer id is ignored.
    host_.SetTimerHandler([this](int id) {
        if (id == SerialConsoleLink::kSearchRetryTimerId) serial_.OnSearchRetryTimer();
    });
    host_.SetMessageHandler(
        [this](MessageId message, uint64_t wParam, int64_t lParam) { return HandleMessage(message, wParam, lParam); });
    // The wait for the goodbye keeps handling replies, as a window's message loop would, and ends
    // as soon as the goodbye was answered.
    function_.SetSleeper([this](std::chrono::milliseconds duration) {
        host_.PumpUntil([this] { return function_.GoodbyeDone(); }, duration);
    });
}

int64_t ConsoleConnection::HandleMessage(MessageId message, uint64_t wParam, int64_t lParam) {
    if (serial_.HandleHostMessage(message, wParam, lParam)) {
        NoteSearchCandidate(); // a candidate that did not answer makes way for the next
        return 0;
    }
    // A message that neither link claims goes to the session; the host is always answered with 0.
    if (!link_.HandleHostMessage(message, wParam, lParam)) session_.HandleMessage(message, wParam, lParam);
    return 0;
}

// Destroying the connection says goodbye through Close when a link is still attached.
ConsoleConnection::~ConsoleConnection() { Close(); }

void ConsoleConnection::OnReadProgress(int percent) {
    if (progress_) progress_(percent);
}

void ConsoleConnection::OnGivenUp() {
    // The count grows on every give-up, even after Ready, so SendAndWait can tell whether one
    // happened while it waited.
    ++givenUp_;
    // Once ready, a request given up does not undo the connection: the command decides.
    if (outcome_ == Outcome::Pending) outcome_ = Outcome::GivenUp;
}

void ConsoleConnection::OnReply(uint8_t messageNumber, int64_t value) {
    if (replies_) replies_(messageNumber, value);
}

void ConsoleConnection::OnRequestTimedOut(int64_t messageNumber) {
    if (timeouts_) timeouts_(messageNumber);
}

void ConsoleConnection::NoteSearchCandidate() {
    if (!serial_.IsSearching()) return;
    const std::pair<int, uint32_t> candidate{serial_.portNumber, serial_.baudRate};
    // Only a change of port or baud rate is reported, so the same candidate seen again after
    // another message is not shown twice; OpenSerial resets the stored pair before each search.
    if (candidate == candidate_) return;
    candidate_ = candidate;
    if (search_) search_(candidate.first, DevicePathForPort(candidate.first), candidate.second);
}

int ConsoleConnection::Open(const std::string& address, std::string& message) {
    // Closing first detaches a previous link; resetting the outcome and the session keeps a stale
    // Ready from ending this wait.
    Close();
    outcome_ = Outcome::Pending;
    session_.Reset();
    // The address is checked before the link opens, so a bad address is a usage error, not a
    // failed connection.
    if (!CheckConsoleAddress(address, message)) return kExitUsage;
    if (!link_.Connect(address)) {
        message = "cannot open a UDP link to \"" + address + "\"";
        return kExitFailed;
    }
    function_.SetUdpLink(&link_);
    attached_ = true;
    function_.SendHello();
    return WaitForOutcome(address, message);
}

int ConsoleConnection::OpenSerial(const std::string& port, std::string& message) {
    Close();
    outcome_ = Outcome::Pending;
    session_.Reset();
    const int number = SerialPortNumber(port, message);
    if (number == 0) return kExitUsage;
    function_.SetSerialLink(&serial_);
    attached_ = true;
    candidate_ = {};
    // The search starts at once, and the first candidate is reported before any message arrives.
    serial_.Search(number, true);
    NoteSearchCandidate();
    const std::string where = number == SerialConsoleLink::kSearchAllPorts ? "any serial port" : port;
    const int result = WaitForOutcome(where, message);
    // The search is stopped whatever the result, so a failed, interrupted or timed-out open does
    // not leave it trying ports.
    serial_.StopSearch();
    return result;
}

int ConsoleConnection::OpenFromOptions(std::string& message) {
    const GlobalOptions& options = Options();
    // Exactly one of the two may be given: equal emptiness means neither or both.
    if (options.ip.empty() == options.port.empty()) {
        message = "give the console's address with --ip HOST[:PORT] or its serial port with --port";
        return kExitUsage;
    }
    return options.ip.empty() ? OpenSerial(options.port, message) : Open(options.ip, message);
}

int ConsoleConnection::WaitForOutcome(const std::string& address, std::string& message) {
    const auto stopped = [this] { return stop_ != nullptr && stop_->load(); };
    host_.PumpUntil([&] { return outcome_ != Outcome::Pending || stopped(); }, deadline_);
    // An interruption counts only while the outcome is still pending, so an outcome that arrives
    // together with the stop flag wins.
    if (outcome_ == Outcome::Pending && stopped()) {
        message = "interrupted while connecting to " + address;
        return kExitInterrupted;
    }
    switch (outcome_) {
    case Outcome::Ready: return kExitOk;
    case Outcome::NotFound: message = "no console answered at " + address; return kExitNoConsole;
    case Outcome::GivenUp: message = "the console at " + address + " stopped answering"; return kExitNoConsole;
    case Outcome::FirmwareTooOld:
        if (acceptTooOld_) return kExitOk;
        message = "the console's firmware is older than 2.0.0.0: only a firmware update is possible";
        return kExitFailed;
    case Outcome::Pending: break;
    }
    // Still pending at the deadline: a serial search that is still running means no port answered;
    // otherwise a console answered but did not finish connecting.
    if (serial_.IsSearching()) {
        message = "no console answered at " + address + " in time";
        return kExitNoConsole;
    }
    message = "the console at " + address + " did not finish the connection in time";
    return kExitFailed;
}

void ConsoleConnection::WaitUntilIdle(std::chrono::milliseconds atMost) {
    // The link's queue empties without a message to announce it: look again every few milliseconds.
    const auto idle = [this] {
        // The link that is checked is the one attached to the function layer; idle also needs no
        // reply still expected, not just an empty queue.
        if (function_.SerialLink() != nullptr) return serial_.txQueue.Size() == 0 && serial_.expectedMessage == 0;
        return link_.QueuedBytes() == 0 && link_.expectedMessage == 0;
    };
    const auto deadline = std::chrono::steady_clock::now() + atMost;
    // Pumps in 5 ms slices, so the deadline is checked between them, and the call returns at most
    // one slice after atMost.
    while (!idle() && std::chrono::steady_clock::now() < deadline)
        host_.PumpUntil(idle, std::chrono::milliseconds(5));
}

size_t ConsoleConnection::QueuedBytes() const {
    return function_.SerialLink() != nullptr ? serial_.txQueue.Size() : link_.QueuedBytes();
}

bool ConsoleConnection::SendAndWait(const std::function<int()>& send, std::chrono::milliseconds atMost) {
    const int givenUpBefore = givenUp_;
    // Only a return value of 1 counts as queued; anything else ends the call at once without
    // pumping.
    if (send() != 1) return false;
    // Compares give-up counts from before and after: 2 before and 3 after gives false even when
    // the queue emptied, whichever request was the one given up.
    return WaitUntilQueueEmpty(atMost) && givenUp_ == givenUpBefore;
}

bool ConsoleConnection::WaitUntilQueueEmpty(std::chrono::milliseconds atMost) {
    // A queued request leaves the link's queue only when answered or given up.
    const auto empty = [this] { return QueuedBytes() == 0; };
    const auto deadline = std::chrono::steady_clock::now() + atMost;
    while (!empty() && std::chrono::steady_clock::now() < deadline)
        host_.PumpUntil(empty, std::chrono::milliseconds(5));
    return empty();
}

void ConsoleConnection::Close() {
    // A second Close, for example from the destructor after an explicit one, does nothing.
    if (!attached_) return;
    attached_ = false;
    function_.Disconnect();
    session_.Reset();
}

int ConnectForCommand(const char* command, ConsoleConnection& connection, StatusLine& status) {
    // In an argument-check run the command ends here, where it would connect, with the code that
    // means its arguments passed.
    if (ArgumentsOnly()) return kExitArgumentsAccepted;
    connection.SetProgressSink([&status](int percent) { status.Progress("reading settings", percent); });
    connection.SetSearchSink([&status](int port, const std::string& device, uint32_t baud) {
        status.Status("trying COM" + std::to_string(port) + (device.empty() ? "" : " (" + device + ")") + " at " +
                      std::to_string(baud) + " baud");
    });
    std::string message;
    const int result = connection.OpenFromOptions(message);
    // The sinks hold status by reference, so they are cleared before returning; later pumping no
    // longer writes to the status line.
    connection.SetProgressSink(nullptr);
    connection.SetSearchSink(nullptr);
    status.Finish();
    if (result == kExitOk) return result;
    std::fprintf(stderr, "zep-cli %s: %s\n", command, message.c_str());
    // A script that asked for JSON gets JSON for a console that never answered, too.
    if (Options().json && SpeaksJson(command))
        std::printf("%s\n", nlohmann::json{{"error", message}, {"exit", result}}.dump().c_str());
    return result;
}

} // namespace zep::cli
