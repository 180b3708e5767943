// The utility and the real kavro-wol together, as on a classroom PC: the utility, connected to the
// simulated console, writes the agent's file and starts the agent; the agent registers with the
// console's agent side; a second update makes the running agent reload, and switching wake-on-LAN
// off ends it. The agent's frames go to 127.0.0.1 (TARGET_ADDR) and its power-off only prints.

#include "support/MainFormFixture.h"

#include "common/AdapterSurvey.h"
#include "common/IniFile.h"
#include "protocol/SettingsMap.h"
#include "simulator/AgentPeer.h"
#include "utility/AgentLink.h"

#include <QFile>

#include <csignal>
#include <filesystem>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

// The MAC of one of this PC's adapters: the agent registers only for an adapter it has.
std::optional<HardwareAddress> ThisPcsAdapter() {
    AdapterRecord records[kMaxAdapterRecords];
    const int count = SurveyNetworkAdapters(records);
    for (int i = 0; i < count; ++i) {
        HardwareAddress mac{};
        std::copy_n(records[i].hardwareAddress, mac.size(), mac.begin());
        if (!IsZeroAddress(mac)) return mac;
    }
    return std::nullopt;
}

class AgentEndToEnd : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        const std::optional<HardwareAddress> pc = ThisPcsAdapter();
        if (!pc) GTEST_SKIP() << "this machine has no network adapter with a hardware address";
        pcAddress = *pc;
        // Everything the agent touches stays in the test folder: its socket, its autostart entry.
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder.path()));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(folder.File("config")));
        qputenv("ZEP_AGENT_POWER_OFF", "log");
        // The agent beside the program, as it is installed.
        const char* bin = std::getenv("ZEP_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        std::filesystem::create_symlink(std::filesystem::path(bin) / "kavro-wol", folder.File("kavro-wol"));

        peer = std::make_unique<sim::AgentPeer>(sim::AgentPeerConfig{consoleAddress, pcAddress, 0});
        std::string error;
        ASSERT_TRUE(peer->Start(0, error)) << error;
        // Where the agent sends: the console's agent side on loopback, never a broadcast.
        testing_support::WriteFile(
            folder.File("data/VELMOR/KAVRO-WOL.ini"),
            "[DEFAULT]\nTARGET_ADDR=127.0.0.1\nTARGET_PORT=" + std::to_string(peer->Port()) + "\n");
    }

    void TearDown() override {
        AgentLink::Install(nullptr);
        EndAgent();
        if (peer) peer->Stop();
        MainFormTest::TearDown();
    }

    // The console's settings: its MAC, this PC's MAC, port 9, and wake-on-LAN on.
    void SeedConsole() {
        console->Memory().Write(0x010, consoleAddress.data(), consoleAddress.size());
        console->Memory().Write(0x072, pcAddress.data(), pcAddress.size());
        const uint8_t port[2] = {9, 0};
        console->Memory().Write(0x078, port, sizeof port);
        const uint8_t control = 0x02;
        console->Memory().Write(0x07A, &control, 1);
    }

    bool AgentListens() const { return std::filesystem::exists(folder.File("KAVRO-WOL")); }

    // Whatever happened, no agent of this test outlives it.
    void EndAgent() {
        QFile lock(QString::fromStdString(folder.File("KAVRO-WOL.lock")));
        if (!lock.open(QIODevice::ReadOnly)) return;
        const qint64 pid = lock.readLine().trimmed().toLongLong();
        if (pid > 0 && AgentListens()) ::kill(static_cast<pid_t>(pid), SIGTERM);
        [[maybe_unused]] const bool ended = QTest::qWaitFor([this] { return !AgentListens(); }, 5000);
    }

    const HardwareAddress consoleAddress{0x00, 0x1E, 0x5A, 0x00, 0x00, 0x01};
    HardwareAddress pcAddress{};
    std::unique_ptr<sim::AgentPeer> peer;
};

TEST_F(AgentEndToEnd, ThePagesUpdateStartsTheAgentWhichRegistersThenReloadsAndEndsWhenWakeOnLanIsOff) {
    StartConsole();
    SeedConsole();
    CreateForm();
    ASSERT_TRUE(ConnectToConsole());
    AgentLink link(function, AgentLink::StandardEnvironment(app), AgentLink::StandardActions(form.get()));
    AgentLink::Install(&link);

    // What the power page does when the PC-off time changes.
    ASSERT_EQ(UpdateAgentSettings(5), AgentUpdate::Started);
    const IniFile file(folder.File("data/VELMOR/KAVRO-WOL.ini"));
    EXPECT_EQ(file.ReadString("DEFAULT", "SYS_HAID", "", 64), "00:1E:5A:00:00:01");
    EXPECT_EQ(file.ReadString("DEFAULT", "WOL_HAID", "", 64), FormatHaid(pcAddress));
    EXPECT_EQ(file.ReadString("DEFAULT", "OFF_TIME", "", 64), "5");
    EXPECT_EQ(file.ReadString("DEFAULT", "TARGET_PORT", "", 64), std::to_string(peer->Port())) << "kept";
    ASSERT_TRUE(QTest::qWaitFor([this] { return AgentListens(); }, 20000)) << "the agent runs";
    ASSERT_TRUE(QTest::qWaitFor([this] { return peer->Polls() > 0; }, 20000)) << "registered: it polls";

    // Running now: told to reload, not started a second time; it registers again.
    const int searches = peer->Searches();
    EXPECT_EQ(UpdateAgentSettings(-1), AgentUpdate::Reloaded);
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer->Searches() > searches; }, 20000))
        << "the reload searches anew";
    const int polls = peer->Polls();
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer->Polls() > polls; }, 20000));

    // Wake-on-LAN switched off for this PC: the agent's file is emptied and the agent ends.
    const AddressRange* range = RangeOf(0x07A);
    function.GetSettingsImage()[range->ImageOffset() + (0x07A - range->first)] &= static_cast<uint8_t>(~0x02);
    EXPECT_EQ(UpdateAgentSettings(-1), AgentUpdate::Reloaded);
    EXPECT_EQ(file.ReadString("DEFAULT", "SYS_HAID", "<missing>", 64), "");
    EXPECT_TRUE(QTest::qWaitFor([this] { return !AgentListens(); }, 20000)) << "the agent ended";
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
