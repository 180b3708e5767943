/*
 * Carries console frames over a SerialPort whose workers share this link's request state, sends a
 * keep-alive when the port has been idle, and searches for the console. The search opens each
 * candidate port at the current baud rate and queues a hello. The host passes port messages to
 * HandleHostMessage. A hello time-out during a search closes the link and tries the next
 * candidate, and the hello's reply ends the search. The search state is one static for the
 * program, so the baud index and port iterator carry over from one search to the next.
 */
#include "transport/SerialConsoleLink.h"

#include "common/DebugLog.h"
#include "protocol/CommandCatalogue.h"
#include "protocol/FrameCodec.h"
#include "transport/PortList.h"

#include <thread>

namespace zep {
namespace {

// Becomes the port's pollPeriod, the pause after each record counted from its answer.
constexpr std::chrono::milliseconds kLinkPollPeriod{10};
constexpr std::chrono::milliseconds kKeepAliveInterval{3000};
constexpr uint32_t kGoodbyeTimeoutMs = 1000;
constexpr uint32_t kHelloTimeoutMs = 1000;

} // namespace

SerialConsoleLink::SearchState& SerialConsoleLink::SharedSearchState() {
    static SearchState state;
    return state;
}

SerialConsoleLink::SerialConsoleLink()
    : SerialPort(RequestState{&expectedMessage, &replyReceived, &retryCount, &replyEvent}) {
    pollPeriod = kLinkPollPeriod;
    idleInterval = kKeepAliveInterval;
    // On the transmit worker: the frame goes to the unit as the owner's thread last left it.
    idleCallback = [this] { SendSimpleFrame(kSysKeepAlive, 0, kKeepAliveTimeoutMs, WorkerUnit()); };
    ClearState();
}

SerialConsoleLink::~SerialConsoleLink() {
    // The workers call back into this object: stop them before its members go.
    Close();
}

int SerialConsoleLink::SendSimpleFrame(uint8_t messageNumber, uint8_t value, uint32_t timeoutMs,
                                       uint8_t unit) {
    // Bytes 0, 1, 4 and 5 start at zero and are left to BuildFrame.
    uint8_t frame[6] = {0, 0, static_cast<uint8_t>(kReqSystemCommand + messageNumber), value};
    BuildFrame(kUnitIdentified, unit, frame, sizeof frame);
    return TxD(messageNumber, sizeof frame, frame, timeoutMs);
}

int SerialConsoleLink::TxD(uint8_t messageNumber, size_t length, const uint8_t* frame, uint32_t timeoutMs) {
    // The length check guards the read of frame[2]; a frame whose code is exactly
    // kReqSystemCommand is not logged.
    if (length > 2 && frame[2] != kReqSystemCommand)
        LogFrame("SerialConsoleLink::TxD", messageNumber, frame, length);
    // With a time-out, the frame is queued for the transmit worker and an override above zero
    // replaces it. Without one, it is written at once on the caller's thread and returns 0 on a
    // short write.
    if (timeoutMs != 0) {
        if (replyTimeoutOverride_.count() > 0) timeoutMs = static_cast<uint32_t>(replyTimeoutOverride_.count());
        return Queue(messageNumber, length, frame, timeoutMs);
    }
    if (Write(frame, length) != length) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

void SerialConsoleLink::CloseLink() {
    // A goodbye is queued only when a unit has been identified (nonzero address).
    if (linkInfo.address != 0) SendSimpleFrame(kMsgHello, 0, kGoodbyeTimeoutMs, linkInfo.address);
    Close(); // first: the keep-alive reads the link information
    ClearState();
}

void SerialConsoleLink::OnPortData() { DrainFrames(rxBuffer); }

// Example with ports {1, 3}: restart gives 1, the next call 3; the third finds position 2, sets
// wrapped, reloads the list and gives 1 again.
int SerialConsoleLink::NextPort(bool restart, bool& wrapped) {
    SearchState& state = SharedSearchState();
    if (restart) {
        state.position = 0;
        state.ports = PortNumbers();
    } else if (state.position >= state.ports.size()) {
        state.position = 0;
        wrapped = true;
        state.ports = PortNumbers();
    } else if (state.position == 0) {
        state.ports = PortNumbers();
    }
    // An empty list leaves position at 0, so the next call reloads it.
    if (state.ports.empty()) return 0;
    return state.ports[state.position++];
}

int SerialConsoleLink::Search(int port, bool start) {
    SearchState& state = SharedSearchState();
    if (start) {
        searching_ = true;
        state.requestedPort = port;
        state.searchAll = port == kSearchAllPorts;
    } else {
        if (!searching_) return 0;
        port = state.requestedPort;
    }
    // A fixed port moves to the next baud rate on every later call; an all-ports search moves only
    // when NextPort wraps. So with ports {1, 3} it tries 1 and 3 at 115200, then 1 at 57600.
    bool nextBaud = port > 0 && !start;
    if (port <= 0) port = NextPort(start, nextBaud);
    if (port <= 0) {
        // No serial port at all: look again shortly.
        if (state.searchAll) StartRetryTimer();
        return 1;
    }
    // After 9600 the index returns to 0: a one-port search ends here, sending consoleTimeout,
    // while an all-ports search goes round again.
    if (nextBaud && ++state.baudIndex >= kSearchBaudRates.size()) {
        state.baudIndex = 0;
        if (!state.searchAll) {
            if (notifyTarget) notifyTarget->Send(Messages().consoleTimeout, 0, kMsgHello);
            return 0;
        }
    }
    const uint32_t baud = kSearchBaudRates[state.baudIndex];
    DebugLog(true, "SerialPort::Create(%d/%u)\n", port, baud);
    // Each candidate gets 8N1 with no flow or direction control.
    baudRate = baud;
    byteSize = 8;
    stopBits = kOneStopBit;
    parity = kNoParity;
    flowFlags = 0;
    directionControl = false;
    portNumber = port;
    if (Create(notifyTarget) == kSerialOpened) {
        linkInfo.address = 0;
        NoteIdentifiedUnit();
        if (SendSimpleFrame(kMsgHello, 1, kHelloTimeoutMs, 0) == 1) return 1;
    }
    // The port cannot be opened (or the hello not queued): the next candidate after a pause.
    StartRetryTimer();
    return 1;
}

bool SerialConsoleLink::HandleHostMessage(MessageId message, uint64_t wParam, int64_t lParam) {
    const RegisteredMessages& messages = Messages();
    if (message == messages.serialBytesReceived) {
        // Bytes for another port, or with no port number, are left to the host.
        if (wParam == 0 || static_cast<int>(wParam) != OpenPortNumber()) return false;
        OnPortData();
        return true;
    }
    if (message == messages.serialTimeout) {
        // The retry timer posts with port 0, which is accepted here.
        if (wParam != 0 && static_cast<int>(wParam) != OpenPortNumber()) return false;
        if (lParam == kMsgHello && searching_) {
            // The candidate did not answer (or the retry timer fired): on to the next one.
            replyReceived = true;
            CloseLink();
            Search(kSearchAllPorts, false);
        } else if (lParam == kMsgHello && wParam == 0) {
            // The retry timer of a search that has ended since: nothing to do.
        } else if (events) {
            events->OnRxTimeout(static_cast<uint8_t>(lParam), 0); // the goodbye's among them
            NoteIdentifiedUnit();
        }
        return true;
    }
    // Returns false even so, so the host's session also sees the reply.
    if (message == messages.consoleReply && wParam == kMsgHello) searching_ = false;
    return false;
}

void SerialConsoleLink::OnSearchRetryTimer() {
    // The timer is stopped first so that it fires once per retry. The posted hello time-out, with
    // port 0, moves a running search on.
    if (stopTimer_) stopTimer_(kSearchRetryTimerId);
    if (notifyTarget) notifyTarget->Post(Messages().serialTimeout, 0, kMsgHello);
}

void SerialConsoleLink::SetRetryTimer(std::function<void(int, std::chrono::milliseconds)> start,
                                std::function<void(int)> stop) {
    startTimer_ = std::move(start);
    stopTimer_ = std::move(stop);
}

void SerialConsoleLink::StartRetryTimer() {
    if (startTimer_) startTimer_(kSearchRetryTimerId, retryInterval);
}

} // namespace zep
