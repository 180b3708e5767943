#include "transport/UdpSocket.h"

#include "common/ManualResetEvent.h"
#include "support/LoopbackPeer.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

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

TEST(UdpSocket, CloseEndsTheReceiveThreadAndAllowsANewSocket) {
    test::LoopbackPeer peer;
    RecordingSocket socket;
    ASSERT_TRUE(socket.CreateUdp());
    ASSERT_TRUE(socket.Connect("127.0.0.1", peer.Port()));
    const uint8_t byte = 7;
    ASSERT_EQ(socket.Send(&byte, 1), 1);
    ASSERT_EQ(socket.ReceiveLoop(), W::kReceiveLoopRunning);

    socket.Close();
    EXPECT_EQ(socket.ReceiveLoop(), W::kNoReceiveLoop); // joined, not left waiting
    EXPECT_EQ(socket.SocketState(), W::kNoSocket);
    EXPECT_EQ(socket.SocketHandle(), -1);
    EXPECT_EQ(socket.LastError(), 0);
    EXPECT_FALSE(socket.ReadyToSend());
    EXPECT_EQ(socket.Send(&byte, 1), -1);
    EXPECT_EQ(socket.LastError(), W::kWsaNotConnected);

    ASSERT_TRUE(socket.CreateUdp());
    ASSERT_TRUE(socket.Connect("127.0.0.1", peer.Port()));
    ASSERT_EQ(socket.Send(&byte, 1), 1);
    EXPECT_TRUE(peer.Receive());
    EXPECT_TRUE(peer.Receive());
}

TEST(UdpSocket, DestroyingASocketWithARunningReceiveLoopReturns) {
    test::LoopbackPeer peer;
    auto socket = std::make_unique<RecordingSocket>();
    ASSERT_TRUE(socket->CreateUdp());
    ASSERT_TRUE(socket->Connect("127.0.0.1", peer.Port()));
    const uint8_t byte = 7;
    ASSERT_EQ(socket->Send(&byte, 1), 1);
    socket.reset(); // would hang if the receive thread were left waiting
    SUCCEED();
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
