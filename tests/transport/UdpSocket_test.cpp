#include "transport/UdpSocket.h"

#include "common/ManualResetEvent.h"
#include "support/LoopbackPeer.h"

#include <gtest/gtest.h>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using namespace std::chrono_literals;
using W = UdpSocket;

// Records the hooks the receive thread calls.
class RecordingSocket : public UdpSocket {
public:
    ~RecordingSocket() override { Close(); }
    std::atomic<bool> consume{false};
    std::atomic<int> received{0};
    std::atomic<int> consumed{0};
    ManualResetEvent arrived;

protected:
    void OnReceive() override {
        ++received;
        arrived.Set();
    }
    bool OnReceiveData(const uint8_t*, size_t) override {
        if (!consume) return false;
        ++consumed;
        arrived.Set();
        return true;
    }
};

// Created, connected to the peer and a first datagram sent, which starts the receive loop.
bool StartedTowards(UdpSocket& socket, const test::LoopbackPeer& peer) {
    const uint8_t byte = 0;
    return socket.CreateUdp() && socket.Connect("127.0.0.1", peer.Port()) && socket.Send(&byte, 1) == 1;
}

TEST(UdpSocket, RefusesOperationsOutOfOrderWithTheirErrorCodes) {
    W socket;
    EXPECT_EQ(socket.SocketKind(), W::kStream);
    EXPECT_FALSE(socket.Connect("127.0.0.1", 5000));
    EXPECT_EQ(socket.LastError(), W::kWsaNotSocket);

    ASSERT_TRUE(socket.CreateUdp());
    EXPECT_EQ(socket.SocketKind(), W::kDatagram);
    EXPECT_EQ(socket.SocketState(), W::kCreated);
    EXPECT_EQ(socket.ReceiveSize(), 2048u);
    EXPECT_FALSE(socket.CreateUdp());
    EXPECT_EQ(socket.LastError(), W::kWsaAccessDenied);

    const uint8_t byte = 0;
    EXPECT_EQ(socket.Send(&byte, 1), -1);
    EXPECT_EQ(socket.LastError(), W::kWsaNotConnected);

    EXPECT_FALSE(socket.Connect("127.0.0.1", 70000));
    EXPECT_EQ(socket.LastError(), W::kWsaInvalid);
    EXPECT_EQ(socket.SocketState(), W::kCreated);

    ASSERT_TRUE(socket.Connect("127.0.0.1", 65535));
    EXPECT_EQ(socket.SocketState(), W::kConnected);
    EXPECT_TRUE(socket.ReadyToSend());
    EXPECT_EQ(socket.Send(nullptr, 1), -1);
    EXPECT_EQ(socket.LastError(), W::kWsaBadAddress);
    EXPECT_EQ(socket.Send(&byte, 0), -1);
    EXPECT_EQ(socket.LastError(), W::kWsaBadAddress);
}

TEST(UdpSocket, BroadcastPeerTurnsBroadcastOnAndOthersDoNot) {
    for (const char* host : {"127.0.0.1", "255.255.255.255"}) {
        W socket;
        ASSERT_TRUE(socket.CreateUdp());
        ASSERT_TRUE(socket.Connect(host, 65535));
        int on = -1;
        socklen_t length = sizeof on;
        ASSERT_EQ(getsockopt(socket.SocketHandle(), SOL_SOCKET, SO_BROADCAST, &on, &length), 0);
        EXPECT_EQ(on != 0, std::string(host) == "255.255.255.255") << host;
    }
}

TEST(UdpSocket, ReceivesOnlyAfterTheFirstSendAndHandsBytesToTheHooks) {
    test::LoopbackPeer peer;
    RecordingSocket socket;
    ASSERT_TRUE(socket.CreateUdp());
    ASSERT_TRUE(socket.Connect("127.0.0.1", peer.Port()));
    EXPECT_EQ(socket.ReceiveLoop(), W::kNoReceiveLoop);

    const uint8_t hello[] = {0xFA, 0x11, 0x50, 0x01, 0x62, 0xFB};
    ASSERT_EQ(socket.Send(hello, sizeof hello), static_cast<int>(sizeof hello));
    EXPECT_EQ(socket.ReceiveLoop(), W::kReceiveLoopRunning);
    const auto request = peer.Receive();
    ASSERT_TRUE(request);
    EXPECT_EQ(*request, std::vector<uint8_t>(std::begin(hello), std::end(hello)));

    peer.Reply({1, 2, 3});
    ASSERT_TRUE(socket.arrived.WaitFor(5s));
    EXPECT_EQ(socket.received.load(), 1);
    ASSERT_EQ(socket.Size(), 3u);
    EXPECT_EQ(socket.Data()[2], 3);
    EXPECT_EQ(ntohs(socket.From().sin_port), peer.Port());

    // A consuming OnReceiveData keeps the bytes out of the buffer and skips OnReceive.
    socket.consume = true;
    socket.arrived.Reset();
    peer.Reply({4, 5});
    ASSERT_TRUE(socket.arrived.WaitFor(5s));
    EXPECT_EQ(socket.consumed.load(), 1);
    EXPECT_EQ(socket.received.load(), 1);
    EXPECT_EQ(socket.Size(), 3u);
}

// Holds the receive thread in its hook for the first datagram until released, and notes when the
// second one arrived as the socket says and when its hook ran.
class HeldSocket : public UdpSocket {
public:
    ~HeldSocket() override {
        release.Set();
        Close();
    }
    ManualResetEvent holding;
    ManualResetEvent release;
    ManualResetEvent secondTaken;
    SteadyTime secondArrived{};
    SteadyTime secondHookRan{};

protected:
    bool OnReceiveData(const uint8_t* bytes, size_t) override {
        if (bytes[0] == 1) {
            holding.Set();
            release.Wait();
        } else {
            secondArrived = ArrivedAt();
            secondHookRan = std::chrono::steady_clock::now();
            secondTaken.Set();
        }
        return true;
    }
};

// The link paces its next request from when the answer arrived; a receive thread that woke late
// must not move that moment on.
TEST(UdpSocket, ADatagramArrivesWhenTheKernelQueuedItNotWhenTheReceiveThreadReadIt) {
    test::LoopbackPeer peer;
    HeldSocket socket;
    ASSERT_TRUE(StartedTowards(socket, peer));
    ASSERT_TRUE(peer.Receive());
    peer.Reply({1});
    ASSERT_TRUE(socket.holding.WaitFor(5s));

    const auto beforeSending = std::chrono::steady_clock::now();
    peer.Reply({2});
    int queued = 0; // the second datagram waits in the socket while the receive thread is held
    for (int i = 0; i < 5000 && queued == 0; ++i) {
        ASSERT_EQ(ioctl(socket.SocketHandle(), SIOCINQ, &queued), 0);
        if (queued == 0) std::this_thread::sleep_for(1ms);
    }
    ASSERT_GT(queued, 0);
    const auto seenQueued = std::chrono::steady_clock::now();
    socket.release.Set();
    ASSERT_TRUE(socket.secondTaken.WaitFor(5s));

    EXPECT_GE(socket.secondArrived, beforeSending);
    EXPECT_LE(socket.secondArrived, seenQueued);
    EXPECT_GT(socket.secondHookRan, seenQueued);
}

// The kernel's stamp is on the wall clock; one that cannot be right comes out as the reader's time.
TEST(UdpSocket, AWallClockStampBecomesASteadyTimeNoLaterThanTheReaderAndNeverEarlierThanItsAge) {
    const auto wallNow = std::chrono::system_clock::now();
    const SteadyTime steadyNow = std::chrono::steady_clock::now();
    struct Case {
        std::chrono::microseconds age;
        std::chrono::microseconds expectedAge;
    };
    const Case cases[] = {
        {0us, 0us},
        {250us, 250us},
        {kLongestTrustedStampAge, kLongestTrustedStampAge},
        {kLongestTrustedStampAge + 1us, 0us}, // older than the pause: the wall clock may have been set
        {-1us, 0us},                          // from the future: the wall clock was set back
        {-std::chrono::microseconds(std::chrono::hours(1)), 0us},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SteadyTimeOfWallStamp(wallNow - c.age, wallNow, steadyNow), steadyNow - c.expectedAge)
            << c.age.count() << " us";
    }
}

TEST(UdpSocket, CloseEndsTheReceiveThreadAndAllowsANewSocket) {
    test::LoopbackPeer peer;
    RecordingSocket socket;
    ASSERT_TRUE(StartedTowards(socket, peer));
    ASSERT_EQ(socket.ReceiveLoop(), W::kReceiveLoopRunning);

    socket.Close();
    EXPECT_EQ(socket.ReceiveLoop(), W::kNoReceiveLoop); // joined, not left waiting
    EXPECT_EQ(socket.SocketState(), W::kNoSocket);
    EXPECT_EQ(socket.SocketHandle(), -1);
    EXPECT_EQ(socket.LastError(), 0);
    EXPECT_FALSE(socket.ReadyToSend());
    const uint8_t byte = 7;
    EXPECT_EQ(socket.Send(&byte, 1), -1);
    EXPECT_EQ(socket.LastError(), W::kWsaNotConnected);

    ASSERT_TRUE(StartedTowards(socket, peer));
    EXPECT_TRUE(peer.Receive());
    EXPECT_TRUE(peer.Receive());
}

TEST(UdpSocket, DestroyingASocketWithARunningReceiveLoopReturns) {
    test::LoopbackPeer peer;
    auto socket = std::make_unique<RecordingSocket>();
    ASSERT_TRUE(StartedTowards(*socket, peer));
    socket.reset(); // would hang if the receive thread were left waiting
    SUCCEED();
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
