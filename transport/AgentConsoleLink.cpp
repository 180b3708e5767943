/*
 * Keeps a UDP link to a console: a poll thread sends a search frame until registered, then a poll
 * at each action interval. A timeout thread waits for each poll's reply and drops the registration
 * after enough misses. Received datagrams are parsed into frames and handed to the window.
 * Registration answers pass a pointer to the frame data, and poll answers pass their code byte.
 * The threads share expected_, replyEvent_, registered_, missedPolls_ and lastAnswer_, and the
 * sender addresses are guarded by senderLock_. Open starts the threads once and sets startEvent_,
 * Close clears it, and the destructor sets stopping_ and every event so that both threads can be
 * joined.
 */
#include "transport/AgentConsoleLink.h"

#include "common/DebugLog.h"
#include "common/ThreadName.h"
#include "protocol/AgentFrame.h"
#include "protocol/FrameCodec.h"


namespace zep {
namespace {

// Compares only IPv4 address and port, both in network order as stored.
bool SameSender(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

} // namespace

AgentConsoleLink::AgentConsoleLink(const HardwareAddress& consoleAddress, NotifyTarget* window,
                                   AgentTarget target, AgentLinkTiming timing)
    : consoleAddress_(consoleAddress), window_(window), target_(std::move(target)), timing_(timing) {}

// Each wait is released by setting its event, so neither thread stays blocked and the joins can
// return.
AgentConsoleLink::~AgentConsoleLink() {
    Close();
    stopping_ = true;
    for (ManualResetEvent* event : {&wake_, &startEvent_, &timeoutStartEvent_, &replyEvent_}) event->Set();
    if (pollThread_.joinable()) pollThread_.join();
    if (timeoutWatcher_.joinable()) timeoutWatcher_.join();
    DebugLog(false, "AgentConsoleLink::~AgentConsoleLink()\n");
}

int AgentConsoleLink::Open() {
    Close();
    {
        std::lock_guard guard(receiveStopLock_);
        // A fresh stop source: the one stopped by the Close above would otherwise silence every
        // later receive.
        receiveStop_ = std::stop_source();
    }
    if (SocketHandle() < 0 && !CreateUdp()) {
        DebugLog(true, "AgentConsoleLink::Open() socket failed (%d)\n", LastError());
        Close();
        return 0;
    }
    if (!Connect(target_.host, target_.port)) {
        DebugLog(true, "AgentConsoleLink::Open() %s:%u failed (%d)\n", target_.host.c_str(), target_.port,
                 LastError());
        Close();
        return 0;
    }
    // The threads are created only on the first Open. A later Open wakes them again through
    // startEvent_.
    if (!pollThread_.joinable()) {
        pollThread_ = std::thread([this] {
            NameThisThread("agent-poll");
            PollLoop();
        });
        timeoutWatcher_ = std::thread([this] {
            NameThisThread("agent-timeout");
            TimeoutLoop();
        });
    }
    startEvent_.Set();
    return 1;
}

// Clearing startEvent_ makes PollLoop leave its inner loop at its next check and wait again.
void AgentConsoleLink::Close() {
    startEvent_.Reset();
    StopReceiveNotifications();
    UdpSocket::Close();
}

void AgentConsoleLink::StopReceiveNotifications() {
    std::lock_guard guard(receiveStopLock_);
    receiveStop_.request_stop();
}

// Returns 1 only when every byte of the frame went out, and 0 for a short send or an unset console
// address.
int AgentConsoleLink::SendFrame(const std::vector<uint8_t>& frame) {
    if (IsZeroAddress(consoleAddress_)) return 0; // not configured: never say anything
    const int n = static_cast<int>(frame.size());
    const int sent = Send(frame.data(), n);
    if (DebugLogEnabled()) {
        DebugLog(true, "KAVRO-WOL >>%s (%d)\n", HexBytes(frame.data(), frame.size()).c_str(), sent);
    }
    return sent == n ? 1 : 0;
}

int AgentConsoleLink::SendPoll() {
    if (IsZeroAddress(consoleAddress_)) return 0;
    // The reply may arrive before the watcher starts waiting, so its wait is armed before sending.
    replyEvent_.Reset();
    expected_ = kAgentPoll;
    if (!SendFrame(BuildAgentPoll(consoleAddress_))) {
        // Cleared so that a reply arriving after the failed send is not counted as awaited.
        expected_ = 0;
        return 0;
    }
    timeoutStartEvent_.Set();
    return 1;
}

int AgentConsoleLink::SendCountdown(int seconds) { return SendFrame(BuildAgentCountdown(seconds)); }

// On registration, the sender of the latest datagram becomes the console whose poll answers are
// accepted. lastAnswer_ = -1 makes the next answer count as new.
void AgentConsoleLink::SetRegistered(bool registered) {
    if (registered) {
        std::lock_guard guard(senderLock_);
        console_ = datagramSender_;
    }
    registered_ = registered;
    lastAnswer_ = -1;
}

void AgentConsoleLink::OnReceive() {
    // The token is read under the lock, because Open may replace receiveStop_ concurrently.
    std::stop_token stop;
    {
        std::lock_guard guard(receiveStopLock_);
        stop = receiveStop_.get_token();
    }
    {
        std::lock_guard guard(senderLock_);
        datagramSender_ = From();
    }
    // ParseFront is called until it removes nothing, so several frames in one datagram are all
    // handled.
    while (!stop.stop_requested()) {
        const size_t removed = ParseFront([&](const uint8_t* data, size_t available) -> size_t {
            bool deliver = false;
            const size_t length = ParseAgentFrame(data, available, deliver);
            if (!deliver) return length;
            if (data[1] == kAgentRegistration) {
                window_->Send(Messages().agentReply, kRxRegistration,
                              static_cast<int64_t>(reinterpret_cast<intptr_t>(data)), stop);
            } else {
                window_->Send(Messages().agentReply, kRxPollAnswer, data[2], stop);
            }
            return length;
        });
        if (removed == 0) break;
    }
}

// 0 = wait for more bytes, 1 = drop a byte, L = a frame of L bytes, to hand to the window when
// deliver is set.
size_t AgentConsoleLink::ParseAgentFrame(const uint8_t* data, size_t available, bool& deliver) {
    const size_t length = DecodeAgentFrame(data, available);
    if (length <= 1) return length;
    if (DebugLogEnabled()) DebugLog(true, "KAVRO-WOL <<%s\n", HexBytes(data, length).c_str());
    if (data[1] == kAgentPollAnswer) {
        // A shut-down or cancel counts only from the console that registered this PC.
        std::lock_guard guard(senderLock_);
        if (!registered_.load() || !SameSender(console_, datagramSender_)) {
            DebugLog(true, "KAVRO-WOL: poll answer from a console that did not register this PC dropped\n");
            return length; // the whole frame
        }
    }
    // A reply's code is the request's code plus 0x40. The exchange clears expected_ only when this
    // reply is the awaited one.
    uint8_t awaited = static_cast<uint8_t>(data[1] - 0x40);
    const bool asked = expected_.compare_exchange_strong(awaited, 0);
    if (asked) replyEvent_.Set();
    // Any parsed frame counts as contact, so the misses restart from 0.
    missedPolls_ = 0;
    // A console that repeats the same answer unasked tells the window nothing new: a flood of them
    // costs the window one handling per poll at most.
    if (data[1] == kAgentPollAnswer && lastAnswer_.exchange(data[2]) == data[2] && !asked) return length;
    deliver = true;
    return length;
}

void AgentConsoleLink::OnClose(int reason) {
    // A receive error leaves the socket refusing to send; the agent runs unattended, so it points
    // the socket at its target again and carries on.
    if (reason == kDatagramFellBack && !stopping_.load() && startEvent_.IsSet()) Connect(target_.host, target_.port);
}

void AgentConsoleLink::PollLoop() {
    using Clock = std::chrono::steady_clock;
    while (!stopping_.load()) {
        startEvent_.Wait();
        Clock::time_point lastAction{};
        bool first = true;
        while (!stopping_.load() && startEvent_.IsSet()) {
            const auto now = Clock::now();
            // The first pass acts at once. After that an action is due every actionInterval,
            // checked once every pollTick.
            if (first || now - lastAction >= timing_.actionInterval) {
                first = false;
                lastAction = now;
                if (registered_.load()) {
                    SendPoll();
                } else {
                    SendFrame(BuildAgentSearch());
                }
            }
            wake_.WaitFor(timing_.pollTick);
        }
    }
}

// One round per SendPoll: the event is reset right away, so a single send arms a single wait.
void AgentConsoleLink::TimeoutLoop() {
    while (!stopping_.load()) {
        timeoutStartEvent_.Wait();
        timeoutStartEvent_.Reset();
        if (stopping_.load()) break;
        const bool answered = replyEvent_.WaitFor(timing_.replyTimeout);
        if (stopping_.load()) break;
        const uint8_t code = expected_.load();
        if (!answered && code == kAgentPoll) {
            // After kMissesBeforeLost consecutive misses, the registration is dropped, so PollLoop
            // goes back to searching, and the window is told once.
            if (++missedPolls_ >= kMissesBeforeLost) {
                registered_ = false;
                missedPolls_ = 0;
                window_->Post(Messages().agentTimeout, kAgentPoll, 0);
            }
        } else if (!answered && code != 0) {
            window_->Post(Messages().agentTimeout, code, 0);
        }
        // Set after every round, answered or not.
        doneEvent_.Set();
        wake_.WaitFor(std::chrono::milliseconds(1));
    }
}

} // namespace zep
