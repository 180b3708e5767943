#include "cli/ConsoleConnection.h"

#include "cli/CliCommand.h"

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

void ConsoleConnection::Close() {
    if (!attached_) return;
    attached_ = false;
    function_.Disconnect();
    session_.Reset();
}

} // namespace zep::cli
