// The serial port over a pseudo-terminal: line settings as the other end sees them, the reader's
// notification, the transmit worker's records, the time-out watcher, and stopping all of it.

#include "transport/SerialPort.h"

#include "common/HeadlessHost.h"
#include "protocol/FrameCodec.h"
#include "support/HostPump.h"
#include "support/PtyPeer.h"
#include "transport/PortList.h"

#include <gtest/gtest.h>

#include <atomic>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using namespace std::chrono_literals;
using test::Bytes;
using test::PtyPeer;
using test::PumpUntilTrue;

const Bytes kRequest{0xFA, 0x11, 0x57, 0x00, 0x00, 0x25, 0x0D, 0xFB}; // a channel level, 8 bytes

// A port on a pty mapped to COM7, and a host pumped by the test thread.
class SerialPortTest : public testing::Test {
protected:
    // If the pty could not be made, every test stops here. COM7 is mapped to the pty's slave side,
    // and a short pollPeriod keeps the port's waits short during tests.
    void SetUp() override {
        ASSERT_TRUE(peer.Ok());
        SetPortMap("COM7=" + peer.SlavePath());
        port.portNumber = 7;
        port.pollPeriod = 5ms;
        host.SetMessageHandler([this](MessageId message, uint64_t wParam, int64_t lParam) {
            return OnMessage(message, wParam, lParam);
        });
    }
    void TearDown() override {
        port.Close();
        SetPortMap("");
    }
    // Data notifications carry the port number and the number of bytes held. Time-out
    // notifications carry the port number and the request's command. The giveUpAfter-th time-out
    // sets replyReceived, as the function layer would.
    virtual int64_t OnMessage(MessageId message, uint64_t wParam, int64_t lParam) {
        if (message == Messages().serialBytesReceived) {
            ++dataNotifications;
            lastHeld = lParam;
            EXPECT_EQ(wParam, 7u);
        }
        if (message == Messages().serialTimeout) {
            ++timeouts;
            EXPECT_EQ(wParam, 7u);
            EXPECT_EQ(lParam, 0x17);
            if (timeouts == giveUpAfter) replyReceived = true; // the function layer gives up
        }
        return 0;
    }

    PtyPeer peer;
    // The port keeps pointers to these four members, which are shared with its threads. They are
    // declared before port, so they are destroyed after it.
    std::atomic<uint8_t> expected{0};
    std::atomic<bool> replyReceived{false};
    std::atomic<int> retryCount{0};
    ManualResetEvent replyEvent;
    SerialPort port{SerialPort::RequestState{&expected, &replyReceived, &retryCount, &replyEvent}};
    HeadlessHost host;
    int dataNotifications = 0;
    int64_t lastHeld = 0;
    int timeouts = 0;
    int giveUpAfter = 3;
};

TEST_F(SerialPortTest, CannotOpenAPortWithoutDevice) {
    SetPortMap("COM7=/dev/zep-no-such-device");
    EXPECT_EQ(port.Create(&host), kSerialCannotOpen);
    EXPECT_FALSE(port.IsOpen());
    // A port that is not open refuses records: Queue returns 0.
    EXPECT_EQ(port.Queue(0x17, kRequest.size(), kRequest.data(), 100), 0);
}

TEST_F(SerialPortTest, RefusesABaudRateTheLineCannotRun) {
    // 12345 is not a standard rate, so the line settings are refused and the port stays closed.
    port.baudRate = 12345;
    EXPECT_EQ(port.Create(&host), kSerialSettingsRefused);
    EXPECT_FALSE(port.IsOpen());
}

// A case: the port's line settings, the speed the peer must see, the c_cflag bits that must be set
// or clear, and the c_iflag bits that must be set.
struct LineCase {
    const char* what;
    uint32_t baud;
    uint8_t byteSize, stopBits, parity, flow;
    speed_t speed;
    tcflag_t cflagSet;   // must be set
    tcflag_t cflagClear; // must be clear
    tcflag_t iflagSet;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.what; }

class LineSettingsTest : public SerialPortTest, public testing::WithParamInterface<LineCase> {};

TEST_P(LineSettingsTest, ThePeerSeesTheLineSettings) {
    const LineCase& c = GetParam();
    port.baudRate = c.baud;
    port.byteSize = c.byteSize;
    port.stopBits = c.stopBits;
    port.parity = c.parity;
    port.flowFlags = c.flow;
    ASSERT_EQ(port.Create(&host), kSerialOpened); // modem lines a pty lacks are not an error
    const termios seen = peer.SlaveSettings();
    EXPECT_EQ(cfgetospeed(&seen), c.speed);
    EXPECT_EQ(cfgetispeed(&seen), c.speed);
    // A pseudo-terminal always runs 8 bits without parity; the rest of the setting shows.
    const tcflag_t shown = ~static_cast<tcflag_t>(CSIZE | PARENB);
    EXPECT_EQ(seen.c_cflag & c.cflagSet & shown, c.cflagSet & shown);
    EXPECT_EQ(seen.c_cflag & c.cflagClear, 0u);
    EXPECT_EQ(seen.c_iflag & c.iflagSet, c.iflagSet);
    EXPECT_EQ(seen.c_lflag & (ICANON | ECHO), 0u); // raw bytes
}

// The DTR handshake still expects CRTSCTS, while DSR flow and RTS toggle must leave it clear; only
// XonXoff expects IXON and IXOFF.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineSettingsTest,
    testing::Values(
        LineCase{"Console8N1At115200", 115200, 8, kOneStopBit, kNoParity, 0, B115200, CS8 | CLOCAL | CREAD,
                 PARENB | CSTOPB | CRTSCTS, 0},
        LineCase{"Even7At9600TwoStops", 9600, 7, kTwoStopBits, kEvenParity, 0, B9600, CS7 | PARENB | CSTOPB,
                 PARODD | CRTSCTS, 0},
        LineCase{"OddAt38400", 38400, 8, kOneStopBit, kOddParity, 0, B38400, CS8 | PARENB | PARODD, CSTOPB, 0},
        LineCase{"MarkParity", 19200, 8, kOneStopBit, kMarkParity, 0, B19200, PARENB | CMSPAR | PARODD, 0, 0},
        LineCase{"RtsCtsHandshake", 57600, 8, kOneStopBit, kNoParity, kFlowRtsHandshakeCts, B57600, CRTSCTS, 0,
                 0},
        LineCase{"DtrHandshakeStillHasCtsFlow", 57600, 8, kOneStopBit, kNoParity, kFlowDtrHandshakeCts,
                 B57600, CRTSCTS, 0, 0},
        LineCase{"DsrFlowHasNoEquivalent", 57600, 8, kOneStopBit, kNoParity, kFlowRtsHandshakeDsr, B57600, 0,
                 CRTSCTS, 0},
        LineCase{"XonXoff", 9600, 8, kOneStopBit, kNoParity, kFlowXonXoff, B9600, 0, CRTSCTS, IXON | IXOFF},
        LineCase{"RtsToggleOnAPty", 9600, 8, kOneStopBit, kNoParity, kFlowRtsToggle, B9600, CS8, CRTSCTS, 0}));

TEST(WriteTimeout, MillisecondsPerByteFollowTheRate) {
    // At these three rates the expected milliseconds per byte are 0, 1 and 2.
    EXPECT_EQ(WriteTimeoutMultiplierMs(115200), 0u);
    EXPECT_EQ(WriteTimeoutMultiplierMs(19200), 1u);
    EXPECT_EQ(WriteTimeoutMultiplierMs(9600), 2u);
}

TEST_F(SerialPortTest, ReaderHandsReceivedBytesToTheWindow) {
    ASSERT_EQ(port.Create(&host), kSerialOpened);
    peer.Write({0xFA, 0x11, 0x80, 0x00, 0x11, 0xFB});
    // The six bytes the peer sends must all be buffered, and at least one data notification must
    // reach the host.
    EXPECT_TRUE(PumpUntilTrue(host, [&] { return port.rxBuffer.Size() == 6 && dataNotifications > 0; }, 2s));
    // The notification's lParam equals the number of bytes held in rxBuffer.
    EXPECT_EQ(lastHeld, static_cast<int64_t>(port.rxBuffer.Size()));
    EXPECT_EQ(port.rxBuffer.Data()[2], 0x80);
}

TEST_F(SerialPortTest, RecordWithoutTimeoutIsSentOnce) {
    ASSERT_EQ(port.Create(&host), kSerialOpened);
    ASSERT_EQ(port.Queue(0x17, kRequest.size(), kRequest.data(), 0), 1);
    EXPECT_TRUE(PumpUntilTrue(host, [&] { return port.txQueue.Size() == 0; }, 2s));
    // The extra pumping gives any resend time to show; with a timeout of 0 there must be none and
    // no time-out either.
    host.PumpFor(150ms);
    EXPECT_EQ(peer.CountOf(kRequest), 1u);
    EXPECT_EQ(timeouts, 0);
}

TEST_F(SerialPortTest, UnansweredRecordIsSentAgainUntilGivenUp) {
    ASSERT_EQ(port.Create(&host), kSerialOpened);
    // With a 30 ms timeout and no reply, each time-out resends the record until the third time-out
    // sets replyReceived in OnMessage; that gives three sends and three time-outs.
    ASSERT_EQ(port.Queue(0x17, kRequest.size(), kRequest.data(), 30), 1);
    EXPECT_TRUE(PumpUntilTrue(host, [&] { return port.txQueue.Size() == 0; }, 5s));
    EXPECT_EQ(timeouts, 3);
    EXPECT_TRUE(peer.WaitFor([](const auto& requests) { return requests.size() >= 3; }, 1s));
    // Pumping a little longer confirms that no fourth send follows the give-up.
    host.PumpFor(100ms);
    EXPECT_EQ(peer.CountOf(kRequest), 3u);
}

TEST_F(SerialPortTest, ReplyReleasesTheRecordAtOnce) {
    ASSERT_EQ(port.Create(&host), kSerialOpened);
    // The reply path: as soon as the peer has the request, the request is completed.
    std::jthread replier([&](std::stop_token stop) {
        while (!stop.stop_requested() && peer.CountOf(kRequest) == 0) std::this_thread::sleep_for(1ms);
        expected = 0;
        replyReceived = true;
        replyEvent.Set();
    });
    // With a one-minute timeout, only the reply thread can empty the queue in time.
    ASSERT_EQ(port.Queue(0x17, kRequest.size(), kRequest.data(), 60000), 1);
    EXPECT_TRUE(PumpUntilTrue(host, [&] { return port.txQueue.Size() == 0; }, 5s));
    EXPECT_EQ(timeouts, 0);
    EXPECT_EQ(peer.CountOf(kRequest), 1u);
}

TEST_F(SerialPortTest, RecordWithItsOwnSettingsIsSentAtThemAndTheLineComesBack) {
    ASSERT_EQ(port.Create(&host), kSerialOpened);
    TransmitRecordHeader settings{};
    settings.baudRate = 9600;
    settings.byteSize = 8;
    settings.length = static_cast<uint32_t>(kRequest.size());
    // The record carries its own rate, 9600, and length; the port's line runs at 115200 and must
    // return to it after the send.
    ASSERT_EQ(port.QueueWithSettings(settings, kRequest.data()), 1);
    EXPECT_TRUE(PumpUntilTrue(host, [&] { return port.txQueue.Size() == 0; }, 2s));
    const auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].speed, B9600);
    const termios after = peer.SlaveSettings();
    EXPECT_EQ(cfgetospeed(&after), B115200);
}

// A block write of n bytes of `fill` to address 0x1000, checksum and all.
Bytes LongWriteFrame(size_t n, uint8_t fill) {
    // n payload bytes plus 11 bytes of header and framing: 3000 bytes give a 3011-byte frame.
    Bytes frame(11 + n, fill);
    frame[2] = 0x0B;
    frame[3] = 0x00;
    frame[4] = 0x10;
    frame[5] = frame[6] = 0;
    // The length is stored low byte first: n = 3000 gives 0xB8 then 0x0B.
    frame[7] = static_cast<uint8_t>(n);
    frame[8] = static_cast<uint8_t>(n >> 8);
    // BuildFrame completes the frame in place for address 0x11, checksum included.
    BuildFrame(0x11, 0, frame.data(), frame.size());
    return frame;
}

TEST_F(SerialPortTest, FramesFromTheWorkerAndTheWindowNeverInterleave) {
    ASSERT_EQ(port.Create(&host), kSerialOpened);
    const Bytes queued = LongWriteFrame(3000, 0x5A);
    const Bytes direct = LongWriteFrame(3000, 0xA5);
    constexpr size_t kEach = 8;
    // Eight large records keep the transmit worker busy while the test thread writes directly.
    for (size_t i = 0; i < kEach; ++i) ASSERT_EQ(port.Queue(11, queued.size(), queued.data(), 0), 1);
    // Window-thread writes for as long as the worker is sending: the line is never free of either.
    size_t written = 0;
    while (port.txQueue.Size() > 0) {
        ASSERT_EQ(port.Write(direct.data(), direct.size()), direct.size());
        ++written;
    }
    // Both counts match only if each frame reached the peer whole, which would not happen if bytes
    // from the two writers were mixed.
    EXPECT_TRUE(peer.WaitFor([&](const auto& r) { return r.size() >= kEach + written; }, 10s));
    EXPECT_EQ(peer.CountOf(queued), kEach);
    EXPECT_EQ(peer.CountOf(direct), written);
}

TEST_F(SerialPortTest, CloseEndsWorkersWaitingForAHostThatDoesNotPump) {
    // With 0 the time-out count never matches, since it is already 1 after the first time-out, so
    // replyReceived is never set and the record is never released by a reply.
    giveUpAfter = 0;
    ASSERT_EQ(port.Create(&host), kSerialOpened);
    ASSERT_EQ(port.Queue(0x17, kRequest.size(), kRequest.data(), 10), 1);
    peer.Write({0xFA, 0x11, 0x80, 0x00, 0x11, 0xFB});
    // The watcher and the reader are now stuck sending to a host nobody pumps.
    ASSERT_TRUE(peer.WaitFor([](const auto& requests) { return !requests.empty(); }, 2s));
    // Gives the 10 ms record time to time out while nobody pumps the host.
    std::this_thread::sleep_for(50ms);
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    // Close empties both the transmit queue and the receive buffer.
    EXPECT_EQ(port.txQueue.Size(), 0u);
    EXPECT_EQ(port.rxBuffer.Size(), 0u);
}

TEST_F(SerialPortTest, PortCanBeCreatedAgainAfterClose) {
    // Each pass opens the same port again at another rate after Close.
    for (const uint32_t baud : {115200u, 57600u, 38400u}) {
        port.baudRate = baud;
        ASSERT_EQ(port.Create(&host), kSerialOpened) << baud;
        port.Close();
    }
}

// When the transmit worker calls the idle callback (it waits for that moment, or for a record).
class IdlePort : public SerialPort {
public:
    using SerialPort::IdleCallbackDue;
};

// With a 3000 ms interval, the due time must lie between the time just before the write plus 3000
// ms and the time just after it plus 3000 ms.
TEST(SerialPortIdle, CallbackIsDueAnIntervalAfterTheLastWriteAndAnyWriteMovesIt) {
    using Clock = std::chrono::steady_clock;
    IdlePort port;
    port.idleInterval = 3000ms;
    EXPECT_FALSE(port.IdleCallbackDue()) << "no callback: the worker waits for records only";
    port.idleCallback = [] {};
    const uint8_t byte = 0;
    const auto before = Clock::now();
    // The time of the last write is taken even though nothing goes out, so the due time moves.
    port.Write(&byte, 1); // not open: nothing written, but the link was not idle
    const auto after = Clock::now();
    const auto due = port.IdleCallbackDue();
    ASSERT_TRUE(due);
    EXPECT_GE(*due, before + 3000ms);
    EXPECT_LE(*due, after + 3000ms);
    port.idleInterval = 0ms;
    EXPECT_FALSE(port.IdleCallbackDue()) << "an interval of 0 turns it off";
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
