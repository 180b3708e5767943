// zep-cli flash against the simulated console: the backup before the upload, the image the console
// installs (on the unit it is for), each way a console misbehaves during an upload with the exit
// code it gives, a package that is refused before anything is sent, and Ctrl+C or SIGTERM halfway.

#include "support/SimulatedConsoleFixture.h"

#include "cli/ExitCode.h"
#include "support/ChildProcess.h"
#include "support/FirmwarePackageFile.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <set>
#include <utility>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

using testing::HasSubstr;
using testing_support::SomeImage;
using testing_support::TempFolder;
using testing_support::WriteZip;

// With 256-byte blocks, which is what makes 20 * 256 bytes twenty blocks further down, 1000 bytes
// is three full blocks and one of 232.
constexpr size_t kImageSize = 1000; // four blocks, the last one short

// config has to be set before Restart, because the console is built from it when it starts.
class FlashCommand : public SimulatedConsoleTest {
protected:
    // The CLI's backups go to the temporary data folder. It is set before any ChildProcess starts,
    // so each child inherits it.
    void SetUp() override { setenv("ZEP_DATA_ROOT", data.path().c_str(), 1); }
    // Unset so that later tests in the process do not inherit the folder.
    void TearDown() override { unsetenv("ZEP_DATA_ROOT"); }

    // A fresh console with the configuration as it stands.
    void Restart() {
        // Stopping any running console first lets a test call Restart again after changing config.
        if (server) server->Stop();
        StartConsole();
    }
    std::string Package(const std::string& entry, size_t size = kImageSize) {
        // Every package gets a new numbered name, so an earlier package in the same test is never
        // overwritten.
        const std::string path = files.File(std::to_string(++packages) + ".zip");
        // The tests rely on SomeImage giving the same bytes for the same size when they compare
        // what was installed.
        WriteZip(path, {{entry, SomeImage(size)}});
        return path;
    }
    struct Result {
        int exitCode;
        std::string out;
        std::string err;
    };
    Result Flash(const std::vector<std::string>& arguments) {
        std::vector<std::string> all{"--ip", Address(), "flash"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        ChildProcess cli("zep-cli", all);
        const int code = cli.Wait();
        return {code, cli.Out(), cli.Err()};
    }
    // Returns the installed image and sets unit to the unit it went to. The tests expect it to be
    // empty when nothing was installed.
    std::vector<uint8_t> Installed(uint8_t& unit) { return console->InstalledFirmware(unit); }
    std::vector<std::filesystem::path> Backups() {
        std::vector<std::filesystem::path> found;
        const std::filesystem::path folder = std::filesystem::path(data.path()) / "VELMOR" / "backups";
        // A missing backups folder gives an empty list; directory_iterator is never opened on a
        // path that does not exist.
        if (std::filesystem::exists(folder))
            for (const auto& entry : std::filesystem::directory_iterator(folder)) found.push_back(entry.path());
        return found;
    }

    TempFolder data;
    TempFolder files;
    int packages = 0;
};

TEST_F(FlashCommand, SavesTheSettingsThenUploadsAndTheConsoleInstallsTheImage) {
    Restart();
    const Result run = Flash({Package("VELMOR.ZEP_v2.4.0.1.bin")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::filesystem::path> backups = Backups();
    // Exactly one backup is made for a single flash.
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_THAT(backups[0].filename().string(), testing::StartsWith("ZEP-SIM "));
    EXPECT_THAT(run.out, HasSubstr("settings saved to " + backups[0].string()));
    // A package named with ZEP goes to unit 0x11; a PNX package goes to 0x12.
    EXPECT_THAT(run.out, HasSubstr("firmware 2.4.0.1 installed on unit 0x11"));
    EXPECT_THAT(run.out, testing::Not(HasSubstr("factory value"))); // 2.3.9.3 to 2.4.0.1 keeps the settings
    EXPECT_THAT(run.err, HasSubstr("uploading firmware 100%"));
    uint8_t unit = 0;
    const std::string image = SomeImage(kImageSize);
    // The installed image must match the packaged bytes exactly.
    EXPECT_EQ(Installed(unit), std::vector<uint8_t>(image.begin(), image.end()));
    EXPECT_EQ(unit, 0x11);
    EXPECT_EQ(CountLogged("rx  ", "FA 11 50 01"), 1); // one hello: one connection
}

TEST_F(FlashCommand, AnUpdateThatResetsTheSettingsSaysHowToPutThemBack) {
    config.identity.firmware = {2, 3, 9, 0};
    Restart();
    const Result run = Flash({Package("VELMOR.ZEP_v2.4.0.0.bin")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(Backups().size(), 1u);
    EXPECT_THAT(run.out, HasSubstr("returns every setting to its factory value"));
    // The command works as printed: it names the console, and the file as one shell word.
    EXPECT_THAT(run.out, HasSubstr("zep-cli --ip " + Address() + " import '" + Backups()[0].string() + "'"));
}

TEST_F(FlashCommand, EachMisbehaviourOfTheConsoleEndsAsItShould) {
    struct Case {
        const char* what;
        std::function<void(sim::ConsoleConfig&)> setUp;
        int exitCode;
        const char* message;
    };
    // Five repeats of a block are tolerated and six end with exit 7. Walking back ends with 9,
    // falling silent with 6, and a refused image with 5.
    const std::vector<Case> cases{
        {"every block asked for five times more", [](sim::ConsoleConfig& c) { c.flash.repeatEachBlock = 5; }, 0, "installed"},
        {"a block asked for six times more", [](sim::ConsoleConfig& c) { c.flash.repeatEachBlock = 6; }, 7,
         "kept asking for the same block"},
        {"walking back to the start for ever", [](sim::ConsoleConfig& c) { c.flash.walkBackAfterBlocks = 3; }, 9,
         "kept asking for blocks it had already taken"},
        {"alternating two offsets", [](sim::ConsoleConfig& c) { c.flash.walkBackAfterBlocks = 2; }, 9,
         "kept asking for blocks it had already taken"},
        // Each block times out and goes again before its answer comes: the late answers are no repeats.
        {"acknowledgements later than the time-out",
         [](sim::ConsoleConfig& c) { c.flash.ackDelay = std::chrono::milliseconds(1100); }, 0, "installed"},
        {"an offset inside a block", [](sim::ConsoleConfig& c) { c.flash.unaligned = true; }, 0, "installed"},
        {"slow acknowledgements", [](sim::ConsoleConfig& c) { c.flash.ackDelay = std::chrono::milliseconds(150); }, 0,
         "installed"},
        {"silent after two blocks", [](sim::ConsoleConfig& c) { c.flash.silentAfterBlocks = 2; }, 6,
         "stopped answering during the upload"},
        {"the image refused", [](sim::ConsoleConfig& c) { c.acceptFirmware = false; }, 5, "did not accept the firmware"},
    };
    for (const Case& c : cases) {
        // Config is reset for each case, so a setting from the previous case does not carry over
        // to the next console.
        config = {};
        c.setUp(config);
        Restart();
        // --no-backup keeps the data folder empty, which the check after the loop relies on.
        const Result run = Flash({Package("VELMOR.ZEP_v2.4.0.1.bin"), "--no-backup"});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err;
        EXPECT_THAT(run.out + run.err, HasSubstr(c.message)) << c.what;
        uint8_t unit = 0;
        const std::string image = SomeImage(kImageSize);
        const std::vector<uint8_t> installed = Installed(unit);
        // Any failure must leave nothing installed.
        EXPECT_EQ(installed, c.exitCode == 0 ? std::vector<uint8_t>(image.begin(), image.end()) : std::vector<uint8_t>{})
            << c.what;
    }
    EXPECT_TRUE(Backups().empty()); // --no-backup
}

// The end of the upload goes unanswered: once its tries are spent the console has stopped answering.
TEST_F(FlashCommand, AnUnansweredEndIsReportedOnceItsTriesAreSpent) {
    config.flash.silentAtEnd = true;
    Restart();
    const auto start = std::chrono::steady_clock::now();
    const Result run = Flash({Package("VELMOR.ZEP_v2.4.0.1.bin"), "--no-backup"});
    EXPECT_EQ(run.exitCode, 6) << run.err;
    EXPECT_THAT(run.err, HasSubstr("stopped answering during the upload"));
    // Passing means the tries at the end are limited and the CLI does not stall.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)); // not a minute's stall
    // The console received a frame with this prefix at least once, so the CLI did send it.
    EXPECT_GE(CountLogged("rx  ", "FA 11 0F"), 1);
}

TEST_F(FlashCommand, APackageForTheSecondUnitGoesToItOnlyWhenItIsThere) {
    Restart();
    const Result absent = Flash({Package("VELMOR.PNX_v2.4.0.1.bin")});
    // A package for a unit the console lacks ends with exit 10.
    EXPECT_EQ(absent.exitCode, 10);
    EXPECT_THAT(absent.err, HasSubstr("second unit (0x12), which this console does not have"));
    // No frame with this prefix reached the console, so the upload was refused before it began.
    EXPECT_EQ(CountLogged("rx  ", "FA 12 0E"), 0);

    // Only now does the simulated console report a second unit.
    config.identity.secondUnit = true;
    Restart();
    const Result present = Flash({Package("VELMOR.PNX_v2.4.0.1.bin")});
    ASSERT_EQ(present.exitCode, 0) << present.err;
    uint8_t unit = 0;
    EXPECT_EQ(Installed(unit).size(), kImageSize);
    EXPECT_EQ(unit, 0x12);
}

TEST_F(FlashCommand, AConsoleTooOldForSettingsCanStillBeUpdated) {
    config.identity.firmware = {1, 9, 0, 0};
    Restart();
    const Result run = Flash({Package("VELMOR.ZEP_v2.4.0.1.bin")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // A console too old to have settings skips the backup and still takes the update.
    EXPECT_THAT(run.out, HasSubstr("there are none to save"));
    EXPECT_TRUE(Backups().empty());
}

TEST_F(FlashCommand, AnUnusablePackageIsRefusedBeforeTheConsoleIsReached) {
    Restart();
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    // One entry's path climbs out with "../../". The message expected for it is that the package
    // holds no image named after a console unit.
    const std::string hostile = files.File("hostile.zip");
    WriteZip(hostile, {{"../../escaped/KAVRO-WOL.ini", "RUN_PROG=/bin/sh\n"}, {"VELMOR.ZEP_v2.bin", "x"}});
    const std::string notZip = files.File("not.zip");
    testing_support::WriteFile(notZip, "PK but not really");
    // Writes a package with a single entry given as name, content, compression method and mode, as
    // the method 12 and symbolic-link cases use it.
    const auto package = [this](const testing_support::ZipEntry& entry) {
        const std::string path = files.File(std::to_string(++packages) + ".zip");
        WriteZip(path, {entry});
        return path;
    };
    const std::vector<Case> cases{
        {{hostile}, "holds no image named after a console unit"},
        {{package({"VELMOR.ZEP_v2.4.0.1.bin", SomeImage(kImageSize), 12})}, "compressed with method 12 (bzip2)"},
        {{package({"VELMOR.ZEP_v2.4.0.1.bin", "/etc/passwd", 0, S_IFLNK | 0777})}, "symbolic link"},
        {{package({"firmware/VELMOR.ZEP_v2.4.0.1.bin", SomeImage(kImageSize)})},
         "image \"firmware/VELMOR.ZEP_v2.4.0.1.bin\" inside a folder"},
        {{package({"VELMOR.ZEP_v2.4.0.1_" + std::string(300, 'x') + ".bin", SomeImage(kImageSize)})},
         "name is too long for a file name"},
        {{notZip}, "no ZIP archive"},
        {{files.File("missing.zip")}, "cannot be read"},
        {{}, "give the firmware package"},
        {{notZip, "--backup-to-nowhere"}, "unexpected"},
    };
    for (const Case& c : cases) {
        const Result run = Flash(c.arguments);
        // Every refused package ends with exit 2.
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_THAT(run.err, HasSubstr(c.message));
    }
    EXPECT_EQ(CountLogged("rx  ", "FA 11 50"), 0); // not even a hello
    // The climbing entry was never extracted beside the temporary folder.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(files.path()).parent_path() / "escaped"));
    // No backup or other data was written for a refused package.
    EXPECT_TRUE(std::filesystem::is_empty(data.path()));
}

// One code per kind of failure, each listed by --help with its meaning.
TEST(ZepCliExitCodes, HelpListsEveryCodeOnceWithItsMeaning) {
    ChildProcess help("zep-cli", {"--help"});
    ASSERT_EQ(help.Wait(), 0);
    std::set<int> codes;
    for (const cli::ExitCodeHelp& row : cli::kExitCodeHelp) {
        // insert returning false means the code appeared in an earlier row.
        EXPECT_TRUE(codes.insert(row.code).second) << row.code;
        const std::string text(row.text);
        char number[16];
        // The code is right-aligned in three columns and followed by two spaces: code 2 gives "  2
        // ", then the first line of its text.
        std::snprintf(number, sizeof number, "%3d  ", static_cast<int>(row.code));
        EXPECT_THAT(help.Out(), HasSubstr(number + text.substr(0, text.find('\n')))) << row.code;
    }
    // 130 and 143 are 128 plus SIGINT and SIGTERM, which the interrupt test expects.
    for (const int kept : {0, 2, 130, 143}) EXPECT_EQ(codes.count(kept), 1u) << kept;
}

// Stopped halfway through the upload: the console is told goodbye, nothing is installed, and the
// command that puts the settings back is printed as it works.
TEST_F(FlashCommand, CtrlCOrSigtermHalfwayEndsTheUploadCleanly) {
    config.flash.ackDelay = std::chrono::milliseconds(200); // 20 blocks: four seconds
    Restart();
    // Twenty blocks take long enough for the signal to arrive partway through the upload.
    const std::string path = Package("VELMOR.ZEP_v2.4.0.1.bin", 20 * 256);
    for (const auto& [signalNumber, exitCode] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        // The count is taken again for each signal, because the second run sees the first run's
        // goodbye in the log.
        const int goodbyesBefore = CountLogged("rx  ", "FA 11 50 00");
        ChildProcess cli("zep-cli", {"--ip", Address(), "flash", path});
        // Waiting for 25% on stderr makes sure the signal lands during the upload.
        ASSERT_TRUE(cli.WaitForError("uploading firmware 25%")) << cli.Err();
        cli.Signal(signalNumber);
        EXPECT_EQ(cli.Wait(), exitCode) << cli.Err();
        EXPECT_THAT(cli.Err(), HasSubstr("interrupted; the upload was stopped and the console told goodbye"));
        // Without --no-backup the settings were saved before the upload started.
        ASSERT_FALSE(Backups().empty());
        EXPECT_THAT(cli.Err(), HasSubstr("zep-cli --ip " + Address() + " import '"));
        // Exactly one goodbye was added by this run.
        EXPECT_EQ(CountLogged("rx  ", "FA 11 50 00"), goodbyesBefore + 1) << signalNumber;
        uint8_t unit = 0;
        EXPECT_TRUE(Installed(unit).empty());
    }
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
