#include "transport/UdpConsoleLink.h"

#include "common/HeadlessHost.h"
#include "protocol/FrameCodec.h"
#include "support/HostPump.h"
#include "support/LoopbackPeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <ostream>
#include <thread>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using namespace std::chrono_literals;

// ---- The address text

struct AddressCase {
    const char* name;
    const char* text;
    bool accepted;
    const char* host;
    uint32_t port;
};

void PrintTo(const AddressCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class ConsoleAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ConsoleAddress, SplitsAtTheLastColon) {
    const AddressCase& c = GetParam();
    std::string host;
    uint32_t port = 0;
    ASSERT_EQ(SplitConsoleAddress(c.text, host, port), c.accepted);
    if (!c.accepted) return;
    EXPECT_EQ(host, c.host);
    EXPECT_EQ(port, c.port);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ConsoleAddress,
    ::testing::Values(AddressCase{"HostAndPort", "10.0.0.5:5000", true, "10.0.0.5", 5000},
                      AddressCase{"NoColon", "10.0.0.5", true, "10.0.0.5", 65535},
                      AddressCase{"NameWithoutPort", "console.local", true, "console.local", 65535},
                      AddressCase{"TwoColons", "fe80::1:7000", true, "fe80::1", 7000},
                      AddressCase{"ManyColons", "a:b:c:9", true, "a:b:c", 9},
                      AddressCase{"PortTooLarge", "10.0.0.5:70000", true, "10.0.0.5", 70000}, // the socket refuses it
                      AddressCase{"NoHost", ":5000", false, "", 0},
                      AddressCase{"Empty", "", false, "", 0},
                      AddressCase{"NothingAfterColon", "10.0.0.5:", false, "", 0},
                      AddressCase{"PortNotANumber", "10.0.0.5:50x", false, "", 0}),
    [](const ::testing::TestParamInfo<AddressCase>& param) { return std::string(param.param.name); });

TEST(ConsoleAddressText, OnlyTheFirst255CharactersCount) {
    std::string host;
    uint32_t port = 0;
    ASSERT_TRUE(SplitConsoleAddress(std::string(255, 'h') + ":5000", host, port));
    EXPECT_EQ(port, 65535u); // the colon lies beyond the 255 characters
    EXPECT_EQ(host.size(), 255u);
}

// ---- The link against a bare loopback peer and a stand-in function layer

// Completes requests the way the function layer does, and lets each test decide what a time-out does.
class StandInFunctionLayer : public LinkEvents {
public:
    explicit StandInFunctionLayer(ConsoleLink& link) : link_(link) {}

    size_t HandleReceived(const uint8_t* data, size_t available) override {
        const size_t length = DecodeFrame(data, available);
        if (length > kFrameGarbage && static_cast<uint8_t>(data[2] - 0x80) == link_.expectedMessage) {
            link_.replyReceived = true;
            link_.expectedMessage = 0;
            link_.replyEvent.Set();
        }
        if (length > kFrameGarbage) handledOn = std::this_thread::get_id();
        return length;
    }

    void OnRxTimeout(uint8_t messageNumber, uint64_t) override {
        lastTimedOut = messageNumber;
        timedOutOn = std::this_thread::get_id();
        const int count = ++timeouts;
        if (onTimeout) onTimeout();
        link_.replyReceived = count >= dropAfter; // drop the record after this many misses
        link_.replyEvent.Set();
    }

    std::atomic<int> timeouts{0};
    std::atomic<uint8_t> lastTimedOut{0xFF};
    int dropAfter = 1;
    std::function<void()> onTimeout;
    std::thread::id handledOn; // the threads the replies and time-outs were handled on
    std::thread::id timedOutOn;

private:
    ConsoleLink& link_;
};

std::vector<uint8_t> Frame(std::initializer_list<uint8_t> codeAndPayload) {
    std::vector<uint8_t> frame{0, 0};
    for (uint8_t byte : codeAndPayload) frame.push_back(byte);
    frame.push_back(0); // checksum
    frame.push_back(0); // end
    BuildFrame(kUnitFirst, 0, frame.data(), frame.size());
    return frame;
}

const std::vector<uint8_t> kIdentifyReply =
    Frame({0x80 | 5, 'Z', 'E', 'P', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0});

class UdpLink : public ::testing::Test {
protected:
    void SetUp() override {
        link.events = &functionLayer;
        link.notifyTarget = &host;
        host.SetMessageHandler([this](MessageId message, uint64_t wParam, int64_t lParam) -> int64_t {
            if (!link.HandleHostMessage(message, wParam, lParam)) others.push_back(message);
            return 0;
        });
        link.OverrideReplyTimeout(30ms);
        ASSERT_EQ(link.Connect("127.0.0.1:" + std::to_string(peer.Port())), 1);
    }

    int Queue(const std::vector<uint8_t>& frame, uint32_t timeoutMs = 1000) {
        return link.TxD(frame[2] & 0x3F, frame.size(), frame.data(), timeoutMs);
    }

    // Handles the link's messages on this thread (the owner's) until the condition holds.
    bool Eventually(const std::function<bool()>& done) { return test::PumpUntilTrue(host, done, 5s); }

    // The next datagram the peer receives, while this thread keeps handling the link's messages.
    std::optional<std::vector<uint8_t>> PeerReceives(std::chrono::milliseconds wait = 5s) {
        std::optional<std::vector<uint8_t>> received;
        test::PumpUntilTrue(host, [&] { return (received = peer.Receive(1ms)).has_value(); }, wait);
        return received;
    }

    test::LoopbackPeer peer;
    StandInFunctionLayer functionLayer{link}; // outlives the link's workers
    HeadlessHost host;
    std::vector<MessageId> others;
    UdpConsoleLink link;
};

TEST_F(UdpLink, ConnectWithoutPortUsesPort65535AndBadTextsLeaveTheLinkClosed) {
    UdpConsoleLink other;
    ASSERT_EQ(other.Connect("127.0.0.1"), 1);
    EXPECT_EQ(ntohs(other.Peer().sin_port), 65535);
    EXPECT_TRUE(other.WorkersRunning());
    for (const char* bad : {"", ":5000", "127.0.0.1:70000", "127.0.0.1:x"}) {
        EXPECT_EQ(other.Connect(bad), 0) << bad;
        EXPECT_EQ(other.SocketState(), UdpSocket::kNoSocket) << bad;
        EXPECT_FALSE(other.WorkersRunning()) << bad;
    }
}

TEST_F(UdpLink, AnsweredRequestLeavesTheQueueWithoutATimeout) {
    const auto identify = Frame({0x45});
    ASSERT_EQ(Queue(identify), 1);
    const auto sent = peer.Receive();
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent, identify);
    peer.Reply(kIdentifyReply);
    ASSERT_TRUE(Eventually([&] { return link.QueuedBytes() == 0; }));
    EXPECT_EQ(functionLayer.timeouts.load(), 0);
    EXPECT_FALSE(PeerReceives(100ms)); // not sent again
    // The reply was parsed on the owner's thread, not on the socket's.
    EXPECT_EQ(functionLayer.handledOn, std::this_thread::get_id());
    EXPECT_TRUE(others.empty());
}

TEST_F(UdpLink, UnansweredRequestIsSentAgainUntilTheFunctionLayerDropsIt) {
    functionLayer.dropAfter = 3;
    ASSERT_EQ(Queue(Frame({0x57, 0, 0, 10})), 1);
    for (int copy = 0; copy < 3; ++copy) ASSERT_TRUE(PeerReceives()) << copy;
    ASSERT_TRUE(Eventually([&] { return link.QueuedBytes() == 0; }));
    EXPECT_EQ(functionLayer.timeouts.load(), 3);
    EXPECT_EQ(functionLayer.lastTimedOut.load(), 0x17);
    EXPECT_EQ(functionLayer.timedOutOn, std::this_thread::get_id()); // decided on the owner's thread
    EXPECT_FALSE(PeerReceives(100ms));
}

TEST_F(UdpLink, TimeOutZeroSendsAtOnceWithoutQueueing) {
    const auto goodbye = Frame({0x50, 0});
    ASSERT_EQ(Queue(goodbye, 0), 1);
    EXPECT_EQ(link.QueuedBytes(), 0u);
    const auto sent = peer.Receive();
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent, goodbye);
}

TEST_F(UdpLink, QueuedRecordsCarryTheTwelveByteHeader) {
    link.StopWorkers(); // nothing takes records off the queue
    const auto read = Frame({0x0A, 0, 0, 0, 0, 16, 0});
    ASSERT_EQ(Queue(read, 700), 1);
    EXPECT_EQ(link.QueuedBytes(), UdpConsoleLink::kTxRecordHeader + read.size());
}

TEST_F(UdpLink, ADiscardWhileARequestWaitsNeverCostsTheNextRequest) {
    // The first request waits for a reply that never comes; while its time-out is handled the owner
    // discards the queue and queues another. Dropping the first must not remove the second.
    const auto second = Frame({0x4C});
    bool discarded = false;
    functionLayer.onTimeout = [&] {
        if (discarded) return;
        discarded = true;
        link.DiscardQueued();
        Queue(second);
    };
    ASSERT_EQ(Queue(Frame({0x42})), 1);
    ASSERT_TRUE(PeerReceives());
    const auto sent = PeerReceives();
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent, second);
}

// The owner's thread is busy closing this very link while the watcher waits for it to decide.
class UnpumpedOwner : public NotifyTarget {
public:
    void Post(MessageId, uint64_t, int64_t) override {}
    int64_t Send(MessageId, uint64_t, int64_t, std::stop_token stop) override {
        sending = true;
        ManualResetEvent never;
        never.Wait(stop);
        return -1;
    }
    std::atomic<bool> sending{false};
};

TEST_F(UdpLink, ClosingWhileTheWatcherWaitsOnAnUnpumpedWindowReturns) {
    UnpumpedOwner owner;
    link.notifyTarget = &owner; // before the first request: the workers read it
    ASSERT_EQ(Queue(Frame({0x42})), 1);
    for (int i = 0; i < 2500 && !owner.sending; ++i) std::this_thread::sleep_for(2ms);
    ASSERT_TRUE(owner.sending);
    link.CloseLink(); // joins the watcher: its Send gives up on the stop request
    EXPECT_FALSE(link.WorkersRunning());
    link.notifyTarget = &host;
}

TEST_F(UdpLink, DatagramsFromAnyoneButTheConsoleAreDroppedUnread) {
    link.OverrideReplyTimeout(60s); // the request waits for its reply the whole test
    const auto identify = Frame({0x45});
    ASSERT_EQ(Queue(identify), 1);
    ASSERT_TRUE(peer.Receive());
    // Another socket on this machine answers in the console's name, from its own port.
    test::LoopbackPeer stranger;
    sockaddr_in local{};
    socklen_t length = sizeof local;
    ASSERT_EQ(getsockname(link.SocketHandle(), reinterpret_cast<sockaddr*>(&local), &length), 0);
    for (int i = 0; i < 3; ++i) stranger.SendTo(ntohs(local.sin_port), kIdentifyReply);
    ASSERT_TRUE(Eventually([&] { return link.DroppedDatagrams() == 3; }));
    EXPECT_EQ(link.QueuedBytes(), UdpConsoleLink::kTxRecordHeader + identify.size()) << "still waiting";
    EXPECT_EQ(link.Size(), 0u) << "nothing reached the receive buffer";
    // The console's own answer still counts.
    peer.Reply(kIdentifyReply);
    EXPECT_TRUE(Eventually([&] { return link.QueuedBytes() == 0; }));
    EXPECT_EQ(link.DroppedDatagrams(), 3u);
}

// Counts what the link posts to its owner and hands it on.
class CountingOwner : public NotifyTarget {
public:
    explicit CountingOwner(NotifyTarget& next) : next_(next) {}
    void Post(MessageId message, uint64_t wParam, int64_t lParam) override {
        if (message == Messages().udpBytesReceived) ++bytesReceivedPosts;
        next_.Post(message, wParam, lParam);
    }
    int64_t Send(MessageId message, uint64_t wParam, int64_t lParam, std::stop_token stop) override {
        return next_.Send(message, wParam, lParam, stop);
    }
    std::atomic<int> bytesReceivedPosts{0};

private:
    NotifyTarget& next_;
};

// A console that sends faster than the window parses: one notification waits for the owner however
// many datagrams come, and what waits is bounded; once the owner has parsed, the next datagram is
// announced again.
TEST_F(UdpLink, AFloodIsOneNotificationAndABoundedBuffer) {
    CountingOwner owner(host);
    link.notifyTarget = &owner;
    link.OverrideReplyTimeout(60s); // a request that waits the whole test tells the console where to send
    ASSERT_EQ(Queue(Frame({0x45})), 1);
    ASSERT_TRUE(peer.Receive());
    std::vector<uint8_t> datagram; // 200 network states in one datagram
    const std::vector<uint8_t> state = Frame({0x84, 0x5C});
    for (int i = 0; i < 200; ++i) datagram.insert(datagram.end(), state.begin(), state.end());
    size_t sent = 0;
    while (link.Size() + datagram.size() <= UdpConsoleLink::kReceiveBound) {
        for (int i = 0; i < 20; ++i) peer.Reply(datagram);
        sent += 20;
        // In steps the kernel's socket buffer holds: every one of them reaches the link.
        const auto arrived = [&] {
            return link.Size() + link.OverflowedDatagrams() * datagram.size() >= sent * datagram.size();
        };
        for (int wait = 0; wait < 2500 && !arrived(); ++wait) std::this_thread::sleep_for(2ms);
        ASSERT_TRUE(arrived());
    }
    for (int i = 0; i < 20; ++i) peer.Reply(datagram);
    for (int wait = 0; wait < 2500 && link.OverflowedDatagrams() < 20; ++wait) std::this_thread::sleep_for(2ms);
    EXPECT_GE(link.OverflowedDatagrams(), 20u);
    EXPECT_LE(link.Size(), UdpConsoleLink::kReceiveBound);
    EXPECT_EQ(owner.bytesReceivedPosts, 1);

    ASSERT_TRUE(Eventually([&] { return link.Size() == 0; })); // one turn of the owner parses it all
    EXPECT_EQ(owner.bytesReceivedPosts, 1);
    peer.Reply(kIdentifyReply);
    ASSERT_TRUE(Eventually([&] { return owner.bytesReceivedPosts == 2; }));
    link.notifyTarget = &host;
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
