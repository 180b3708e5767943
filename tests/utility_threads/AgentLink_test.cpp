// The utility's link to the agent: the settings file written from the console's image, the refusal
// of an image not read completely, and how a running agent is told or a stopped one started.

#include "utility/AgentLink.h"

#include "common/DebugLog.h"
#include "common/IniFile.h"
#include "common/qt/LocalEndpoint.h"
#include "protocol/ConsoleFunctions.h"
#include "protocol/SettingsMap.h"
#include "support/ImageOffset.h"
#include "support/QtApp.h"
#include "support/RecordingLink.h"
#include "support/TempFolder.h"
#include "utility/ConfigFileActions.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

// Maps a console address to its byte in the recording link's image. RangeOf finds the address
// range that holds the address, and the byte sits at that range's image offset plus the distance
// from the range's first address. For example, an address 5 past its range's start maps to the
// byte 5 past that range's offset. It returns a reference so tests can write the image directly.
uint8_t& ImageByte(test::RecordingLink& link, uint32_t consoleAddress) {
    const AddressRange* range = RangeOf(consoleAddress);
    return link.image[range->ImageOffset() + (consoleAddress - range->first)];
}

// A console read completely over a recording link, and an agent link writing into a test folder
// whose agent actions are recorded.
class AgentLinkTest : public testing::Test {
protected:
    // Makes a console that looks fully read: a non-zero link address and a completed read-all.
    // These are the two conditions the refusal test later clears one at a time.
    void SetUp() override {
        function.SetUdpLink(&link);
        link.linkInfo.address = 0x11;
        link.linkInfo.readAllComplete = 1;
        // Wake-on-LAN starts on so that the address keys are written; it is bit 0x02 of the
        // control byte at 0x07A.
        SetWol(true);
        const uint8_t consoleMac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
        const uint8_t pcMac[6] = {0x02, 0xFC, 0x00, 0x00, 0x00, 0x01};
        // The console MAC fills the six bytes from 0x010 and the PC's MAC the six from 0x072. They
        // come out as colon-separated upper-case hex, as the first test expects.
        for (uint32_t i = 0; i < 6; ++i) {
            ImageByte(link, 0x010 + i) = consoleMac[i];
            ImageByte(link, 0x072 + i) = pcMac[i];
        }
        // The port is stored low byte first, so 0x09, 0x00 reads as 9, and writing 7 to the low
        // byte later gives a port of 7.
        ImageByte(link, 0x078) = 0x09; // WOL port 9
        ImageByte(link, 0x079) = 0x00;
        environment.settingsFile = QString::fromStdString(folder.File("KAVRO-WOL.ini"));
        // The paths contain a space, to show that RUN_PROG is written in double quotes while
        // RUN_HWND is written bare.
        environment.utilityProgram = "/opt/zep tools/zep";
        environment.utilityTitle = "VELMOR.ZEP UTILITY";
        environment.agentProgram = "/opt/zep tools/kavro-wol";
        // Each action records its call in order and answers from the fixture's flags. This lets a
        // test script a running agent, a stopped agent that can be started, or one that cannot.
        actions.requestReload = [this](const QString& endpoint) {
            calls.push_back("reload " + endpoint.toStdString());
            return agentRunning;
        };
        actions.start = [this](const QString& program) {
            calls.push_back("start " + program.toStdString());
            return agentStartable;
        };
        actions.reportNotFound = [this] { calls.push_back("not found"); };
    }

    void SetWol(bool on) {
        uint8_t& control = ImageByte(link, 0x07A);
        // Sets or clears only bit 0x02 and keeps the other bits of the control byte.
        control = static_cast<uint8_t>(on ? control | 0x02 : control & ~0x02);
    }
    // Reads a DEFAULT key afresh from the file; the answer "<missing>" tells an absent key apart
    // from an empty one.
    std::string Key(const char* key) const {
        return IniFile(folder.File("KAVRO-WOL.ini")).ReadString("DEFAULT", key, "<missing>", 1024);
    }
    // Builds an AgentLink on each call from the fixture's function, environment and actions as
    // they stand at that moment.
    AgentLink Link() { return AgentLink(function, environment, actions); }

    TempFolder folder;
    test::RecordingLink link;
    ConsoleFunctions function;
    AgentLink::Environment environment;
    AgentLink::Actions actions;
    std::vector<std::string> calls;
    bool agentRunning = true;
    bool agentStartable = true;
};

// Existing keys stay first and the new ones are appended in a fixed order: SYS_HAID, WOL_HAID,
// WOL_PORT, RUN_PROG, RUN_HWND, OFF_TIME. Because the agent is running, the only action is a
// reload request to the KAVRO-WOL endpoint.
TEST_F(AgentLinkTest, WritesTheConsolesWakeOnLanFieldsInOrderAndAsksTheAgentToReload) {
    WriteFile(folder.File("KAVRO-WOL.ini"), "[DEFAULT]\nTARGET_ADDR=127.0.0.1\n");
    EXPECT_EQ(Link().UpdateAgentSettings(30), AgentUpdate::Reloaded);
    EXPECT_EQ(ReadFile(folder.File("KAVRO-WOL.ini")),
              "[DEFAULT]\nTARGET_ADDR=127.0.0.1\nSYS_HAID=00:1A:2B:3C:4D:5E\nWOL_HAID=02:FC:00:00:00:01\n"
              "WOL_PORT=9\nRUN_PROG=\"/opt/zep tools/zep\"\nRUN_HWND=VELMOR.ZEP UTILITY\nOFF_TIME=30\n");
    EXPECT_EQ(calls, std::vector<std::string>{"reload KAVRO-WOL"});
}

// With Wake-on-LAN off, the five address keys are written as empty values rather than removed,
// since Key does not answer "<missing>". OFF_TIME changes from 10 to 20.
TEST_F(AgentLinkTest, WithWakeOnLanOffTheAddressKeysAreEmptiedAndOffTimeStillWritten) {
    SetWol(false);
    WriteFile(folder.File("KAVRO-WOL.ini"), "[DEFAULT]\nOFF_TIME=10\nSYS_HAID=00:11:22:33:44:55\n");
    EXPECT_EQ(Link().UpdateAgentSettings(20), AgentUpdate::Reloaded);
    for (const char* key : {"SYS_HAID", "WOL_HAID", "WOL_PORT", "RUN_PROG", "RUN_HWND"})
        EXPECT_EQ(Key(key), "") << key;
    EXPECT_EQ(Key("OFF_TIME"), "20");
}

// An off time of -1 keeps the file's OFF_TIME. The fields from the image are written all the same,
// so WOL_PORT becomes 9.
TEST_F(AgentLinkTest, MinusOneLeavesOffTimeAsItIs) {
    WriteFile(folder.File("KAVRO-WOL.ini"), "[DEFAULT]\nOFF_TIME=45\n");
    Link().UpdateAgentSettings(-1);
    EXPECT_EQ(Key("OFF_TIME"), "45");
    EXPECT_EQ(Key("WOL_PORT"), "9");
}

// Both reasons for refusal are tried on the same file. Each refusal leaves the file byte for byte
// as it was, calls no action, and writes its reason to the debug log.
TEST_F(AgentLinkTest, AnImageNotReadCompletelyIsNeverWrittenAndTheLogSaysWhy) {
    WriteFile(folder.File("KAVRO-WOL.ini"), "[DEFAULT]\nSYS_HAID=00:11:22:33:44:55\n");
    std::string log;
    SetDebugLogEnabled(true);
    SetDebugLogSink([&log](std::string_view text) { log += text; });
    link.linkInfo.readAllComplete = 0; // update-only, or still reading: the image is zeros
    EXPECT_EQ(Link().UpdateAgentSettings(10), AgentUpdate::Refused);
    link.linkInfo.address = 0; // no console at all
    EXPECT_EQ(Link().UpdateAgentSettings(10), AgentUpdate::Refused);
    // The sink is detached before the test returns, because its lambda holds a reference to the
    // local log string.
    SetDebugLogSink(nullptr);
    SetDebugLogEnabled(false);
    EXPECT_EQ(ReadFile(folder.File("KAVRO-WOL.ini")), "[DEFAULT]\nSYS_HAID=00:11:22:33:44:55\n");
    EXPECT_TRUE(calls.empty()) << "the agent is neither told nor started";
    EXPECT_NE(log.find("not read completely"), std::string::npos) << log;
    EXPECT_NE(log.find("no console"), std::string::npos) << log;
}

// A failed reload means no agent is running, so the program is started. If the start fails too,
// reportNotFound comes last and the answer is NotStarted. The settings file is written in either
// case.
TEST_F(AgentLinkTest, NoRunningAgentIsStartedAndOneThatCannotBeIsReported) {
    agentRunning = false;
    EXPECT_EQ(Link().UpdateAgentSettings(-1), AgentUpdate::Started);
    EXPECT_EQ(calls, (std::vector<std::string>{"reload KAVRO-WOL", "start /opt/zep tools/kavro-wol"}));
    calls.clear();
    agentStartable = false;
    EXPECT_EQ(Link().UpdateAgentSettings(-1), AgentUpdate::NotStarted);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"reload KAVRO-WOL", "start /opt/zep tools/kavro-wol", "not found"}));
    EXPECT_EQ(Key("SYS_HAID"), "00:1A:2B:3C:4D:5E") << "written all the same";
}

// An empty settingsFile skips the write but not the reload request.
TEST_F(AgentLinkTest, WithoutADataFolderTheAgentIsStillTold) {
    environment.settingsFile.clear();
    EXPECT_EQ(Link().UpdateAgentSettings(-1), AgentUpdate::Reloaded);
    EXPECT_FALSE(std::filesystem::exists(folder.File("KAVRO-WOL.ini")));
}

// The first call finds no file and writes it. The second finds the file current and calls nothing.
// An off time of 10 adds the OFF_TIME key that was missing. Changing the port byte makes the file
// differ again, so it is rewritten and the agent reloaded.
TEST_F(AgentLinkTest, IfChangedLeavesAnAgentAloneWhoseFileIsCurrent) {
    AgentLink agentLink = Link();
    EXPECT_EQ(agentLink.UpdateAgentSettingsIfChanged(-1), AgentUpdate::Reloaded) << "no file yet";
    calls.clear();
    EXPECT_EQ(agentLink.UpdateAgentSettingsIfChanged(-1), AgentUpdate::Unchanged);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(agentLink.UpdateAgentSettingsIfChanged(10), AgentUpdate::Reloaded) << "OFF_TIME was missing";
    EXPECT_EQ(agentLink.UpdateAgentSettingsIfChanged(10), AgentUpdate::Unchanged);
    ImageByte(link, 0x078) = 7;
    EXPECT_EQ(agentLink.UpdateAgentSettingsIfChanged(-1), AgentUpdate::Reloaded);
    EXPECT_EQ(Key("WOL_PORT"), "7");
}

// The free functions go through whichever AgentLink was last installed, and answer Refused when
// none is. Install(nullptr) at the end stops them from using this local link after it is gone.
TEST_F(AgentLinkTest, PagesReachTheInstalledLinkWithoutTheMainFrame) {
    EXPECT_EQ(UpdateAgentSettings(-1), AgentUpdate::Refused) << "none installed";
    AgentLink agentLink = Link();
    AgentLink::Install(&agentLink);
    EXPECT_EQ(UpdateAgentSettings(15), AgentUpdate::Reloaded);
    EXPECT_EQ(UpdateAgentSettingsIfChanged(15), AgentUpdate::Unchanged);
    AgentLink::Install(nullptr);
    EXPECT_EQ(Key("OFF_TIME"), "15");
}

TEST_F(AgentLinkTest, TheStandardActionsSendReloadToTheAgentsEndpoint) {
    test::TestApp();
    LocalEndpoint agent;
    // The endpoint name takes the temporary folder's own name, so runs in parallel do not claim
    // the same endpoint.
    const QString name =
        QString::fromStdString("kavro-wol-test-" + std::filesystem::path(folder.path()).filename().string());
    ASSERT_TRUE(agent.Claim(name));
    QByteArrayList requests;
    QObject::connect(&agent, &LocalEndpoint::requestReceived,
                     [&](const QByteArray& line) { requests << line; });
    environment.agentEndpoint = name;
    // The agent program is a file that does not exist, so any start can only fail.
    environment.agentProgram = QString::fromStdString(folder.File("no-such-agent"));
    QWidget owner;
    AgentLink::Actions standard = AgentLink::StandardActions(&owner);
    bool reported = false;
    // Only reportNotFound is replaced, so the test can see that it was called.
    standard.reportNotFound = [&reported] { reported = true; };
    actions = standard;
    EXPECT_EQ(Link().UpdateAgentSettings(-1), AgentUpdate::Reloaded);
    // The request arrives asynchronously, so the test waits up to 5 seconds for the RELOAD line.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !requests.isEmpty(); }, 5000));
    EXPECT_EQ(requests, QByteArrayList{"RELOAD"});

    // Nobody has claimed this endpoint, so the reload fails; starting the missing program fails as
    // well, which gives NotStarted and the report.
    environment.agentEndpoint = name + "-nobody";
    EXPECT_EQ(Link().UpdateAgentSettings(-1), AgentUpdate::NotStarted) << "a missing program is not started";
    EXPECT_TRUE(reported);
}

// The agent of this PC follows the power page's rule (this PC is the one to wake), which the window
// applies after its refresh; an import on its own never reloads or rewrites it.
TEST_F(AgentLinkTest, AnImportOnItsOwnLeavesTheAgentAlone) {
    // An import changes the image, but even with an AgentLink installed it must call no agent
    // action and must not write the agent's settings file.
    test::TestApp();
    QWidget owner;
    ConfigFileActions::Dialogs dialogs;
    // The dialogs are scripted: the open dialog always returns room.cfg, and each question and
    // differences prompt is accepted, so the import runs without a user.
    dialogs.openFileName = [this](QWidget*, const QString&, const QString&, const QString&) {
        return QString::fromStdString(folder.File("room.cfg"));
    };
    dialogs.question = [](QWidget*, const char*) { return true; };
    dialogs.error = [](QWidget*, const char*, const QString&) {};
    dialogs.information = [](QWidget*, const char*) {};
    dialogs.differences = [](QWidget*, const std::vector<SettingDifference>&, const QString&, bool) { return true; };
    ConfigFileActions fileActions(&owner, function, dialogs);
    // The pause is replaced by one that returns at once, so the import does not wait in real time.
    fileActions.SetPause([](std::chrono::milliseconds) {});
    AgentLink agentLink = Link();
    AgentLink::Install(&agentLink);
    // The console's name is set to the unit named at the start of the file's header line.
    const std::u16string unit = u"ZEP-1000";
    std::copy(unit.begin(), unit.end(), link.linkInfo.name1);

    // The console MAC 01:02:03:04:05:06 in the network block at 0x010.
    WriteFile(folder.File("room.cfg"), "/* ZEP-1000-v2.3.9.3 Configuration File */\r\n\r\n"
                                       ":100010000102030405060708090A0B0C0D0E0F1058\r\n"
                                       ":00000001FF\r\n");
    fileActions.ImportConfiguration();
    // In Intel HEX the record carries 16 bytes for address 0x0010, so 0x01 at console address
    // 0x010 shows the import reached the image.
    EXPECT_EQ(link.image[test::At(0x010)], 0x01); // imported ...
    EXPECT_TRUE(calls.empty());             // ... and the agent neither reloaded nor started
    EXPECT_EQ(Key("SYS_HAID"), "<missing>");
    AgentLink::Install(nullptr);
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
