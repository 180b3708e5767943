#include "cli/ConsoleConnection.h"

#include "cli/CliCommand.h"

#include "transport/PortList.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>

namespace zep::cli {
namespace {

// The port number of "--port": -1 for SERIAL, the number of COMn, or the number a device path is
// known by (a free one is mapped to it when it has none). 0 with `message` when it names no port.
int SerialPortNumber(const std::string& port, std::string& message) {
    if (strcasecmp(port.c_str(), "SERIAL") == 0) return CKavroHComm::kSearchAllPorts;
    if (port.size() > 3 && strncasecmp(port.c_str(), "COM", 3) == 0) {
        char* end = nullptr;
        const long number = std::strtol(port.c_str() + 3, &end, 10);
        if (*end == '\0' && number >= kFirstPortNumber && number <= kLastPortNumber) return static_cast<int>(number);
        message = "\"" + port + "\" is no serial port (COM1 to COM255)";
        return 0;
    }
    if (port.empty() || port[0] != '/') {
        message = "\"" + port + "\" is no serial port (expected COMn, a device path or SERIAL)";
        return 0;
    }
    if (::access(port.c_str(), R_OK | W_OK) != 0) {
        message = "cannot use " + port + ": " + std::strerror(errno);
        return 0;
    }
    if (const int known = PortNumberForDevice(port); known != 0) return known;
    for (int number = kLastPortNumber; number >= kFirstPortNumber; --number) {
        if (DevicePathForPort(number).empty()) {
            AddPortMapping(number, port);
            return number;
        }
    }
    message = "no free port number for " + port;
    return 0;
}

} // namespace

ConsoleConnection::ConsoleConnection() : session_(function_, *this) {
    link_.notifyTarget = &host_;
    link_.events = &function_;
    serial_.notifyTarget = &host_;
    serial_.events = &function_;
    serial_.SetRetryTimer([this](int id, std::chrono::milliseconds interval) { host_.SetTimer(id, interval); },
                          [this](int id) { host_.KillTimer(id); });
    host_.SetTimerHandler([this](int id) {
        if (id == CKavroHComm::kSearchRetryTimerId) serial_.OnSearchRetryTimer();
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
    if (!serial_.HandleHostMessage(message, wParam, lParam) && !link_.HandleHostMessage(message, wParam, lParam))
        session_.HandleMessage(message, wParam, lParam);
    return 0;
}

ConsoleConnection::~ConsoleConnection() { Close(); }

void ConsoleConnection::OnReadProgress(int percent) {
    if (progress_) progress_(percent);
}

void ConsoleConnection::OnGivenUp() {
    ++givenUp_;
    // Once ready, a request given up does not undo the connection: the command decides.
    if (outcome_ == Outcome::Pending) outcome_ = Outcome::GivenUp;
}

void ConsoleConnection::OnReply(uint8_t messageNumber, int64_t value) {
    if (replies_) replies_(messageNumber, value);
}

int ConsoleConnection::Open(const std::string& address, std::string& message) {
    Close();
    outcome_ = Outcome::Pending;
    session_.Reset();
    if (!link_.Connect(address)) {
        message = "cannot open a UDP link to \"" + address + "\" (expected HOST[:PORT])";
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
    serial_.Search(number, true);
    const std::string where = number == CKavroHComm::kSearchAllPorts ? "any serial port" : port;
    const int result = WaitForOutcome(where, message);
    serial_.StopSearch();
    return result;
}

int ConsoleConnection::OpenFromOptions(std::string& message) {
    const GlobalOptions& options = Options();
    if (options.ip.empty() == options.port.empty()) {
        message = "give the console's address with --ip HOST[:PORT] or its serial port with --port";
        return kExitUsage;
    }
    return options.ip.empty() ? OpenSerial(options.port, message) : Open(options.ip, message);
}

int ConsoleConnection::WaitForOutcome(const std::string& address, std::string& message) {
    host_.PumpUntil([this] { return outcome_ != Outcome::Pending; }, deadline_);
    switch (outcome_) {
    case Outcome::Ready: return kExitOk;
    case Outcome::NotFound: message = "no console answered at " + address; return kExitNoConsole;
    case Outcome::GivenUp: message = "the console at " + address + " stopped answering"; return kExitNoConsole;
    case Outcome::FirmwareTooOld:
        message = "the console's firmware is older than 2.0.0.0: only a firmware update is possible";
        return kExitFailed;
    case Outcome::Pending: break;
    }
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
        if (function_.SerialLink() != nullptr) return serial_.txQueue.Size() == 0 && serial_.expectedMessage == 0;
        return link_.QueuedBytes() == 0 && link_.expectedMessage == 0;
    };
    const auto deadline = std::chrono::steady_clock::now() + atMost;
    while (!idle() && std::chrono::steady_clock::now() < deadline)
        host_.PumpUntil(idle, std::chrono::milliseconds(5));
}

size_t ConsoleConnection::QueuedBytes() const {
    return function_.SerialLink() != nullptr ? serial_.txQueue.Size() : link_.QueuedBytes();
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
    if (!attached_) return;
    attached_ = false;
    function_.Disconnect();
    session_.Reset();
}

int ConnectForCommand(const char* command, ConsoleConnection& connection) {
    int shown = -1;
    const bool terminal = isatty(STDERR_FILENO) != 0;
    connection.SetProgressSink([&shown, terminal](int percent) {
        // A terminal gets one updating line; a log gets a line every quarter.
        if (percent == shown || (!terminal && percent / 25 == shown / 25)) return;
        shown = percent;
        if (terminal) {
            std::fprintf(stderr, "\rreading settings %3d%%%s", percent, percent >= 100 ? "\n" : "");
        } else {
            std::fprintf(stderr, "reading settings %d%%\n", percent);
        }
    });
    std::string message;
    const int result = connection.OpenFromOptions(message);
    connection.SetProgressSink(nullptr);
    if (result != kExitOk) {
        if (terminal && shown >= 0 && shown < 100) std::fprintf(stderr, "\n");
        std::fprintf(stderr, "zep-cli %s: %s\n", command, message.c_str());
    }
    return result;
}

} // namespace zep::cli
