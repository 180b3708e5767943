// The serial console link over pseudo-terminals: the port and baud search with its shared baud
// index, the host's handling of the port's messages, the retry timer, and the keep-alive.

#include "transport/SerialConsoleLink.h"

#include "common/DebugLog.h"
#include "common/HeadlessHost.h"
#include "protocol/CommandCatalogue.h"
#include "protocol/ConsoleFunctions.h"
#include "support/HostPump.h"
#include "support/PtyPeer.h"
#include "support/RecordingLink.h"
#include "transport/PortList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using namespace std::chrono_literals;
using test::Bytes;
using test::PtyPeer;
using test::PumpUntilTrue;
using testing::ElementsAre;

// Exact frames compared byte for byte with what the peer receives: the search sends kHello at each
// port and rate, and kKeepAlive goes out when the line is idle.
const Bytes kHello{0xFA, 0x11, 0x50, 0x01, 0x62, 0xFB};
const Bytes kKeepAlive{0xFA, 0x11, 0x40, 0x00, 0x51, 0xFB};

// Answers the hello only while the line runs at `speed` (B0: at any speed).
PtyPeer::Script AnswerHelloAt(speed_t speed) {
    // The peer calls the script with each request and the speed the line runs at; an empty reply
    // leaves the request unanswered.
    return [speed](const Bytes& request, speed_t lineSpeed) {
        if (request == kHello && (speed == B0 || lineSpeed == speed)) return test::HelloAnswer();
        return Bytes{};
    };
}

class SerialConsoleLinkTest : public testing::Test {
protected:
    void SetUp() override {
        // The source reports success with no entries, so every port a test sees comes from its own
        // map.
        SetPortSource([](std::vector<SerialPortEntry>&) { return 0; }); // only the mapped ptys
        // The baud index is shared search state that outlives any one link, so each test starts it
        // at index 0, which is 115200.
        SerialConsoleLink::SharedSearchState().baudIndex = 0;
        SetDebugLogEnabled(true);
        // Each "SerialPort::Create(" log line is cut down to the text up to the next ')'. For
        // example, "SerialPort::Create(7/115200)" becomes "7/115200". The list is guarded by
        // logLock, the same lock Attempts and ClearAttempts take.
        SetDebugLogSink([this](std::string_view text) {
            const std::string_view marker = "SerialPort::Create(";
            const size_t at = text.find(marker);
            if (at == std::string_view::npos) return;
            const size_t end = text.find(')', at);
            std::lock_guard guard(logLock);
            attempts.emplace_back(text.substr(at + marker.size(), end - at - marker.size()));
        });
        // A no-op sleeper keeps the function layer from actually waiting during tests.
        function.SetSleeper([](std::chrono::milliseconds) {});
        // Two-way wiring: the function layer sends through comm, comm reports events back to it,
        // and comm posts its notifications to the headless host.
        function.SetSerialLink(&comm);
        comm.events = &function;
        comm.notifyTarget = &host;
        // A 100 ms reply timeout and a 20 ms retry interval let silent ports be given up within
        // the test's time limits.
        comm.OverrideReplyTimeout(100ms);
        comm.retryInterval = 20ms;
        // Each start of the retry timer is counted, then handed to the host's timer; the timer
        // handler sends the search timer's id back to OnSearchRetryTimer.
        comm.SetRetryTimer(
            [this](int id, std::chrono::milliseconds interval) {
                ++timerStarts;
                host.SetTimer(id, interval);
            },
            [this](int id) { host.KillTimer(id); });
        host.SetTimerHandler([this](int id) {
            if (id == SerialConsoleLink::kSearchRetryTimerId) comm.OnSearchRetryTimer();
        });
        // comm gets every message first; only console replies and console time-outs that it does
        // not consume are recorded for the checks.
        host.SetMessageHandler([this](MessageId message, uint64_t wParam, int64_t lParam) -> int64_t {
            if (comm.HandleHostMessage(message, wParam, lParam)) return 0;
            if (message == Messages().consoleReply || message == Messages().consoleTimeout)
                notifications.push_back({message, wParam, lParam, false});
            return 0;
        });
    }
    void TearDown() override {
        comm.StopSearch();
        comm.CloseLink();
        SetDebugLogSink({});
        SetDebugLogEnabled(false);
        SetPortSource({});
        SetPortMap("");
    }

    void MapPorts(const std::string& map) { SetPortMap(map); }
    std::vector<std::string> Attempts() {
        std::lock_guard guard(logLock);
        return attempts;
    }
    void ClearAttempts() {
        std::lock_guard guard(logLock);
        attempts.clear();
    }
    bool Notified(MessageId message, uint64_t wParam, int64_t lParam) const {
        for (const auto& n : notifications)
            if (n.message == message && n.wParam == wParam && n.lParam == lParam) return true;
        return false;
    }
    // A hello counts as answered when consoleReply arrives with kMsgHello and 1; no console is
    // reported through consoleTimeout with 0 and kMsgHello.
    bool HelloAnswered() const { return Notified(Messages().consoleReply, kMsgHello, 1); }
    bool NoConsoleReported() const { return Notified(Messages().consoleTimeout, 0, kMsgHello); }

    HeadlessHost host;
    ConsoleFunctions function;
    SerialConsoleLink comm;
    std::vector<test::Notification> notifications;
    std::mutex logLock;
    std::vector<std::string> attempts;
    int timerStarts = 0;
};

// The attempts show the rate order 115200, 57600, 38400, 19200, 9600. The peer answers only at
// 38400, so the third try succeeds, index 2 is kept, and the next search of COM7 begins and ends
// at 38400.
TEST_F(SerialConsoleLinkTest, FindsTheConsoleAtTheRateItAnswersAndTheNextSearchStartsThere) {
    PtyPeer peer(AnswerHelloAt(B38400));
    MapPorts("COM7=" + peer.SlavePath());
    ASSERT_EQ(comm.Search(7, true), 1);
    ASSERT_TRUE(PumpUntilTrue(host, [&] { return HelloAnswered(); }, 5s));
    EXPECT_THAT(Attempts(), ElementsAre("7/115200", "7/57600", "7/38400"));
    EXPECT_FALSE(comm.IsSearching());
    EXPECT_EQ(comm.OpenPortNumber(), 7);
    EXPECT_EQ(SerialConsoleLink::SharedSearchState().baudIndex, 2u);

    // Disconnect detaches the link from the function layer, so it is attached again before the
    // second search.
    function.Disconnect();
    function.SetSerialLink(&comm);
    notifications.clear();
    ClearAttempts();
    ASSERT_EQ(comm.Search(7, true), 1);
    ASSERT_TRUE(PumpUntilTrue(host, [&] { return HelloAnswered(); }, 5s));
    EXPECT_THAT(Attempts(), ElementsAre("7/38400"));
}

// A case: the baud index the search starts from, whether the mapped device exists, and the exact
// "port/rate" attempts expected.
struct GiveUpCase {
    const char* what;
    size_t startBaudIndex;
    bool deviceExists;
    std::vector<std::string> attempts;
};
void PrintTo(const GiveUpCase& c, std::ostream* os) { *os << c.what; }

class FixedPortGiveUpTest : public SerialConsoleLinkTest, public testing::WithParamInterface<GiveUpCase> {};

// A search of one fixed port tries its rates from the start index down to 9600, then reports no
// console and resets the shared index to 0.
TEST_P(FixedPortGiveUpTest, TriesTheRemainingRatesThenReportsNoConsole) {
    const GiveUpCase& c = GetParam();
    PtyPeer silent;
    // A path with no device makes every Create fail, so each attempt waits for the retry timer
    // instead of a reply time-out.
    MapPorts(c.deviceExists ? "COM5=" + silent.SlavePath() : "COM5=/dev/zep-no-such-device");
    SerialConsoleLink::SharedSearchState().baudIndex = c.startBaudIndex;
    ASSERT_EQ(comm.Search(5, true), 1);
    ASSERT_TRUE(PumpUntilTrue(host, [&] { return NoConsoleReported(); }, 10s));
    EXPECT_EQ(Attempts(), c.attempts);
    EXPECT_EQ(SerialConsoleLink::SharedSearchState().baudIndex, 0u);
    if (c.deviceExists) {
        // Each attempt that opened the pty sent exactly one hello, and the last one went out at
        // B9600.
        EXPECT_TRUE(silent.WaitFor([&](const auto& r) { return r.size() >= c.attempts.size(); }, 1s));
        EXPECT_EQ(silent.CountOf(kHello), c.attempts.size());
        EXPECT_EQ(silent.Requests().back().speed, B9600);
    } else {
        // Each failed open starts the retry timer once, so five attempts mean five starts.
        EXPECT_EQ(timerStarts, static_cast<int>(c.attempts.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FixedPortGiveUpTest,
    testing::Values(GiveUpCase{"From115200", 0, true, {"5/115200", "5/57600", "5/38400", "5/19200", "5/9600"}},
                    GiveUpCase{"From38400", 2, true, {"5/38400", "5/19200", "5/9600"}},
                    GiveUpCase{"PortThatCannotOpen", 0, false,
                               {"5/115200", "5/57600", "5/38400", "5/19200", "5/9600"}}));

// The map lists COM7 first, but ports are tried in number order: both ports at one rate, then both
// at the next. A search of all ports is still running after seven silent attempts and has reported
// nothing.
TEST_F(SerialConsoleLinkTest, SearchOfAllPortsTriesEveryPortAtOneRateThenTheNext) {
    PtyPeer first, second;
    MapPorts("COM7=" + second.SlavePath() + ";COM3=" + first.SlavePath());
    ASSERT_EQ(comm.Search(SerialConsoleLink::kSearchAllPorts, true), 1);
    ASSERT_TRUE(PumpUntilTrue(host, [&] { return Attempts().size() >= 7; }, 10s));
    const std::vector<std::string> seen = Attempts();
    EXPECT_THAT(std::vector<std::string>(seen.begin(), seen.begin() + 7),
                ElementsAre("3/115200", "7/115200", "3/57600", "7/57600", "3/38400", "7/38400", "3/19200"));
    EXPECT_TRUE(comm.IsSearching());
    EXPECT_FALSE(NoConsoleReported());
}

// From index 4 (9600), a search of all ports wraps around to index 0 (115200) instead of giving
// up.
TEST_F(SerialConsoleLinkTest, SearchOfAllPortsCyclesPastTheLastRate) {
    PtyPeer only;
    MapPorts("COM4=" + only.SlavePath());
    SerialConsoleLink::SharedSearchState().baudIndex = 4;
    ASSERT_EQ(comm.Search(SerialConsoleLink::kSearchAllPorts, true), 1);
    ASSERT_TRUE(PumpUntilTrue(host, [&] { return Attempts().size() >= 3; }, 5s));
    const std::vector<std::string> seen = Attempts();
    EXPECT_THAT(std::vector<std::string>(seen.begin(), seen.begin() + 3),
                ElementsAre("4/9600", "4/115200", "4/57600"));
    EXPECT_FALSE(NoConsoleReported());
}

// With no ports at all nothing is opened; the retry timer keeps restarting and the search keeps
// running.
TEST_F(SerialConsoleLinkTest, WithoutAnyPortTheRetryTimerKeepsLooking) {
    ASSERT_EQ(comm.Search(SerialConsoleLink::kSearchAllPorts, true), 1);
    ASSERT_TRUE(PumpUntilTrue(host, [&] { return timerStarts >= 3; }, 5s));
    EXPECT_TRUE(Attempts().empty());
    EXPECT_TRUE(comm.IsSearching());
}

TEST_F(SerialConsoleLinkTest, TimeOutForAnotherPortIsIgnored) {
    PtyPeer silent;
    MapPorts("COM7=" + silent.SlavePath());
    // A one-minute reply timeout means only the messages this test injects can move the search on.
    comm.OverrideReplyTimeout(60000ms);
    ASSERT_EQ(comm.Search(7, true), 1);
    const RegisteredMessages& messages = Messages();
    // Messages naming port 9 are not consumed while COM7 is open, and they neither close it nor
    // start another attempt.
    EXPECT_FALSE(comm.HandleHostMessage(messages.serialTimeout, 9, kMsgHello));
    EXPECT_FALSE(comm.HandleHostMessage(messages.serialBytesReceived, 9, 6));
    EXPECT_EQ(comm.OpenPortNumber(), 7);
    EXPECT_THAT(Attempts(), ElementsAre("7/115200"));

    // The same time-out for this port moves the search on.
    EXPECT_TRUE(comm.HandleHostMessage(messages.serialTimeout, 7, kMsgHello));
    // The matching time-out is handled at once: the next rate is tried before HandleHostMessage
    // returns.
    EXPECT_THAT(Attempts(), ElementsAre("7/115200", "7/57600"));
    EXPECT_EQ(comm.OpenPortNumber(), 7);
}

TEST_F(SerialConsoleLinkTest, OtherTimeOutsGoToTheFunctionLayer) {
    PtyPeer silent;
    MapPorts("COM7=" + silent.SlavePath());
    comm.OverrideReplyTimeout(60000ms);
    ASSERT_EQ(comm.Search(7, true), 1);
    // The writer clears the reply flag as the hello leaves: let it leave before the time-outs come.
    ASSERT_TRUE(PumpUntilTrue(host, [&] { return silent.CountOf(kHello) >= 1; }, 5s));
    // Three unanswered tries of an ordinary request give it up.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(comm.HandleHostMessage(Messages().serialTimeout, 7, 0x17));
    EXPECT_TRUE(Notified(Messages().consoleTimeout, 0, 0));
    // Giving up sets replyReceived, which ends the wait for that request.
    EXPECT_TRUE(comm.replyReceived);
}

TEST_F(SerialConsoleLinkTest, KeepAliveGoesOutWhenTheLineIsIdle) {
    // Default keep-alive idle time and poll period; the test then shortens the idle time so
    // keep-alives come within the time limit.
    EXPECT_EQ(comm.idleInterval, 3000ms);
    EXPECT_EQ(comm.pollPeriod, 10ms);
    PtyPeer peer([](const Bytes& request, speed_t) {
        return request == kKeepAlive ? test::ReplyFrame(0x11, 0x80, {0x00}) : Bytes{};
    });
    MapPorts("COM7=" + peer.SlavePath());
    comm.idleInterval = 100ms;
    // Setting portNumber and calling Create opens COM7 directly, without any search.
    comm.portNumber = 7;
    ASSERT_EQ(comm.Create(&host), kSerialOpened);
    ASSERT_TRUE(PumpUntilTrue(host, [&] { return peer.CountOf(kKeepAlive) >= 2; }, 5s));
    // Each answered keep-alive leaves the queue: nothing waits, nothing was reported.
    EXPECT_TRUE(PumpUntilTrue(host, [&] { return comm.txQueue.Size() == 0; }, 1s));
    // Each answered keep-alive leads to a console reply notification, and every notification
    // recorded is of that kind.
    EXPECT_TRUE(notifications.size() >= 2u);
    for (const auto& n : notifications) EXPECT_EQ(n.message, Messages().consoleReply);
}

TEST_F(SerialConsoleLinkTest, UnansweredKeepAliveIsSentAgainWithoutNotification) {
    PtyPeer silent;
    MapPorts("COM7=" + silent.SlavePath());
    comm.idleInterval = 50ms;
    comm.portNumber = 7;
    ASSERT_EQ(comm.Create(&host), kSerialOpened);
    ASSERT_TRUE(PumpUntilTrue(host, [&] { return silent.CountOf(kKeepAlive) >= 2; }, 5s));
    // An unanswered keep-alive is sent again and produces no console time-out.
    EXPECT_TRUE(notifications.empty());
}

TEST_F(SerialConsoleLinkTest, ImmediateTransmitWritesAtOnceAndLogsAllButSystemCommands) {
    PtyPeer peer;
    MapPorts("COM7=" + peer.SlavePath());
    std::vector<std::string> lines;
    // This sink replaces the fixture's one, so every log line is captured here and no attempts are
    // recorded.
    SetDebugLogSink([&lines](std::string_view text) { lines.emplace_back(text); });
    comm.portNumber = 7;
    ASSERT_EQ(comm.Create(&host), kSerialOpened);
    const Bytes level{0xFA, 0x11, 0x57, 0x00, 0x00, 0x25, 0x0D, 0xFB};
    // TxD returns 1 once the frame has been written; with a timeout of 0 no reply is awaited.
    EXPECT_EQ(comm.TxD(0x17, level.size(), level.data(), 0), 1);
    EXPECT_EQ(comm.TxD(0, kKeepAlive.size(), kKeepAlive.data(), 0), 1);
    EXPECT_TRUE(peer.WaitFor([](const auto& r) { return r.size() == 2; }, 2s));
    // Only the 0x17 frame is logged; the keep-alive sent with command 0 leaves no line. The logged
    // line shows the command, the length padded to three digits, and the bytes in hexadecimal.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("SerialConsoleLink::TxD [0x17][008] >> FA 11 57 00 00 25 0D FB\n"),
              std::string::npos);
    comm.Close();
    // Once the port is closed, TxD writes nothing and returns 0.
    EXPECT_EQ(comm.TxD(0x17, level.size(), level.data(), 0), 0);
}

TEST_F(SerialConsoleLinkTest, CloseLinkForgetsTheConsole) {
    PtyPeer peer;
    MapPorts("COM7=" + peer.SlavePath());
    comm.portNumber = 7;
    ASSERT_EQ(comm.Create(&host), kSerialOpened);
    comm.linkInfo.address = 0x11;
    comm.image[100] = 7;
    // CloseLink clears the console's address and its image as well as closing the port.
    comm.CloseLink();
    EXPECT_EQ(comm.linkInfo.address, 0);
    EXPECT_EQ(comm.image[100], 0);
    EXPECT_FALSE(comm.IsOpen());
    EXPECT_EQ(comm.OpenPortNumber(), 0);
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
