/*
 * Tests how KAVRO-WOL.ini is read into AgentSettings and how the autostart desktop entry is
 * written and read back. Parameterised suites feed ini text through ReadAgentSettings. They check
 * the configured flag, the first problem sentence, and how OFF_TIME is clamped with a correction
 * note. The autostart tests call EnsureAutostart with a program path and a folder, then decode the
 * entry with AutostartProgram. An entry that already starts the same program is left byte for
 * byte, while others are rewritten. When desktop-file-validate is installed, each written entry is
 * also checked with it.
 */
#include "agent/AgentSettings.h"
#include "agent/AgentTestSupport.h"
#include "agent/Autostart.h"
#include "support/TempFolder.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <vector>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

// One ini text and its expected verdict. problem is searched for as a substring of the first
// problem only.
struct SettingsCase {
    const char* what;
    const char* text;
    bool configured;
    const char* problem; // part of the first sentence that says what is wrong ("" when configured)
};

// Google Test finds this PrintTo by argument lookup and shows the case's name instead of its
// bytes.
void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.what; }

class AgentSettingsTest : public testing::TestWithParam<SettingsCase> {};

// Only the front problem is checked. The order of problems matters, and later ones are not looked
// at.
TEST_P(AgentSettingsTest, RunsOnlyWithBothAddressesAndAPortAndSaysWhatIsMissing) {
    TempFolder folder;
    WriteFile(folder.File("KAVRO-WOL.ini"), GetParam().text);
    const AgentSettings settings = ReadAgentSettings(folder.File("KAVRO-WOL.ini"));
    EXPECT_EQ(settings.configured, GetParam().configured);
    if (GetParam().configured) {
        EXPECT_TRUE(settings.problems.empty());
    } else {
        ASSERT_FALSE(settings.problems.empty());
        EXPECT_NE(settings.problems.front().find(GetParam().problem), std::string::npos) << settings.problems.front();
    }
}

// Single-digit groups such as "0:1:2:3:4:5" are valid addresses. Keys under [OTHER] are ignored,
// so that text reports SYS_HAID as empty. A zero WOL_PORT and a missing one give the same "is 0 or
// missing" sentence, and 70000 is beyond the 16-bit port range.
INSTANTIATE_TEST_SUITE_P(
    Cases, AgentSettingsTest,
    testing::Values(
        SettingsCase{"complete", "[DEFAULT]\nSYS_HAID=0:1:2:3:4:5\nWOL_HAID=a:b:c:d:e:f\nWOL_PORT=9\n", true, ""},
        SettingsCase{"console address with four colons",
                     "[DEFAULT]\nSYS_HAID=0:1:2:3:4\nWOL_HAID=a:b:c:d:e:f\nWOL_PORT=9\n", false,
                     "SYS_HAID \"0:1:2:3:4\" is not a hardware address"},
        SettingsCase{"a letter that is no hexadecimal digit",
                     "[DEFAULT]\nSYS_HAID=0G:1E:22:33:44:55\nWOL_HAID=a:b:c:d:e:f\nWOL_PORT=9\n", false,
                     "SYS_HAID \"0G:1E:22:33:44:55\""},
        SettingsCase{"WOL_PORT 0", "[DEFAULT]\nSYS_HAID=0:1:2:3:4:5\nWOL_HAID=a:b:c:d:e:f\nWOL_PORT=0\n", false,
                     "WOL_PORT is 0"},
        SettingsCase{"WOL_PORT missing", "[DEFAULT]\nSYS_HAID=0:1:2:3:4:5\nWOL_HAID=a:b:c:d:e:f\n", false,
                     "WOL_PORT is 0 or missing"},
        SettingsCase{"WOL_PORT beyond 65535", "[DEFAULT]\nSYS_HAID=0:1:2:3:4:5\nWOL_HAID=a:b:c:d:e:f\nWOL_PORT=70000\n",
                     false, "WOL_PORT 70000 is not a port number"},
        SettingsCase{"PC address empty", "[DEFAULT]\nSYS_HAID=0:1:2:3:4:5\nWOL_HAID=\nWOL_PORT=9\n", false,
                     "WOL_HAID is empty"},
        SettingsCase{"other section", "[OTHER]\nSYS_HAID=0:1:2:3:4:5\nWOL_HAID=a:b:c:d:e:f\nWOL_PORT=9\n", false,
                     "SYS_HAID is empty"}));

struct OffTimeCase {
    const char* text; // the OFF_TIME line, or "" for none
    int used;
    bool corrected;
};

// Quoted so the case without an OFF_TIME line prints as "" instead of nothing.
void PrintTo(const OffTimeCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class OffTimeTest : public testing::TestWithParam<OffTimeCase> {};

// The OFF_TIME line, if any, is appended after an otherwise complete file, so only offTime and
// corrections can differ between cases.
TEST_P(OffTimeTest, StaysWithinWhatTheCountdownFrameCarries) {
    TempFolder folder;
    WriteFile(folder.File("KAVRO-WOL.ini"), std::string("[DEFAULT]\nSYS_HAID=0:1:2:3:4:5\nWOL_HAID=a:b:c:d:e:f\n"
                                                        "WOL_PORT=9\n") + GetParam().text + "\n");
    const AgentSettings settings = ReadAgentSettings(folder.File("KAVRO-WOL.ini"));
    EXPECT_EQ(settings.offTime, GetParam().used);
    EXPECT_EQ(settings.corrections.size(), GetParam().corrected ? 1u : 0u);
    if (GetParam().corrected) {
        EXPECT_NE(settings.corrections.front().find("OFF_TIME"), std::string::npos) << settings.corrections.front();
    }
}

// Values are clamped to 1 through 255 with one correction. For example, 256 gives 255, and 0 or -5
// gives 1. 4294967297 (2^32 + 1) and a 23-digit number also give 255 rather than wrapping. A
// missing line or the non-number "soon" keeps the default 10 with no correction.
INSTANTIATE_TEST_SUITE_P(Values, OffTimeTest,
                         testing::Values(OffTimeCase{"", 10, false}, OffTimeCase{"OFF_TIME=3", 3, false},
                                         OffTimeCase{"OFF_TIME=255", 255, false},
                                         OffTimeCase{"OFF_TIME=256", 255, true},
                                         OffTimeCase{"OFF_TIME=300", 255, true},
                                         OffTimeCase{"OFF_TIME=4294967297", 255, true},
                                         OffTimeCase{"OFF_TIME=99999999999999999999999", 255, true},
                                         OffTimeCase{"OFF_TIME=0", 1, true}, OffTimeCase{"OFF_TIME=-5", 1, true},
                                         OffTimeCase{"OFF_TIME=soon", 10, false}));

TEST(AgentSettingsFileTest, ReadsEveryKeyWithItsDefaults) {
    TempFolder folder;
    const std::string path = folder.File("KAVRO-WOL.ini");
    EXPECT_FALSE(ReadAgentSettings(path).configured) << "no file";
    EXPECT_NE(ReadAgentSettings(path).problems.at(0).find("does not exist"), std::string::npos);
    EXPECT_FALSE(ReadAgentSettings("").configured) << "no data folder";
    EXPECT_NE(ReadAgentSettings("").problems.at(0).find("data folder"), std::string::npos);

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
    // The file EnsureAutostart is expected to write inside the autostart folder it is given.
    std::string Entry() const { return folder.File("autostart/KavroWOL-Agent.desktop"); }
    TempFolder folder;
};

TEST_F(AutostartTest, WritesAnEntryWhenThereIsNone) {
    // The autostart folder does not exist yet; EnsureAutostart creates it along with the entry.
    ASSERT_TRUE(EnsureAutostart("/opt/zep/kavro-wol", folder.File("autostart")));
    EXPECT_EQ(AutostartProgram(Entry()), "/opt/zep/kavro-wol");
    EXPECT_NE(ReadFile(Entry()).find("[Desktop Entry]\nType=Application\n"), std::string::npos);
}

TEST_F(AutostartTest, TheSamePathInOtherLetterCaseCountsAsPresent) {
    std::filesystem::create_directories(folder.File("autostart"));
    // Same path in other letter case, so the entry counts as present and the file must stay
    // exactly as it was.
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
    // Quotes, a space and "$HOME" must come back unchanged through AutostartProgram. The second
    // call finds the entry present and still returns true.
    const std::string path = "/home/teacher/my \"tools\"/$HOME/kavro-wol";
    ASSERT_TRUE(EnsureAutostart(path, folder.File("autostart")));
    EXPECT_EQ(AutostartProgram(Entry()), path);
    EXPECT_TRUE(EnsureAutostart(path, folder.File("autostart")));
}

// Any install path gives an entry that desktops accept and that starts this program: "%" doubled, the
// path quoted when it holds a reserved character, and the string escapes on top.
TEST_F(AutostartTest, EveryInstallPathGivesAValidEntryThatStartsIt) {
    struct Case {
        const char* what;
        std::string path;
        std::string exec; // the Exec line expected, or "" for no check of its spelling
    };
    // The percent sign is always doubled. A space or quote makes the path quoted, and inside
    // quotes each quote, backslash, dollar and backtick gets a backslash, which the string escape
    // then doubles. So the path's one backslash appears as four in the file, and "$HOME" as two
    // backslashes before the dollar.
    const std::vector<Case> cases{
        {"plain", "/usr/bin/kavro-wol", "Exec=/usr/bin/kavro-wol\n"},
        {"percent only", "/opt/100%/kavro-wol", "Exec=/opt/100%%/kavro-wol\n"},
        {"space, percent and quote", "/home/teacher/my \"tools\"/100% sure/kavro-wol",
         "Exec=\"/home/teacher/my \\\\\"tools\\\\\"/100%% sure/kavro-wol\"\n"},
        {"backslash, dollar and backtick", "/srv/a\\b/$HOME/`x`/kavro-wol",
         "Exec=\"/srv/a\\\\\\\\b/\\\\$HOME/\\\\`x\\\\`/kavro-wol\"\n"},
        {"shell characters", "/srv/it's (new) #1 & more; <x>|y ~z * ?/kavro-wol", ""},
        {"tab and line break", "/srv/tab\there/new\nline/kavro-wol", ""},
    };
    // The Qt application is created before QProcess runs the validator.
    test::EnsureQtApplication();
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    // Without the validator, each case is still written and read back but not validated.
    if (validator.isEmpty()) std::printf("desktop-file-validate is not installed: entries are not validated\n");
    for (const Case& c : cases) {
        // Cleared each time so every case writes a fresh entry.
        std::filesystem::remove_all(folder.File("autostart"));
        ASSERT_TRUE(EnsureAutostart(c.path, folder.File("autostart"))) << c.what;
        const std::string written = ReadFile(Entry());
        if (!c.exec.empty()) {
            EXPECT_NE(written.find("\n" + c.exec), std::string::npos) << c.what << ":\n" << written;
        }
        EXPECT_EQ(AutostartProgram(Entry()), c.path) << c.what;
        // Present as written: not written again.
        WriteFile(Entry(), written + "# kept\n");
        EXPECT_TRUE(EnsureAutostart(c.path, folder.File("autostart"))) << c.what;
        EXPECT_EQ(ReadFile(Entry()), written + "# kept\n") << c.what;

        if (validator.isEmpty()) continue;
        QProcess validate;
        // Merged so the validator's messages, from either stream, appear in the failure output.
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(validator, {QString::fromStdString(Entry())});
        ASSERT_TRUE(validate.waitForFinished(10000)) << c.what;
        EXPECT_EQ(validate.exitCode(), 0) << c.what << ": " << validate.readAll().toStdString() << "\n" << written;
    }
}

// An old quoted entry with an undoubled "%" does not count as this path. It is rewritten unquoted
// with "%%", since "/opt/100%/kavro-wol" has no reserved character. The entry with "--debug"
// matches the path in other letter case and is kept with its argument.
TEST_F(AutostartTest, AnEntryWithoutTheEscapesIsRewrittenAndArgumentsAfterTheProgramAreKept) {
    std::filesystem::create_directories(folder.File("autostart"));
    // As the agent wrote it before: quoted, but "%" not doubled (desktops take "%/" for a field code).
    WriteFile(Entry(), "[Desktop Entry]\nType=Application\nExec=\"/opt/100%/kavro-wol\"\n");
    ASSERT_TRUE(EnsureAutostart("/opt/100%/kavro-wol", folder.File("autostart")));
    EXPECT_NE(ReadFile(Entry()).find("\nExec=/opt/100%%/kavro-wol\n"), std::string::npos) << ReadFile(Entry());

    const std::string withDebug = "[Desktop Entry]\nType=Application\nExec=/OPT/zep/kavro-wol --debug\n";
    WriteFile(Entry(), withDebug);
    ASSERT_TRUE(EnsureAutostart("/opt/zep/kavro-wol", folder.File("autostart")));
    EXPECT_EQ(ReadFile(Entry()), withDebug);
}

TEST_F(AutostartTest, AFolderThatCannotBeMadeFails) {
    // A plain file where the folder's parent should be makes the autostart folder impossible to
    // create, so EnsureAutostart returns false.
    WriteFile(folder.File("blocked"), "a file, not a folder");
    EXPECT_FALSE(EnsureAutostart("/opt/zep/kavro-wol", folder.File("blocked/autostart")));
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
