// The utility's connection over the serial link against the simulated console on a pseudo-terminal:
// the port and baud search finds it at the one rate it answers, the read-all fills the image, and
// zep-cli does the same from the command line.

#include "support/ChildProcess.h"
#include "support/SimulatedConsoleFixture.h"

#include "common/DebugLog.h"
#include "protocol/CommandCatalogue.h"
#include "simulator/PtyConsoleServer.h"
#include "support/ConsoleLogReading.h"
#include "support/PtyPeer.h"
#include "transport/PortList.h"
#include "transport/SerialConsoleLink.h"

#include <cstdlib>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {


// The simulator serving a pty mapped to a COM number, and the serial link wired as the main form
// wires it: function layer, session, headless host with the search's retry timer.
class ConnectionOverSerial : public ::testing::Test {
protected:
    void StartConsole(uint32_t baudRate, int portNumber = 7) {
        console = std::make_unique<sim::SimulatedConsole>(config);
        service = std::make_unique<sim::ConsoleService>(*console, config.faults);
        service->SetLog([this](const std::string& line) {
            std::lock_guard guard(logLock);
            log.push_back(line);
            logTimes.push_back(std::chrono::steady_clock::now());
        });
        server = std::make_unique<sim::PtyConsoleServer>(*service);
        std::string error;
        ASSERT_TRUE(server->Start(baudRate, error)) << error;
        SetPortSource([](std::vector<SerialPortEntry>&) { return 0; }); // never the machine's own ports
        SetPortMap("COM" + std::to_string(portNumber) + "=" + server->SlavePath());
        SerialConsoleLink::SharedSearchState().baudIndex = 0;

        link.notifyTarget = &host;
        link.events = &function;
        link.OverrideReplyTimeout(200ms);
        link.retryInterval = 20ms;
        link.SetRetryTimer([this](int id, std::chrono::milliseconds interval) { host.SetTimer(id, interval); },
                           [this](int id) { host.KillTimer(id); });
        host.SetTimerHandler([this](int id) {
            if (id == SerialConsoleLink::kSearchRetryTimerId) link.OnSearchRetryTimer();
        });
        host.SetMessageHandler([this](MessageId message, uint64_t wParam, int64_t lParam) -> int64_t {
            if (link.HandleHostMessage(message, wParam, lParam)) return 0;
            session.HandleMessage(message, wParam, lParam);
            return 0;
        });
        function.SetSleeper([](std::chrono::milliseconds) {});
    }
    void TearDown() override {
        function.Disconnect();
        SetPortSource({});
        SetPortMap("");
    }

    bool Until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done() && std::chrono::steady_clock::now() < deadline) host.PumpUntil(done, 5ms);
        return done();
    }

    int CountLogged(const std::string& prefix, const std::string& bytes) {
        std::lock_guard guard(logLock);
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
            return line.rfind(prefix + " " + bytes, 0) == 0;
        }));
    }

    void FillConsoleMemory() {
        std::vector<uint8_t> pattern(sim::ConsoleMemory::kSize);
        for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i * 31 + (i >> 8));
        pattern[0] = 0x11;
        pattern[1] = 0;
        console->Memory().Restore(pattern);
    }

    void ExpectImageMatchesConsole() {
        SettingsImage expected{};
        const std::vector<uint8_t> memory = console->Memory().Snapshot();
        for (const ReadAllEntry& entry : kReadAllTable)
            if (entry.address + entry.length <= memory.size())
                StoreBlock(expected, entry.address, entry.length, memory.data() + entry.address);
        EXPECT_TRUE(std::equal(expected.begin() + 16, expected.begin() + 850, link.image.begin() + 16));
        EXPECT_TRUE(std::equal(expected.begin() + 922, expected.end(), link.image.begin() + 922));
    }

    sim::ConsoleConfig config;
    std::unique_ptr<sim::SimulatedConsole> console;
    std::unique_ptr<sim::ConsoleService> service;
    std::unique_ptr<sim::PtyConsoleServer> server;
    std::mutex logLock;
    std::vector<std::string> log;
    std::vector<std::chrono::steady_clock::time_point> logTimes; // when each line was logged

    RecordingObserver observer;
    HeadlessHost host;
    ConsoleFunctions function;
    ConnectionSession session{function, observer};
    SerialConsoleLink link; // destroyed first: its workers end before the host and function layer go
};

TEST_F(ConnectionOverSerial, SearchFindsTheConsoleAtItsRateAndReadsEverySetting) {
    config.identity.unitName = "LAB-7";
    StartConsole(38400);
    FillConsoleMemory();
    function.SetSerialLink(&link);
    ASSERT_EQ(link.Search(7, true), 1);
    ASSERT_TRUE(Until([&] { return observer.Saw("ready"); })) << observer.events.size();

    // Heard only at 38400: the hellos at 115200 and 57600 never reached the console.
    EXPECT_EQ(CountLogged("rx  ", "FA 11 50 01"), 1);
    EXPECT_EQ(SerialConsoleLink::SharedSearchState().baudIndex, 2u);
    EXPECT_EQ(link.baudRate, 38400u);
    EXPECT_FALSE(link.IsSearching());
    EXPECT_EQ(function.ConnectedPortNumber(), 7);
    EXPECT_EQ(std::u16string(link.linkInfo.name1), u"LAB-7");
    EXPECT_EQ(int{link.linkInfo.readAllComplete}, 1); // a copy: the field is packed
    EXPECT_EQ(CountLogged("rx  ", "FA 11 0A"), kReadAllEntries);
    ExpectImageMatchesConsole();
    EXPECT_EQ(observer.progress.back(), 100);

    // The console is given its 10 ms after every answer before the next request.
    std::lock_guard guard(logLock);
    EXPECT_GE(ShortestPauseBeforeRequests(log, logTimes), 10ms);
}

TEST_F(ConnectionOverSerial, DroppedRequestsAreSentAgainAndTheReadAllCompletes) {
    config.faults.dropEveryNth = 5;
    StartConsole(0);
    FillConsoleMemory();
    function.SetSerialLink(&link);
    ASSERT_EQ(link.Search(7, true), 1);
    ASSERT_TRUE(Until([&] { return observer.Saw("ready"); }, 60s));
    EXPECT_GE(CountLogged("drop", "FA 11 0A"), 5);
    ExpectImageMatchesConsole();
    EXPECT_FALSE(observer.Saw("given up"));
}

TEST_F(ConnectionOverSerial, UnsolicitedStatusReachesTheImage) {
    StartConsole(0);
    function.SetSerialLink(&link);
    ASSERT_EQ(link.Search(7, true), 1);
    ASSERT_TRUE(Until([&] { return observer.Saw("ready"); }));
    console->SetDeviceRecordByte(1, 0x42);
    ASSERT_TRUE(server->SendUnsolicited(0x81));
    EXPECT_TRUE(Until([&] { return link.image[kImgProjectorStatus] == 0x42; }, 5s));
}

// ---- zep-cli and zep-console-sim as programs.

// The serial-port map a child program sees, for the life of this object.
class ChildPortMap {
public:
    explicit ChildPortMap(const std::string& map) {
        ::setenv("ZEP_SERIAL_PORT_MAP", map.c_str(), 1);
        ::setenv("ZEP_SERIAL_PORTS_MAPPED_ONLY", "1", 1); // never the machine's own ports
    }
    ~ChildPortMap() {
        ::unsetenv("ZEP_SERIAL_PORT_MAP");
        ::unsetenv("ZEP_SERIAL_PORTS_MAPPED_ONLY");
    }
};

// The simulator's device path, from its first line.
std::string SimulatorPath(ChildProcess& simulator) {
    const std::string first = simulator.ReadLine();
    const std::string marker = "zep-console-sim listening on pty ";
    return first.rfind(marker, 0) == 0 ? first.substr(marker.size()) : "";
}

struct CliCase {
    const char* what;
    std::string portArgument; // {path} stands for the simulator's device
    std::string map;          // ZEP_SERIAL_PORT_MAP, {path} likewise
};
void PrintTo(const CliCase& c, std::ostream* os) { *os << c.what; }

std::string WithPath(std::string text, const std::string& path) {
    const size_t at = text.find("{path}");
    if (at != std::string::npos) text.replace(at, 6, path);
    return text;
}

class CliOverSerial : public ::testing::TestWithParam<CliCase> {};

TEST_P(CliOverSerial, InfoFindsTheConsoleAndReadsItsSettings) {
    const CliCase& c = GetParam();
    ChildProcess simulator("zep-console-sim", {"--pty", "--baud", "57600", "--name", "CLI-PTY"});
    const std::string path = SimulatorPath(simulator);
    ASSERT_FALSE(path.empty());
    const ChildPortMap map(WithPath(c.map, path));
    ChildProcess cli("zep-cli", {"--port", WithPath(c.portArgument, path), "info"});
    EXPECT_EQ(cli.Wait(), 0) << cli.Err();
    const std::string& output = cli.Out();
    EXPECT_NE(output.find("unit name:        CLI-PTY"), std::string::npos) << output;
    EXPECT_NE(output.find("unit address:     0x11"), std::string::npos) << output;
    // Which port and rate is tried, on standard error, up to the one that answers.
    EXPECT_NE(cli.Err().find(" (" + path + ") at 57600 baud\n"), std::string::npos) << cli.Err();
}

INSTANTIATE_TEST_SUITE_P(
    Ports, CliOverSerial,
    testing::Values(CliCase{"MappedComPort", "COM9", "COM9={path}"},
                    CliCase{"DevicePath", "{path}", ""},
                    // COM3 cannot be opened: the search goes on to COM9, and round again at 57600.
                    CliCase{"SearchOfAllPorts", "SERIAL", "COM3=/dev/zep-no-such-device;COM9={path}"}));

TEST(CliOverSerialNoConsole, FixedPortWithoutConsoleExitsWithNoConsole) {
    PtyPeer silent; // a line with nothing on the other end: every rate is tried, then no console
    ASSERT_TRUE(silent.Ok());
    const ChildPortMap map("COM9=" + silent.SlavePath());
    ChildProcess cli("zep-cli", {"--port", "COM9", "info"});
    EXPECT_EQ(cli.Wait(), 3) << cli.Err();
    EXPECT_EQ(silent.Requests().size(), 5u);
}

TEST(CliOverSerialUsage, PortThatNamesNothingIsAUsageError) {
    for (const char* port : {"COM0", "COM256", "ttyS0", "/dev/zep-no-such-device"}) {
        ChildProcess cli("zep-cli", {"--port", port, "info"});
        EXPECT_EQ(cli.Wait(), 2) << port;
    }
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
