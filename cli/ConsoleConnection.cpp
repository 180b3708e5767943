#include "cli/ConsoleConnection.h"

#include "cli/CliCommand.h"

#include <cstdio>
#include <unistd.h>

namespace zep::cli {

ConsoleConnection::ConsoleConnection() : session_(function_, *this) {
    link_.notifyTarget = &host_;
    link_.events = &function_;
    host_.SetMessageHandler([this](MessageId message, uint64_t wParam, int64_t lParam) -> int64_t {
        session_.HandleMessage(message, wParam, lParam);
        return 0;
    });
    // The function layer's waits (the goodbye's 1000 ms) keep handling replies, as a window's
    // message loop would, and end early once the link has sent what was queued.
    function_.SetSleeper([this](std::chrono::milliseconds duration) { WaitUntilIdle(duration); });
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
    host_.PumpUntil([this] { return outcome_ != Outcome::Pending; }, deadline_);
    switch (outcome_) {
    case Outcome::Ready: return kExitOk;
    case Outcome::NotFound: message = "no console answered at " + address; return kExitNoConsole;
    case Outcome::GivenUp: message = "the console at " + address + " stopped answering"; return kExitFailed;
    case Outcome::FirmwareTooOld:
        message = "the console's firmware is older than 2.0.0.0: only a firmware update is possible";
        return kExitFailed;
    case Outcome::Pending: break;
    }
    message = "the console at " + address + " did not finish the connection in time";
    return kExitFailed;
}

void ConsoleConnection::WaitUntilIdle(std::chrono::milliseconds atMost) {
    // The link's queue empties without a message to announce it: look again every few milliseconds.
    const auto idle = [this] { return link_.QueuedBytes() == 0 && link_.expectedMessage == 0; };
    const auto deadline = std::chrono::steady_clock::now() + atMost;
    while (!idle() && std::chrono::steady_clock::now() < deadline)
        host_.PumpUntil(idle, std::chrono::milliseconds(5));
}

bool ConsoleConnection::WaitUntilQueueEmpty(std::chrono::milliseconds atMost) {
    // A queued request leaves the link's queue only when answered or given up.
    const auto empty = [this] { return link_.QueuedBytes() == 0; };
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
    if (Options().ip.empty()) {
        std::fprintf(stderr, "zep-cli %s: give the console's address with --ip HOST[:PORT]\n", command);
        return kExitUsage;
    }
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
    const int result = connection.Open(Options().ip, message);
    connection.SetProgressSink(nullptr);
    if (result != kExitOk) {
        if (terminal && shown >= 0 && shown < 100) std::fprintf(stderr, "\n");
        std::fprintf(stderr, "zep-cli %s: %s\n", command, message.c_str());
    }
    return result;
}

} // namespace zep::cli
