/*
 * Tests AgentConsoleLink against a FakeConsole: a thread on a loopback peer that records every
 * datagram, numbers the polls and replies with whatever the test's policy returns. The fixture's
 * message handler plays the agent's window, accepting a registration only when it carries kPc and
 * recording poll answers and timeouts. Each test builds the console, the link on the console's
 * port, attaches the handler and opens the link, then pumps the host until the link's
 * notifications or the console's frame counts show the expected exchange.
 */
#include "transport/AgentConsoleLink.h"

#include "common/HeadlessHost.h"
#include "common/ManualResetEvent.h"
#include "protocol/AgentFrame.h"
#include "support/LoopbackPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

constexpr HardwareAddress kConsole{0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
constexpr HardwareAddress kPc{0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};

// A console on loopback that records every frame and answers as the test's policy says; the test
// thread pumps the agent's window in the meantime.
class FakeConsole {
public:
    using Policy = std::function<std::vector<Bytes>(const Bytes& frame, int pollNumber)>;

    // The thread starts here and calls the policy on itself, so any state a policy shares with the
    // test is atomic or an event.
    explicit FakeConsole(Policy policy) : policy_(std::move(policy)) {
        thread_ = std::thread([this] {
            while (!stop_.load()) {
                const auto frame = peer_.Receive(20ms);
                if (!frame) continue;
                int polls = 0;
                {
                    std::lock_guard guard(lock_);
                    frames_.push_back(*frame);
                    // Polls are numbered from 1 in order of arrival; any other frame passes 0 to
                    // the policy.
                    if (!frame->empty() && frame->size() > 1 && (*frame)[1] == kAgentPoll) polls = ++polls_;
                }
                // The policy runs outside the lock, so Frames and Count on the test thread are not
                // held up by a policy that blocks.
                for (const Bytes& answer : policy_(*frame, polls)) peer_.Reply(answer);
            }
        });
    }
    ~FakeConsole() {
        // The loop sees the flag within one 20 ms receive timeout, which bounds the join.
        stop_ = true;
        thread_.join();
    }
    uint16_t Port() const { return peer_.Port(); }
    std::vector<Bytes> Frames() {
        std::lock_guard guard(lock_);
        return frames_;
    }
    int Count(uint8_t code) {
        int n = 0;
        for (const Bytes& f : Frames()) n += f.size() > 1 && f[1] == code;
        return n;
    }

private:
    test::LoopbackPeer peer_;
    Policy policy_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<Bytes> frames_;
    int polls_ = 0;
    std::thread thread_;
};

struct Heard {
    uint64_t wParam;
    Bytes data; // the 0x50 frame, or the 0x51 value
};

// The agent's window as far as the link sees it: it accepts a registration for kPc and records
// every notification.
class AgentConsoleLinkTest : public testing::Test {
protected:
    void Attach(AgentConsoleLink& sock) {
        host.SetMessageHandler([this, &sock](MessageId message, uint64_t wParam, int64_t lParam) -> int64_t {
            if (message == Messages().agentReply && wParam == AgentConsoleLink::kRxRegistration) {
                // lParam carries a pointer to the registration frame, copied at once because it is
                // only valid during this call.
                const auto* frame = reinterpret_cast<const uint8_t*>(static_cast<intptr_t>(lParam));
                rxData.push_back({wParam, Bytes(frame, frame + kAgentRegistrationLength)});
                // The link is told it is registered only if the frame's PC address equals kPc.
                sock.SetRegistered(std::equal(kPc.begin(), kPc.end(), frame + kAgentRegistrationPcAddress));
            } else if (message == Messages().agentReply) {
                // Other replies carry their value in lParam; only its low byte is kept.
                rxData.push_back({wParam, {static_cast<uint8_t>(lParam)}});
            } else if (message == Messages().agentTimeout) {
                timeouts.push_back(wParam);
            }
            return 0;
        });
    }
    // Pumps the window until the condition holds (it may change without a message).
    bool Until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
        // Pumps in 5 ms steps because the condition can turn true on another thread with no
        // message posted.
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!done() && std::chrono::steady_clock::now() < end) host.PumpFor(5ms);
        return done();
    }
    static AgentTarget Loopback(uint16_t port) { return {"127.0.0.1", port}; }

    HeadlessHost host;
    std::vector<Heard> rxData;
    std::vector<uint64_t> timeouts;
    AgentLinkTiming fast{40ms, 5ms, 25ms};
};

TEST_F(AgentConsoleLinkTest, SearchesUntilRegisteredThenPollsWithTheConsoleAddress) {
    FakeConsole console([](const Bytes& frame, int) -> std::vector<Bytes> {
        if (frame == BuildAgentSearch()) return {BuildAgentRegistration(kConsole, kPc)};
        if (frame == BuildAgentPoll(kConsole)) return {BuildAgentPollAnswer(0)};
        return {};
    });
    AgentConsoleLink sock(kConsole, &host, Loopback(console.Port()), fast);
    Attach(sock);
    ASSERT_EQ(sock.Open(), 1);

    // Two notifications are expected in order: the registration, then the answer to the first
    // poll.
    ASSERT_TRUE(host.PumpUntil([&] { return rxData.size() >= 2; }, 5s));
    EXPECT_TRUE(sock.IsRegistered());
    EXPECT_EQ(rxData[0].wParam, AgentConsoleLink::kRxRegistration);
    EXPECT_EQ(rxData[0].data, BuildAgentRegistration(kConsole, kPc)) << "the frame is valid during the call";
    EXPECT_EQ(rxData[1].wParam, AgentConsoleLink::kRxPollAnswer);
    EXPECT_EQ(rxData[1].data, Bytes{0}) << "a 0x51 with byte 2 = 0 gives RXDATA(17, 0)";
    EXPECT_GE(console.Count(kAgentPoll), 1);
    // The console's first frame is a search, sent before any poll.
    EXPECT_EQ(console.Frames().front(), BuildAgentSearch());
    EXPECT_TRUE(timeouts.empty());
}

TEST_F(AgentConsoleLinkTest, ARegistrationSplitOverTwoDatagramsWaitsForItsLastByte) {
    const Bytes registration = BuildAgentRegistration(kConsole, kPc);
    std::atomic<int> searches{0};
    ManualResetEvent looked; // the last byte goes out only once the test has looked
    FakeConsole console([&](const Bytes& frame, int) -> std::vector<Bytes> {
        if (frame != BuildAgentSearch()) return {};
        switch (++searches) {
        // First search: three bytes the link must discard, then the registration short of its last
        // byte, as two datagrams.
        case 1: return {Bytes{0x00, 0xFD, 0xFC}, Bytes(registration.begin(), registration.begin() + 17)};
        // Second search: the last byte, held back until the test has checked that nothing was
        // reported.
        case 2: looked.WaitFor(5s); return {Bytes(registration.end() - 1, registration.end())};
        default: return {};
        }
    });
    AgentConsoleLink sock(kConsole, &host, Loopback(console.Port()), fast);
    Attach(sock);
    ASSERT_EQ(sock.Open(), 1);
    // A second search shows the link still searching while part of a registration waits in its
    // buffer.
    ASSERT_TRUE(Until([&] { return searches.load() >= 2; })) << "the first answer is long on its way";
    host.PumpFor(20ms);
    EXPECT_TRUE(rxData.empty()) << "17 bytes of a 0x50 frame wait for the 18th";
    looked.Set();
    ASSERT_TRUE(host.PumpUntil([&] { return !rxData.empty(); }, 5s));
    EXPECT_EQ(rxData[0].data, registration) << "leading garbage was dropped byte by byte";
}

// Open succeeds, but polls and countdowns return 0 and not a single frame, not even a search,
// reaches the console in 200 ms.
TEST_F(AgentConsoleLinkTest, AnAllZeroConsoleAddressSendsNothing) {
    FakeConsole console([](const Bytes&, int) -> std::vector<Bytes> { return {}; });
    AgentConsoleLink sock(HardwareAddress{}, &host, Loopback(console.Port()), fast);
    Attach(sock);
    ASSERT_EQ(sock.Open(), 1);
    EXPECT_EQ(sock.SendPoll(), 0);
    EXPECT_EQ(sock.SendCountdown(10), 0);
    host.PumpFor(200ms);
    EXPECT_TRUE(console.Frames().empty());
}

TEST_F(AgentConsoleLinkTest, ThreeMissesAndAnAnswerResetTheCountFourMissesUnregister) {
    // Polls 1-3 go unanswered, the fourth is answered, then the console falls silent: the agent
    // gives up after polls 5-8, not after the fourth miss overall.
    AgentLinkTiming timing{120ms, 5ms, 30ms};
    std::atomic<int> registrations{0};
    FakeConsole console([&](const Bytes& frame, int poll) -> std::vector<Bytes> {
        // Only the first search is answered, so after the link gives up its later searches go
        // unanswered and the count shows it searching again.
        if (frame == BuildAgentSearch() && registrations++ == 0) return {BuildAgentRegistration(kConsole, kPc)};
        if (poll == 4) return {BuildAgentPollAnswer(0)};
        return {};
    });
    AgentConsoleLink sock(kConsole, &host, Loopback(console.Port()), timing);
    Attach(sock);
    ASSERT_EQ(sock.Open(), 1);

    // Counting: 3 misses, 1 answer, then 4 misses in a row give the console 8 polls, one timeout
    // naming kAgentPoll and MissedPolls back at 0.
    ASSERT_TRUE(host.PumpUntil([&] { return !timeouts.empty(); }, 10s));
    EXPECT_EQ(timeouts, std::vector<uint64_t>{kAgentPoll});
    EXPECT_FALSE(sock.IsRegistered());
    EXPECT_EQ(sock.MissedPolls(), 0);
    EXPECT_EQ(console.Count(kAgentPoll), 8);
    ASSERT_TRUE(Until([&] { return registrations.load() >= 2; })) << "searching again";
    EXPECT_EQ(timeouts.size(), 1u) << "reported once per four misses";
}

TEST_F(AgentConsoleLinkTest, PollAnswersCountOnlyFromTheRegisteredConsole) {
    std::atomic<bool> registered{false};
    FakeConsole console([&](const Bytes& frame, int) -> std::vector<Bytes> {
        if (frame == BuildAgentSearch() && !registered.exchange(true)) return {BuildAgentRegistration(kConsole, kPc)};
        return {};
    });
    AgentConsoleLink sock(kConsole, &host, Loopback(console.Port()), AgentLinkTiming{30ms, 5ms, 500ms});
    Attach(sock);
    ASSERT_EQ(sock.Open(), 1);
    ASSERT_TRUE(Until([&] { return sock.IsRegistered(); }));
    // Replaying a shut-down from another socket: the agent ignores it.
    int raw = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    // The datagram goes from a new socket to the link's own port, so it comes from an address that
    // is not the registered console's.
    sockaddr_in agent{};
    socklen_t length = sizeof agent;
    ::getsockname(sock.SocketHandle(), reinterpret_cast<sockaddr*>(&agent), &length);
    // The address is set to loopback so the datagram reaches the link's port on this host whatever
    // address getsockname reported.
    agent.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const Bytes shutDown = BuildAgentPollAnswer(1);
    ::sendto(raw, shutDown.data(), shutDown.size(), 0, reinterpret_cast<sockaddr*>(&agent), sizeof agent);
    ::close(raw);
    host.PumpFor(150ms);
    for (const Heard& heard : rxData) EXPECT_NE(heard.wParam, AgentConsoleLink::kRxPollAnswer);
}

// A console that floods the same answer: the window hears the answer to each poll, not the copies.
TEST_F(AgentConsoleLinkTest, TheSameAnswerRepeatedUnaskedReachesTheWindowOncePerPoll) {
    FakeConsole console([](const Bytes& frame, int) -> std::vector<Bytes> {
        if (frame == BuildAgentSearch()) return {BuildAgentRegistration(kConsole, kPc)};
        // Every poll draws 200 identical answers.
        if (frame == BuildAgentPoll(kConsole)) return std::vector<Bytes>(200, BuildAgentPollAnswer(0));
        return {};
    });
    AgentConsoleLink sock(kConsole, &host, Loopback(console.Port()), fast);
    Attach(sock);
    ASSERT_EQ(sock.Open(), 1);
    ASSERT_TRUE(Until([&] { return console.Count(kAgentPoll) >= 3; }));
    host.PumpFor(50ms);
    const auto answers = std::count_if(rxData.begin(), rxData.end(), [](const Heard& heard) {
        return heard.wParam == AgentConsoleLink::kRxPollAnswer;
    });
    EXPECT_GE(answers, 1);
    // Reports stay within the polls counted plus one, far below the copies sent.
    EXPECT_LE(answers, console.Count(kAgentPoll) + 1) << "of " << 200 * console.Count(kAgentPoll) << " sent";
    EXPECT_TRUE(sock.IsRegistered());
}

TEST_F(AgentConsoleLinkTest, CloseWhileTheReceiveThreadWaitsForTheWindowReturns) {
    // The window never pumps while the link closes: the receive thread must give up its Send.
    FakeConsole console([](const Bytes& frame, int) -> std::vector<Bytes> {
        if (frame == BuildAgentSearch()) return {BuildAgentRegistration(kConsole, kPc)};
        return {};
    });
    // Held in a unique_ptr so reset destroys the link while the host is never pumped; no handler
    // is attached.
    auto sock = std::make_unique<AgentConsoleLink>(kConsole, &host, Loopback(console.Port()), fast);
    ASSERT_EQ(sock->Open(), 1);
    while (console.Frames().empty()) std::this_thread::sleep_for(5ms);
    // Time for the registration answer to arrive and the receive thread to be waiting on the
    // window.
    std::this_thread::sleep_for(50ms);
    // The test passes if destruction returns.
    sock.reset();
    SUCCEED();
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
