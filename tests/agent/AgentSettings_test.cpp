#include "TempFolder.h"
#include "agent/AgentSettings.h"
#include "agent/Autostart.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

namespace zep {
namespace {

using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

struct SettingsCase {
    const char* what;
    const char* text;
    bool configured;
};

void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.what; }

class AgentSettingsTest : public testing::TestWithParam<SettingsCase> {};

TEST_P(AgentSettingsTest, RunsOnlyWithBothAddressesAndAPort) {
    TempFolder folder;
    WriteFile(folder.File("KAVRO-WOL.ini"), GetParam().text);
    EXPECT_EQ(ReadAgentSettings(folder.File("KAVRO-WOL.ini")).configured, GetParam().configured);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AgentSettingsTest,
    testing::Values(
        SettingsCase{"complete", "[DEFAULT]\nSYS_HAID=0:1:2:3:4:5\nWOL_HAID=a:b:c:d:e:f\nWOL_PORT=9\n", true},
        SettingsCase{"console address with four colons", "[DEFAULT]\nSYS_HAID=0:1:2:3:4\nWOL_HAID=a:b:c:d:e:f\nWOL_PORT=9\n",
                     false},
        SettingsCase{"WOL_PORT 0", "[DEFAULT]\nSYS_HAID=0:1:2:3:4:5\nWOL_HAID=a:b:c:d:e:f\nWOL_PORT=0\n", false},
        SettingsCase{"WOL_PORT missing", "[DEFAULT]\nSYS_HAID=0:1:2:3:4:5\nWOL_HAID=a:b:c:d:e:f\n", false},
        SettingsCase{"PC address empty", "[DEFAULT]\nSYS_HAID=0:1:2:3:4:5\nWOL_HAID=\nWOL_PORT=9\n", false},
        SettingsCase{"other section", "[OTHER]\nSYS_HAID=0:1:2:3:4:5\nWOL_HAID=a:b:c:d:e:f\nWOL_PORT=9\n", false}));

TEST(AgentSettingsFileTest, ReadsEveryKeyWithItsDefaults) {
    TempFolder folder;
    const std::string path = folder.File("KAVRO-WOL.ini");
    EXPECT_FALSE(ReadAgentSettings(path).configured) << "no file";
    EXPECT_FALSE(ReadAgentSettings("").configured) << "no data folder";

    WriteFile(path, "[DEFAULT]\nSYS_HAID=0:1:2:3:4:5\nWOL_HAID=a:b:c:d:e:f\nWOL_PORT=9\n");
    AgentSettings defaults = ReadAgentSettings(path);
    EXPECT_EQ(defaults.offTime, 10);
    EXPECT_EQ(defaults.sysHaid, (HardwareAddress{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(defaults.target.host, "255.255.255.255");
    EXPECT_EQ(defaults.target.port, 65535u);

    WriteFile(path, "[DEFAULT]\nSYS_HAID=0:1:2:3:4:5\nWOL_HAID=a:b:c:d:e:f\nWOL_PORT=9\nOFF_TIME=3\n"
                    "RUN_PROG=\"/opt/zep/zep\" --debug\nRUN_HWND=VELMOR.ZEP UTILITY\nTARGET_ADDR=127.0.0.1\nTARGET_PORT=40000\n");
    const AgentSettings all = ReadAgentSettings(path);
    EXPECT_EQ(all.offTime, 3);
    EXPECT_EQ(all.runProg, "\"/opt/zep/zep\" --debug");
    EXPECT_EQ(all.runHwnd, "VELMOR.ZEP UTILITY");
    EXPECT_EQ(all.target.host, "127.0.0.1");
    EXPECT_EQ(all.target.port, 40000u);
}

class AutostartTest : public testing::Test {
protected:
    std::string Entry() const { return folder.File("autostart/KavroWOL-Agent.desktop"); }
    TempFolder folder;
};

TEST_F(AutostartTest, WritesAnEntryWhenThereIsNone) {
    ASSERT_TRUE(EnsureAutostart("/opt/zep/kavro-wol", folder.File("autostart")));
    EXPECT_EQ(AutostartProgram(Entry()), "/opt/zep/kavro-wol");
    EXPECT_NE(ReadFile(Entry()).find("[Desktop Entry]\nType=Application\n"), std::string::npos);
}

TEST_F(AutostartTest, TheSamePathInOtherLetterCaseCountsAsPresent) {
    std::filesystem::create_directories(folder.File("autostart"));
    const std::string existing = "[Desktop Entry]\nType=Application\nExec=/OPT/Zep/KAVRO-WOL\n";
    WriteFile(Entry(), existing);
    ASSERT_TRUE(EnsureAutostart("/opt/zep/kavro-wol", folder.File("autostart")));
    EXPECT_EQ(ReadFile(Entry()), existing) << "not rewritten";
}

TEST_F(AutostartTest, AnotherPathIsOverwritten) {
    std::filesystem::create_directories(folder.File("autostart"));
    WriteFile(Entry(), "[Desktop Entry]\nType=Application\nExec=/old/place/kavro-wol\n");
    ASSERT_TRUE(EnsureAutostart("/opt/zep/kavro-wol", folder.File("autostart")));
    EXPECT_EQ(AutostartProgram(Entry()), "/opt/zep/kavro-wol");
}

TEST_F(AutostartTest, APathWithSpacesAndQuotesSurvivesTheRoundTrip) {
    const std::string path = "/home/teacher/my \"tools\"/$HOME/kavro-wol";
    ASSERT_TRUE(EnsureAutostart(path, folder.File("autostart")));
    EXPECT_EQ(AutostartProgram(Entry()), path);
    EXPECT_TRUE(EnsureAutostart(path, folder.File("autostart")));
}

TEST_F(AutostartTest, AFolderThatCannotBeMadeFails) {
    WriteFile(folder.File("blocked"), "a file, not a folder");
    EXPECT_FALSE(EnsureAutostart("/opt/zep/kavro-wol", folder.File("blocked/autostart")));
}

} // namespace
} // namespace zep
