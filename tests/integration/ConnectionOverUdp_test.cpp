// The utility's connection sequence over the UDP link against the simulated console, with each of
// the console's fault modes.

#include "support/SimulatedConsoleFixture.h"

#include "protocol/CommandCatalogue.h"
#include "protocol/ConfigTransfer.h"
#include "protocol/FrameCodec.h"
#include "protocol/SettingsMap.h"
#include "support/ConsoleLogReading.h"
#include "support/LoopbackPeer.h"

#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

class ConnectionOverUdp : public SimulatedConsoleTest {};

TEST_F(ConnectionOverUdp, ConnectsIdentifiesAndReadsEverySettingInOrder) {
    config.identity.unitName = "ROOM-101";
    config.identity.firmware = {2, 1, 0, 7};
    config.identity.modelByte = 0x84;
    config.identity.statusByte = 0x5A;
    StartConsole();
    FillConsoleMemory();
    ConnectUntilReady();

    // On the wire: hello, identify, the 64 block reads in table order, clock, device record, identify.
    std::vector<std::string> requests;
    for (const std::string& line : Log())
        if (line.rfind("rx", 0) == 0) requests.push_back(line.substr(5, 8));
    ASSERT_GE(requests.size(), 69u);
    EXPECT_EQ(requests[0], "FA 11 50");
    EXPECT_EQ(requests[1], "FA 11 45");
    for (int i = 0; i < kReadAllEntries; ++i) EXPECT_EQ(requests[2 + i], "FA 11 0A") << i;
    EXPECT_EQ(requests[66], "FA 11 4C");
    EXPECT_EQ(requests[67], "FA 11 42");
    EXPECT_EQ(requests[68], "FA 11 45");

    ExpectImageMatchesConsole();
    const LinkInformation& info = link.linkInfo;
    EXPECT_EQ(info.address, 0x11);
    EXPECT_EQ(int{info.readAllComplete}, 1); // a copy: the field is packed
    EXPECT_EQ(std::u16string(info.name1), u"ROOM-101");
    EXPECT_EQ(VersionNumber(info.version1), 0x02010007u);
    EXPECT_EQ(info.status, 0x5A);
    EXPECT_EQ(link.image[kImgModelByte], 0x84);
    EXPECT_EQ(function.ModelCode(), 36);
    EXPECT_NE(function.GetDeviceClock().month, 0);

    // Progress climbs in steps of 1/64 to 100 %.
    ASSERT_FALSE(observer.progress.empty());
    EXPECT_TRUE(std::is_sorted(observer.progress.begin(), observer.progress.end()));
    EXPECT_EQ(observer.progress.back(), 100);
    EXPECT_EQ(observer.events.front(), "answered");

    // The console is given its 10 ms after every answer before the next request, however quickly
    // the answer reached the link's worker.
    std::lock_guard guard(logLock);
    EXPECT_GE(ShortestPauseBeforeRequests(log, logTimes), 10ms);
}

TEST_F(ConnectionOverUdp, SecondUnitIsIdentifiedAfterTheFirst) {
    config.identity.secondUnit = true;
    config.identity.secondUnitName = "LIFT";
    config.identity.secondFirmware = {1, 2, 3, 4};
    StartConsole();
    ConnectUntilReady();
    ASSERT_TRUE(Until([&] { return link.linkInfo.name2[0] != 0; }, 5s));
    EXPECT_EQ(std::u16string(link.linkInfo.name2), u"LIFT");
    EXPECT_EQ(VersionNumber(link.linkInfo.version2), 0x01020304u);
}

TEST_F(ConnectionOverUdp, DroppedRequestsAreSentAgainAndTheReadAllCompletes) {
    config.faults.dropEveryNth = 4;
    StartConsole();
    FillConsoleMemory();
    link.OverrideReplyTimeout(50ms);
    ConnectUntilReady();
    EXPECT_GE(CountLogged("drop", "FA 11 0A"), 10);
    ExpectImageMatchesConsole();
    EXPECT_FALSE(observer.Saw("given up"));
}

TEST_F(ConnectionOverUdp, NoiseInFrontOfEveryReplyIsSkipped) {
    config.faults.garbageBytes = 9;
    StartConsole();
    FillConsoleMemory();
    ConnectUntilReady();
    ExpectImageMatchesConsole();
}

TEST_F(ConnectionOverUdp, LateRepliesWithinTheTimeOutStillComplete) {
    config.faults.replyDelay = 15ms;
    StartConsole();
    FillConsoleMemory();
    ConnectUntilReady();
    ExpectImageMatchesConsole();
}

TEST_F(ConnectionOverUdp, AnUnansweredHelloGoesOutThreeTimesThenNobodyIsThere) {
    config.faults.dropEveryNth = 1; // nothing is ever answered
    StartConsole();
    link.OverrideReplyTimeout(50ms);
    ConnectAndSayHello();
    ASSERT_TRUE(PumpUntilEvent("not found", 5s));
    const auto timeouts = std::count_if(notifications.begin(), notifications.end(), [](const HostMessage& n) {
        return n.message == Messages().consoleTimeout;
    });
    EXPECT_EQ(timeouts, 1);
    const HostMessage& last = notifications.back();
    EXPECT_EQ(last.message, Messages().consoleTimeout);
    EXPECT_EQ(last.lParam, kMsgHello);
    EXPECT_EQ(CountLogged("drop", "FA 11 50 01"), kHelloTries);
}

TEST_F(ConnectionOverUdp, AConsoleThatHearsOnlyTheSecondHelloConnectsNormally) {
    StartConsole();
    FillConsoleMemory();
    const uint16_t port = server->Port();
    server->Stop(); // the first hello is lost on the way
    ConnectAndSayHello();
    ASSERT_TRUE(Until([&] { return link.ReceiveLoop() != UdpSocket::kNoReceiveLoop; }, 5s)) << "sent";
    std::string error;
    ASSERT_TRUE(server->Start(port, error)) << error;
    ASSERT_TRUE(PumpUntilEvent("ready"));
    EXPECT_FALSE(observer.Saw("not found"));
    EXPECT_EQ(CountLogged("rx  ", "FA 11 50 01"), 1);
    ExpectImageMatchesConsole();
}

TEST_F(ConnectionOverUdp, AConsoleFallingSilentMidReadIsReportedAfterFiveMissesOfTheSameBlock) {
    config.faults.silentAfter = 2 + 18; // hello, identify and 18 blocks are answered
    StartConsole();
    link.OverrideReplyTimeout(50ms);
    ConnectAndSayHello();
    ASSERT_TRUE(PumpUntilEvent("stopped answering", 10s));
    const HostMessage& last = notifications.back();
    EXPECT_EQ(last.message, Messages().consoleTimeout);
    EXPECT_EQ(last.lParam, kMsgReadBlock);
    // Entry 18 (0x1300) was asked for five times, and nothing after it.
    EXPECT_EQ(CountLogged("drop", "FA 11 0A 00 13"), kBlockReadTries);
    host.PumpFor(200ms);
    EXPECT_EQ(CountLogged("drop", "FA 11 0A"), kBlockReadTries);
    EXPECT_FALSE(observer.Saw("ready"));
}

// Another program on this machine answers in the console's name while the utility reads it: block
// replies full of zeros, for every block of the read-all, many times a second.
class ForgedReplies {
public:
    explicit ForgedReplies(uint16_t utilityPort)
        : thread_([this, utilityPort](std::stop_token stop) { Send(utilityPort, stop); }) {}

private:
    void Send(uint16_t utilityPort, const std::stop_token& stop) {
        LoopbackPeer forger;
        while (!stop.stop_requested()) {
            for (const ReadAllEntry& entry : kReadAllTable) {
                std::vector<uint8_t> reply{0, 0x11, 0x8A};
                for (int i = 0; i < 4; ++i) reply.push_back(static_cast<uint8_t>(entry.address >> (8 * i)));
                reply.push_back(static_cast<uint8_t>(entry.length));
                reply.push_back(static_cast<uint8_t>(entry.length >> 8));
                reply.resize(reply.size() + entry.length + 2, 0);
                BuildFrame(kUnitFirst, 0, reply.data(), reply.size());
                forger.SendTo(utilityPort, reply);
            }
            SleepUnlessStopped(20ms, stop);
        }
    }
    std::jthread thread_;
};

TEST_F(ConnectionOverUdp, ForgedRepliesFromAnotherSocketNeverReachTheImageOrTheExport) {
    StartConsole();
    FillConsoleMemory();
    ConnectAndSayHello();
    ASSERT_TRUE(Until([&] { return link.ReceiveLoop() != UdpSocket::kNoReceiveLoop; }, 5s));
    sockaddr_in local{};
    socklen_t length = sizeof local;
    ASSERT_EQ(getsockname(link.SocketHandle(), reinterpret_cast<sockaddr*>(&local), &length), 0);
    {
        ForgedReplies forger(ntohs(local.sin_port));
        ASSERT_TRUE(PumpUntilEvent("ready"));
    }
    EXPECT_GT(link.DroppedDatagrams(), 0u);
    ExpectImageMatchesConsole();
    // At its usual speed: every request answered at the first try, nothing timed out.
    EXPECT_EQ(CountLogged("rx  ", "FA 11 0A"), kReadAllEntries);
    EXPECT_EQ(CountLogged("drop", "FA"), 0);
    EXPECT_TRUE(std::none_of(notifications.begin(), notifications.end(),
                             [](const HostMessage& n) { return n.message == Messages().consoleTimeout; }));

    // The backup made from it is the console's, byte for byte.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("zep-forged-" + std::to_string(getpid()) + ".cfg");
    ASSERT_EQ(ExportConfiguration(function, file), ExportStatus::Written);
    std::ifstream in(file, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    EXPECT_EQ(written, BuildConfigurationText(link.linkInfo, ExpectedImage()));
}

TEST_F(ConnectionOverUdp, FirmwareOlderThanTwoGetsNoReadAll) {
    config.identity.firmware = {1, 9, 9, 9};
    StartConsole();
    ConnectAndSayHello();
    ASSERT_TRUE(PumpUntilEvent("too old", 5s));
    host.PumpFor(100ms);
    EXPECT_EQ(CountLogged("rx  ", "FA 11 0A"), 0);
}

TEST_F(ConnectionOverUdp, ASilentConsoleIsGivenUpAfterThreeMissedKeepAlives) {
    // hello, identify, 64 reads, clock, device record, identify: then nothing more is answered.
    config.faults.silentAfter = 69;
    StartConsole();
    link.OverrideReplyTimeout(50ms);
    ConnectUntilReady();
    seconds += 3; // idle long enough for a keep-alive
    ASSERT_TRUE(PumpUntilEvent("given up", 10s));
    EXPECT_EQ(CountLogged("drop", "FA 11 40 00"), 3);
    const HostMessage& last = notifications.back();
    EXPECT_EQ(last.message, Messages().consoleTimeout);
    EXPECT_EQ(last.lParam, 0);
}

TEST_F(ConnectionOverUdp, KeepAliveOnlyAfterTheReadAllAndMoreThanTwoIdleSeconds) {
    StartConsole();
    ConnectAndSayHello();
    // However long the read-all takes, no keep-alive goes out during it.
    ASSERT_TRUE(Until([&] { return link.linkInfo.readAllIndex > 10; }, 10s));
    seconds += 100;
    ASSERT_TRUE(PumpUntilEvent("ready"));
    EXPECT_EQ(CountLogged("rx  ", "FA 11 40 00"), 0);
    EXPECT_TRUE(link.KeepAliveOn());

    const auto waitTurns = [&](uint64_t turns) {
        const uint64_t until = link.WorkerTurns() + turns;
        Until([&] { return link.WorkerTurns() >= until; }, 5s);
    };
    waitTurns(5);
    seconds += 2; // exactly two idle seconds: not yet
    waitTurns(5);
    EXPECT_EQ(CountLogged("rx  ", "FA 11 40 00"), 0);
    seconds += 1;
    ASSERT_TRUE(Until([&] { return CountLogged("rx  ", "FA 11 40 00") == 1; }, 5s));
    waitTurns(5);
    EXPECT_EQ(CountLogged("rx  ", "FA 11 40 00"), 1); // the next one waits for the next idle spell
}

TEST_F(ConnectionOverUdp, NothingIsReceivedBeforeTheHello) {
    StartConsole();
    ASSERT_EQ(link.Connect(Address()), 1);
    function.SetUdpLink(&link);
    host.PumpFor(50ms);
    EXPECT_EQ(link.ReceiveLoop(), UdpSocket::kNoReceiveLoop);
    EXPECT_FALSE(server->SendUnsolicited(0x81)); // the console does not even know where the utility is
    ASSERT_EQ(function.SendHello(), 1);
    ASSERT_TRUE(PumpUntilEvent("answered", 5s));
    EXPECT_EQ(link.ReceiveLoop(), UdpSocket::kReceiveLoopRunning);
}

TEST_F(ConnectionOverUdp, UnsolicitedStatusRepliesReachTheImage) {
    StartConsole();
    ConnectUntilReady();
    console->SetDeviceRecordByte(16 + 3, 0x95); // channel 3 muted at level 21
    ASSERT_TRUE(server->SendUnsolicited(0x83));
    ASSERT_TRUE(Until([&] { return link.image[kImgChannelLevels + 3] == 0x95; }, 5s));
    ASSERT_TRUE(server->SendUnsolicited(0xB0));
    ASSERT_TRUE(Until([&] { return !notifications.empty() && notifications.back().wParam == 48; }, 5s));
    EXPECT_EQ(notifications.back().lParam, 0x20); // a projector 1 answer
    EXPECT_GT(function.ModuleQueue().Size(), 0u);
}

TEST_F(ConnectionOverUdp, WritesReachTheConsoleMemory) {
    StartConsole();
    ConnectUntilReady();
    const uint8_t bytes[] = {0xDE, 0xAD};
    link.image[600] = 0xDE;
    link.image[601] = 0xAD;
    ASSERT_EQ(function.WriteImageRange(594, 600, 2, 1000), 1);
    ASSERT_TRUE(Until([&] { return console->Memory().Read(0x306, 2) == std::vector<uint8_t>(bytes, bytes + 2); }, 5s));
}

TEST_F(ConnectionOverUdp, DisconnectSaysGoodbyeToAnIdentifiedConsole) {
    StartConsole();
    ConnectUntilReady();
    function.Disconnect();
    EXPECT_EQ(CountLogged("rx  ", "FA 11 50 00"), 1);
    EXPECT_EQ(function.ActiveLink(), nullptr);
    EXPECT_EQ(link.SocketState(), UdpSocket::kNoSocket);
    EXPECT_FALSE(link.WorkersRunning());
    EXPECT_FALSE(link.KeepAliveOn());
}

TEST_F(ConnectionOverUdp, CloseLinkOfAnIdentifiedLinkSendsTheGoodbyeBeforeClosing) {
    StartConsole();
    ConnectUntilReady();
    link.CloseLink();
    ASSERT_TRUE(Until([&] { return CountLogged("rx  ", "FA 11 50 00") == 1; }, 5s));
    EXPECT_EQ(link.linkInfo.address, 0);
    EXPECT_EQ(link.SocketState(), UdpSocket::kNoSocket);

    // A link that never identified anything leaves without a goodbye.
    ASSERT_EQ(link.Connect(Address()), 1);
    link.CloseLink();
    host.PumpFor(50ms);
    EXPECT_EQ(CountLogged("rx  ", "FA 11 50 00"), 1);
}

TEST_F(ConnectionOverUdp, GivingUpFromTheWatcherWhileTheOwnerDisconnectsDoesNotDeadlock) {
    // The owner disconnects inside the handler of the time-out that the watcher is still sending.
    config.faults.dropEveryNth = 1;
    StartConsole();
    link.OverrideReplyTimeout(20ms);
    host.SetMessageHandler([this](MessageId message, uint64_t wParam, int64_t lParam) -> int64_t {
        if (link.HandleHostMessage(message, wParam, lParam)) return 0;
        if (message == Messages().consoleTimeout) {
            function.Disconnect();
            observer.events.push_back("disconnected");
        }
        return 0;
    });
    ConnectAndSayHello();
    ASSERT_TRUE(PumpUntilEvent("disconnected", 5s));
    EXPECT_FALSE(link.WorkersRunning());
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
