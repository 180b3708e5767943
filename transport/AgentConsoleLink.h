#pragma once
// The agent's network side: finds the console configured for this PC by broadcasting search frames,
// then polls it every two seconds for a shut-down request, and reports what it hears to the agent's
// window: agentReply (sent from the receive thread; wParam 16 with lParam the address
// of a 0x50 frame, valid during the call; wParam 17 with lParam byte 2 of a 0x51 frame) and
// agentTimeout (posted; wParam the code that got no answer).

#include "common/HardwareAddress.h"
#include "common/ManualResetEvent.h"
#include "common/NotifyTarget.h"
#include "transport/UdpSocket.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace zep {

// Where the agent's frames go: the limited broadcast address unless a setting names another.
struct AgentTarget {
    std::string host = "255.255.255.255";
    uint32_t port = 65535;
};

// The link's waits; tests shorten them.
struct AgentLinkTiming {
    std::chrono::milliseconds actionInterval{2000}; // between two searches or polls
    std::chrono::milliseconds pollTick{100};        // how often the poll thread looks at the clock
    std::chrono::milliseconds replyTimeout{1000};   // how long a poll waits for its answer
};

class AgentConsoleLink : public UdpSocket {
public:
    static constexpr uint64_t kRxRegistration = 16; // RXDATA wParam for a 0x50 frame
    static constexpr uint64_t kRxPollAnswer = 17;   // RXDATA wParam for a 0x51 frame
    static constexpr int kMissesBeforeLost = 4;

    AgentConsoleLink(const HardwareAddress& consoleAddress, NotifyTarget* window, AgentTarget target = {},
                  AgentLinkTiming timing = {});
    ~AgentConsoleLink() override;

    // (Re)creates the socket towards the target and starts searching. 1, or 0 when the socket could
    // not be made (it is then closed).
    int Open();
    // Stops searching and polling and closes the socket; the threads wait for the next Open.
    void Close();

    // Sends one poll and starts its reply wait. 1 when the whole frame went out.
    int SendPoll();
    // Tells the console the countdown of this many seconds has started. 1 when the frame went out.
    int SendCountdown(int seconds);

    // The window accepts (or refuses) the console's registration while handling its 0x50 frame.
    // From then on only poll answers from the sender of that frame count.
    void SetRegistered(bool registered);
    bool IsRegistered() const { return registered_.load(); }
    int MissedPolls() const { return missedPolls_.load(); }
    const HardwareAddress& ConsoleAddress() const { return consoleAddress_; }

protected:
    void OnReceive() override;
    void OnClose(int reason) override;

private:
    size_t ParseAgentFrame(const uint8_t* data, size_t available, bool& deliver);
    int SendFrame(const std::vector<uint8_t>& frame);
    void PollLoop();
    void TimeoutLoop();
    void StopReceiveNotifications();

    const HardwareAddress consoleAddress_;
    NotifyTarget* const window_;
    const AgentTarget target_;
    const AgentLinkTiming timing_;

    std::atomic<int> missedPolls_{0};
    std::atomic<bool> registered_{false};
    // The poll answer last handed to the window (-1: none since the registration): the same answer
    // again, unasked, is not handed on.
    std::atomic<int> lastAnswer_{-1};
    std::atomic<uint8_t> expected_{0};

    // The console that registered this PC, and the sender of the datagram being parsed.
    std::mutex senderLock_;
    sockaddr_in console_{};
    sockaddr_in datagramSender_{};

    ManualResetEvent replyEvent_;
    ManualResetEvent startEvent_;
    ManualResetEvent doneEvent_;
    ManualResetEvent timeoutStartEvent_;
    ManualResetEvent wake_; // set once when the threads must end
    std::atomic<bool> stopping_{false};
    // Lets a receive thread waiting for the window give up while the socket closes.
    std::mutex receiveStopLock_;
    std::stop_source receiveStop_;
    std::thread pollThread_;
    std::thread timeoutWatcher_;
};

} // namespace zep
