// Export and import against the simulated console over the real UDP link, in-process as the
// utility's buttons run them and through zep-cli.

#include "support/SimulatedConsoleFixture.h"

#include "support/ConsoleLogReading.h"

#include "protocol/CommandCatalogue.h"
#include "protocol/ConfigTransfer.h"
#include "protocol/HexRecord.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

using Region = std::pair<uint32_t, size_t>;

// Each test gets a folder of its own and reads the console's log to check which writes and system
// commands reached the console.
class ConfigFileOverUdp : public SimulatedConsoleTest {
protected:
    void SetUp() override {
        // The process id and the test's name keep parallel runs and successive tests from sharing
        // files.
        dir = std::filesystem::temp_directory_path() /
              ("zep-config-udp-" + std::to_string(getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The writes the console's log records, as (address, length) pairs from WritesInLog, compared
    // in order against Expected.
    std::vector<Region> LoggedWrites() { return WritesInLog(Log()); }
    // Counts received lines of the log that carry the system command with this action: action 0x3C
    // gives "FA 11 40 3C". The buffer holds those eleven characters and the terminating zero.
    int LoggedSystemCommands(uint8_t action) {
        char bytes[16];
        std::snprintf(bytes, sizeof bytes, "FA 11 40 %02X", action);
        return CountLogged("rx  ", bytes);
    }
    // The writes an import must make, in ImportWritePlan's order, with the 29 bytes at 0x010
    // appended last only when the network question was answered yes.
    static std::vector<Region> Expected(const SettingsImage& image, bool network) {
        std::vector<Region> writes;
        for (const ConfigRegion& r : ImportWritePlan(image)) writes.emplace_back(r.address, r.length);
        if (network) writes.emplace_back(0x010, 29);
        return writes;
    }

    // Rewrites the file's data records at these addresses with other bytes and correct checksums.
    void ChangeRecords(const std::filesystem::path& path, const std::vector<uint32_t>& addresses) {
        std::ifstream in(path, std::ios::binary);
        std::string text, line;
        int changed = 0;
        while (std::getline(in, line)) {
            uint32_t address = 0;
            std::vector<uint8_t> data;
            // Only lines that parse as records with data and start at one of the addresses change;
            // an address inside a record matches nothing.
            if (ParseHexRecord(line, address, data) > 0 &&
                std::find(addresses.begin(), addresses.end(), address) != addresses.end()) {
                // The arithmetic runs in int and is cut back to a byte: 0x00 becomes 0x02 and 0x10
                // becomes 0xF2.
                for (uint8_t& byte : data) byte = static_cast<uint8_t>(~byte + 3);
                // WriteHexRegion writes the record anew into text for the same address and length,
                // so its checksum matches the new bytes.
                WriteHexRegion(address, data.size(), data.data(), text);
                ++changed;
            } else {
                // std::getline drops only the '\n', so the line still ends in '\r' and adding "\n"
                // restores the file's "\r\n".
                text += line + "\n";
            }
        }
        // Every address must have matched a record, or a test could pass without its changes
        // having been made.
        ASSERT_EQ(changed, static_cast<int>(addresses.size()));
        // Truncating keeps the file from holding any tail of its old text.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

    // The console's memory holds the file's bytes in every region of the file (the network block
    // only when it was written).
    void ExpectConsoleHoldsFile(const std::filesystem::path& path, bool network) {
        // The file is parsed by ApplyConfigurationFile into an image that starts zeroed; anything
        // but Applied ends the check.
        SettingsImage fromFile{};
        ASSERT_EQ(ApplyConfigurationFile(path, "", &fromFile).status, ConfigReadStatus::Applied);
        const std::vector<uint8_t> memory = console->Memory().Snapshot();
        // Each export region of the console's memory is compared byte for byte with the file's
        // image; a failure prints the region's address in hex.
        for (const ConfigRegion& region : kExportRegions) {
            if (region.address == kNetworkBlock.address && !network) continue;
            EXPECT_TRUE(std::equal(memory.begin() + region.address, memory.begin() + region.address + region.length,
                                   ImageBytesAt(fromFile, region.address, region.length)))
                << std::hex << region.address;
        }
    }

    // The log is guarded by logLock, so clearing takes the same lock; tests clear it after
    // connecting and exporting so only the import's traffic is counted.
    void ClearLog() {
        std::lock_guard guard(logLock);
        log.clear();
    }

    // The utility's way: everything queued at once, the pause handling replies.
    ImportReport ImportAsTheUtility(const std::filesystem::path& path, bool network) {
        ImportHooks hooks;
        // The network question is answered with the value given, without asking anyone.
        hooks.askApplyNetwork = [network] { return network; };
        // Each pause the import asks for runs the host's event pump for that long, so replies
        // arriving during the pause are handled.
        hooks.sleep = [this](std::chrono::milliseconds pause) { host.PumpFor(pause); };
        const ImportReport report = ImportConfiguration(function, path, hooks);
        // ImportConfiguration queues the writes; waiting up to 20 s for an empty queue lets the
        // checks see everything the console received.
        EXPECT_TRUE(Until([this] { return link.QueuedBytes() == 0; }, 20s));
        return report;
    }

    using Run = CliRun;
    // Runs zep-cli against this console's address; the result carries exitCode and output.
    Run ZepCli(const std::string& arguments) { return RunZepCli(Address(), arguments); }

    std::filesystem::path dir;
};

// Nine changed records, the one at 0x010 among them, must come back as the write plan plus the
// network block, then exactly one after-import system command, and the console must then hold the
// file.
TEST_F(ConfigFileOverUdp, ChangedFileImportedLandsInTheConsoleInTheTablesOrder) {
    StartConsole();
    FillConsoleMemory();
    ConnectUntilReady();
    const std::filesystem::path path = dir / "room.cfg";
    ASSERT_EQ(ExportConfiguration(function, path), ExportStatus::Written);
    ChangeRecords(path, {0x010, 0x020, 0x030, 0x100, 0x1A0, 0x1000, 0x2400, 0x37F0, 0x4FF0});
    // Clearing here drops the connection's and the export's traffic, so LoggedWrites sees only the
    // import.
    ClearLog();

    const ImportReport report = ImportAsTheUtility(path, true);
    EXPECT_TRUE(report.networkAsked);
    EXPECT_EQ(LoggedWrites(), Expected(link.image, true));
    EXPECT_EQ(LoggedSystemCommands(kSysAfterImport), 1);
    ExpectConsoleHoldsFile(path, true);
}

// The records changed at 0x010 and after it reach into the 29 bytes from 0x010; answering no must
// leave those bytes as they were while the file's other regions still land.
TEST_F(ConfigFileOverUdp, AnsweringNoKeepsTheConsolesNetworkBlock) {
    StartConsole();
    FillConsoleMemory();
    ConnectUntilReady();
    const std::vector<uint8_t> networkBefore = console->Memory().Read(0x010, 29);
    const std::filesystem::path path = dir / "room.cfg";
    ASSERT_EQ(ExportConfiguration(function, path), ExportStatus::Written);
    ChangeRecords(path, {0x010, 0x020, 0x030});
    ClearLog();

    ImportAsTheUtility(path, false);
    EXPECT_EQ(LoggedWrites(), Expected(link.image, false));
    EXPECT_EQ(console->Memory().Read(0x010, 29), networkBefore);
    ExpectConsoleHoldsFile(path, false);
}

// Byte 0 is set to 0x12, the unit kind a later test gives to a module, before connecting: the
// export must then hold no line starting ":104" and the import must write nothing at or above
// 0x4000.
TEST_F(ConfigFileOverUdp, WithoutTheExtendedRegionNothingAt0x4000IsExportedOrWritten) {
    StartConsole();
    FillConsoleMemory();
    std::vector<uint8_t> memory = console->Memory().Snapshot();
    memory[0] = 0x12;
    console->Memory().Restore(memory);
    ConnectUntilReady();
    const std::filesystem::path path = dir / "room.cfg";
    ASSERT_EQ(ExportConfiguration(function, path), ExportStatus::Written);
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_THAT(text, testing::Not(testing::HasSubstr("\n:104")));
    ClearLog();
    ImportAsTheUtility(path, false);
    for (const Region& write : LoggedWrites()) EXPECT_LT(write.first, 0x4000u);
}

// zep-cli's export and the utility's must match byte for byte, and zep-cli's import must make the
// writes the utility's would; the image is copied before disconnecting so Expected is built from
// what the utility read.
TEST_F(ConfigFileOverUdp, ZepCliExportsTheSameFileAndImportsWithTheSameWrites) {
    StartConsole();
    FillConsoleMemory();
    const std::filesystem::path cliFile = dir / "cli.cfg";
    Run run = ZepCli("export " + cliFile.string());
    ASSERT_EQ(run.exitCode, 0) << run.output;

    ConnectUntilReady();
    const std::filesystem::path ownFile = dir / "own.cfg";
    ASSERT_EQ(ExportConfiguration(function, ownFile), ExportStatus::Written);
    std::ifstream a(cliFile, std::ios::binary), b(ownFile, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));
    const SettingsImage image = link.image;
    function.Disconnect();

    // The changes include 0x010, so "--network yes" must add the network block as the last write.
    ChangeRecords(cliFile, {0x010, 0x0E0, 0x3400});
    ClearLog();
    run = ZepCli("import " + cliFile.string() + " --network yes");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, testing::HasSubstr("network settings written"));
    EXPECT_EQ(LoggedWrites(), Expected(image, true));
    EXPECT_EQ(LoggedSystemCommands(kSysAfterImport), 1);
    ExpectConsoleHoldsFile(cliFile, true);
}

// Without --network, zep-cli leaves the network block alone and its output names "--network yes"
// as the way to write it.
TEST_F(ConfigFileOverUdp, ZepCliImportWithoutAnswerToTheQuestionKeepsTheNetwork) {
    StartConsole();
    FillConsoleMemory();
    const std::vector<uint8_t> networkBefore = console->Memory().Read(0x010, 29);
    const std::filesystem::path path = dir / "cli.cfg";
    ASSERT_EQ(ZepCli("export " + path.string()).exitCode, 0);
    ChangeRecords(path, {0x010});
    const Run run = ZepCli("import " + path.string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, testing::HasSubstr("--network yes"));
    EXPECT_EQ(console->Memory().Read(0x010, 29), networkBefore);
}

// A backup damaged in one of the ways a file gets damaged, made from a good export.
struct DamagedFile {
    const char* name;
    // Damages the text (or makes the path a folder); returns the number of the line it broke, or 0.
    std::function<size_t(std::string& text, const std::filesystem::path& path)> damage;
    ConfigReadStatus status;
    std::string message; // what zep-cli says after the file's name; {line} is the broken line
    bool makesPath = false; // damage made the path itself (a folder, a pipe, a link)
};

// The text up to the end of the line that holds position `at`.
void CutAfterLineAt(std::string& text, size_t at) { text.resize(text.find("\r\n", at) + 2); }

// The number of the line that holds position `at`, counted from 1.
size_t LineAt(const std::string& text, size_t at) {
    return 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// Built once on first call and shared by every run of the damaged-file test.
const std::vector<DamagedFile>& DamagedFiles() {
    static const std::vector<DamagedFile> files = {
        {"oneBadChecksum",
         [](std::string& text, const std::filesystem::path&) {
             // Adding 1 skips the '\n', so record is the position of that record's ':'.
             const size_t record = text.find("\n:1000E000") + 1; // a record in the middle
             // The character before the '\r' is the checksum's last digit; '0' becomes '1' and any
             // other digit becomes '0', so the sum breaks while the length stays.
             const size_t checksum = text.find('\r', record) - 1;
             text[checksum] = text[checksum] == '0' ? '1' : '0';
             return LineAt(text, record);
         },
         ConfigReadStatus::Damaged, "is damaged: line {line}, bad checksum"},
        {"cutTo40Percent",
         [](std::string& text, const std::filesystem::path&) {
             // For a 30000-byte text the cut falls at 12000; a cut just after a line end would
             // leave whole lines, so it steps back five characters into the record before.
             size_t end = text.size() * 4 / 10;
             if (text[end - 1] == '\n' || text[end - 1] == '\r') end -= 5; // inside a record, as a copy cut short ends
             text.resize(end);
             // The last kept character lies on the record cut short, so that is the line named.
             return LineAt(text, end - 1);
         },
         ConfigReadStatus::Damaged, "is damaged: line {line}, wrong length"},
        {"digitsLeftOver",
         [](std::string& text, const std::filesystem::path&) {
             const size_t record = text.find("\n:10100000") + 1;
             // Two extra hex digits before the '\r' make the record longer than its stated count,
             // hence "wrong length".
             text.insert(text.find('\r', record), "00");
             return LineAt(text, record);
         },
         ConfigReadStatus::Damaged, "is damaged: line {line}, wrong length"},
        {"aLineOfText",
         [](std::string& text, const std::filesystem::path&) {
             const size_t at = text.find("\n:10200000") + 1;
             // The inserted line starts where the record started, so the line number at that
             // position is the text line's.
             text.insert(at, "room 101 after the summer\r\n");
             return LineAt(text, at);
         },
         ConfigReadStatus::Damaged, "is damaged: line {line}, not a record"},
        {"empty",
         [](std::string& text, const std::filesystem::path&) {
             text.clear();
             return size_t{0};
         },
         ConfigReadStatus::NoSettings, "holds no settings"},
        {"headerOnly",
         [](std::string& text, const std::filesystem::path&) {
             // Everything before the first ':' is the header, so only the header stays and no
             // record remains.
             text.resize(text.find(':'));
             return size_t{0};
         },
         ConfigReadStatus::NoSettings, "holds no settings"},
        {"aFolder",
         [](std::string&, const std::filesystem::path& path) {
             // The path becomes a folder and makesPath is set, so Make writes no text over it.
             std::filesystem::create_directory(path);
             return size_t{0};
         },
         ConfigReadStatus::NotAFile, "is a folder", true},
        {"cutAtALineEnd",
         [](std::string& text, const std::filesystem::path&) {
             // Cutting at a line end leaves every kept record whole, so the file lacks only its
             // end record, unlike cutTo40Percent.
             CutAfterLineAt(text, text.size() * 4 / 10);
             return size_t{0};
         },
         ConfigReadStatus::NoEndRecord, "ends before its end record"},
        {"withoutItsEndRecord",
         [](std::string& text, const std::filesystem::path&) {
             // rfind finds the last end record; resize drops it and everything after it.
             text.resize(text.rfind(":00000001FF"));
             return size_t{0};
         },
         ConfigReadStatus::NoEndRecord, "ends before its end record"},
        {"headerAndOneRecord",
         [](std::string& text, const std::filesystem::path&) {
             // The first line end after the first ':' keeps the header and exactly one record.
             CutAfterLineAt(text, text.find(':'));
             return size_t{0};
         },
         ConfigReadStatus::NoEndRecord, "ends before its end record"},
        {"movedOutOfTheSettings",
         [](std::string& text, const std::filesystem::path&) {
             // A record inserted ahead of every other record must leave the file holding no
             // settings.
             text.insert(text.find(':'), ":020000040001F9\r\n");
             return size_t{0};
         },
         ConfigReadStatus::NoSettings, "holds no settings"},
        {"aRecordAfterTheEnd",
         [](std::string& text, const std::filesystem::path&) {
             // LineAt at the final '\n' counts only the newlines before it, so it names the
             // appended line.
             text += ":0300300002337A1E\r\n";
             return LineAt(text, text.size() - 1);
         },
         ConfigReadStatus::Damaged, "is damaged: line {line}, a record after the end record"},
        {"aLineTooLong",
         [](std::string& text, const std::filesystem::path&) {
             const size_t at = text.find("\n:10200000") + 1;
             text.insert(at, std::string(5000, 'A') + "\r\n");
             return LineAt(text, at);
         },
         ConfigReadStatus::Damaged, "is damaged: line {line}, line too long"},
        {"tooLarge",
         [](std::string& text, const std::filesystem::path&) {
             // kMaxConfigFileBytes newlines after the header make the file longer than that limit
             // by the whole good text.
             text.insert(text.find(':'), std::string(kMaxConfigFileBytes, '\n'));
             return size_t{0};
         },
         ConfigReadStatus::TooLarge, "is too large"},
        {"aPipe",
         [](std::string&, const std::filesystem::path& path) {
             // mkfifo makes the path a named pipe; the expected status is NotAFile, not a read of
             // its content.
             EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
             return size_t{0};
         },
         ConfigReadStatus::NotAFile, "is not a regular file", true},
        {"aLinkToDevZero",
         [](std::string&, const std::filesystem::path& path) {
             // The link resolves to a character device, which must be refused the same way as the
             // pipe.
             std::filesystem::create_symlink("/dev/zero", path);
             return size_t{0};
         },
         ConfigReadStatus::NotAFile, "is not a regular file", true},
    };
    return files;
}

class DamagedFileOverUdp : public ConfigFileOverUdp {
protected:
    // Writes the damaged file; returns what zep-cli must say about it.
    static std::string Make(const DamagedFile& c, const std::string& good, const std::filesystem::path& path) {
        // The damage runs on a copy of the good text; when it made the path itself the text is not
        // written.
        std::string text = good;
        const size_t line = c.damage(text, path);
        if (!c.makesPath) std::ofstream(path, std::ios::binary) << text;
        std::string message = "\"" + path.string() + "\" " + c.message;
        if (const size_t at = message.find("{line}"); at != std::string::npos)
            message.replace(at, 6, std::to_string(line));
        return message;
    }
};

// One test loops over every case, so the log and memory checks after the loop cover all of them:
// no write, no after-import command and memory as before.
TEST_F(DamagedFileOverUdp, IsRefusedWholeWithItsLineNamedAndNothingIsWritten) {
    StartConsole();
    FillConsoleMemory();
    const std::vector<uint8_t> memoryBefore = console->Memory().Snapshot();
    ConnectUntilReady();
    const std::filesystem::path good = dir / "good.cfg";
    ASSERT_EQ(ExportConfiguration(function, good), ExportStatus::Written);
    std::ifstream in(good, std::ios::binary);
    const std::string goodText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ClearLog();

    for (const DamagedFile& c : DamagedFiles()) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = dir / (std::string(c.name) + ".cfg");
        const std::string message = Make(c, goodText, path);

        // The utility's button, connected: the file is read and refused.
        const SettingsImage imageBefore = link.image;
        // The network answer is yes, so no refusal can come from the question.
        const ImportReport report = ImportAsTheUtility(path, true);
        EXPECT_EQ(report.read.status, c.status);
        EXPECT_TRUE(report.writes.empty());
        EXPECT_FALSE(report.finished);
        // The utility's image of the console must not change either, since nothing was applied.
        EXPECT_EQ(link.image, imageBefore);

        // zep-cli: refused with the file and the line named, exit 2.
        const Run run = ZepCli("import " + path.string() + " --network yes");
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_THAT(run.output, testing::HasSubstr(message));
        EXPECT_THAT(run.output, testing::HasSubstr("nothing was written"));
    }
    EXPECT_TRUE(LoggedWrites().empty());
    EXPECT_EQ(LoggedSystemCommands(kSysAfterImport), 0);
    EXPECT_EQ(console->Memory().Snapshot(), memoryBefore);
}

// The file's header names ROOM-202 while the console is ROOM-101: exit 1 with "another device"; a
// missing file gets exit 2. Neither may reach a write or the after-import command.
TEST_F(ConfigFileOverUdp, ZepCliRefusesAFileOfAnotherDeviceAndAFileItCannotRead) {
    config.identity.unitName = "ROOM-101";
    StartConsole();
    const std::filesystem::path path = dir / "other.cfg";
    std::ofstream(path, std::ios::binary) << "/* ROOM-202-v2.0.0.0 Configuration File */\r\n\r\n:0300300002337A1E\r\n"
                                          ":00000001FF\r\n";
    Run run = ZepCli("import " + path.string());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_THAT(run.output, testing::HasSubstr("another device"));
    run = ZepCli("import " + (dir / "missing.cfg").string());
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_THAT(run.output, testing::HasSubstr("missing.cfg\" does not exist; nothing was written"));
    EXPECT_TRUE(LoggedWrites().empty());
    EXPECT_EQ(LoggedSystemCommands(kSysAfterImport), 0);
}

TEST_F(ConfigFileOverUdp, AFileOfAnotherUnitKindIsRefusedAndNothingIsWritten) {
    StartConsole();
    FillConsoleMemory();
    // Exported from a module (unit kind 0x12) ...
    std::vector<uint8_t> memory = console->Memory().Snapshot();
    // Byte 0 holds the unit kind: 0x12 while zep-cli exports, 0x11 when it imports.
    memory[0] = 0x12;
    console->Memory().Restore(memory);
    const std::filesystem::path path = dir / "module.cfg";
    ASSERT_EQ(ZepCli("export " + path.string()).exitCode, 0);
    // ... imported into the main unit (0x11) of the same name.
    memory[0] = 0x11;
    console->Memory().Restore(memory);
    ClearLog();

    const Run run = ZepCli("import " + path.string() + " --network yes");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_THAT(run.output, testing::HasSubstr("\"" + path.string() +
                                               "\" holds the settings of another kind of unit (unit kind 0x12, "
                                               "the console is 0x11); nothing was written"));
    EXPECT_TRUE(LoggedWrites().empty());
    EXPECT_EQ(LoggedSystemCommands(kSysAfterImport), 0);
    // The console's memory must equal the restored snapshot with 0x11, so the import changed no
    // byte.
    EXPECT_EQ(console->Memory().Snapshot(), memory);
}

// A file size limit (as a full disk) stops the export halfway: the earlier export stays whole.
TEST_F(ConfigFileOverUdp, AnExportThatCannotBeWrittenWholeLeavesTheEarlierFile) {
    StartConsole();
    FillConsoleMemory();
    const std::filesystem::path path = dir / "room.cfg";
    ASSERT_EQ(ZepCli("export " + path.string()).exitCode, 0);
    std::ifstream in(path, std::ios::binary);
    const std::string earlier((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // Over 20000 bytes is larger than 16 blocks of 512 (8192) or of 1024 (16384) bytes, so the
    // limit stops the new export whichever unit the shell uses.
    ASSERT_GT(earlier.size(), 20000u);
    std::vector<uint8_t> memory = console->Memory().Snapshot();
    // With one byte flipped the new file would differ, so an unchanged file shows the earlier one
    // was kept rather than rewritten.
    memory[0x100] ^= 0xFF; // the new export would differ
    console->Memory().Restore(memory);

    // At most 16 kB a file, whatever unit the shell counts -f in.
    const std::string command = "ulimit -f 16 && exec " + ProgramPath("zep-cli") + " --ip " + Address() +
                                " export " + path.string() + " </dev/null 2>&1";
    // exec replaces the shell with zep-cli, so pclose reports zep-cli's own exit status; standard
    // error is merged into the pipe and standard input reads /dev/null.
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output; // not ended by the size limit's signal
    // Exit 1 with "nothing was saved" shows zep-cli reported the failed write itself.
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    EXPECT_THAT(output, testing::HasSubstr("nothing was saved"));

    std::ifstream after(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), earlier);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1); // no temporary file left
}

// A path in a missing folder and the folder itself must both exit 2 before any frame reaches the
// console, which no received "FA" in the log shows.
TEST_F(ConfigFileOverUdp, ZepCliExportToAPlaceItCannotWriteAsksTheConsoleNothing) {
    StartConsole();
    for (const std::filesystem::path& path : {dir / "no-such-folder" / "room.cfg", dir}) {
        const Run run = ZepCli("export " + path.string());
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_THAT(run.output, testing::HasSubstr("the console was not read"));
    }
    EXPECT_EQ(CountLogged("rx  ", "FA"), 0);
}

TEST_F(ConfigFileOverUdp, ZepCliImportNamesTheWriteTheConsoleNeverTook) {
    StartConsole();
    FillConsoleMemory();
    const std::filesystem::path path = dir / "room.cfg";
    ASSERT_EQ(ZepCli("export " + path.string()).exitCode, 0);

    // Another console that answers the connection (69 requests) and five writes, then falls silent.
    server->Stop();
    server.reset();
    service.reset();
    // The silent console answers 74 requests: the 69 of the connection and five writes; the next
    // write goes unanswered and zep-cli exits 4 naming its size and address.
    config.faults.silentAfter = 69 + 5;
    StartConsole();
    FillConsoleMemory();
    const Run run = ZepCli("import " + path.string() + " --network no");
    EXPECT_EQ(run.exitCode, 4) << run.output;
    EXPECT_THAT(run.output, testing::ContainsRegex("did not take the write of [0-9]+ bytes at 0x0"));
    EXPECT_THAT(run.output, testing::HasSubstr("later writes were not sent"));
    EXPECT_EQ(LoggedSystemCommands(kSysAfterImport), 0);
}

// factory-reset must send exactly one system command with kSysFactoryReset and report it carried
// out.
TEST_F(ConfigFileOverUdp, ZepCliFactoryResetIsCarriedOut) {
    StartConsole();
    const Run run = ZepCli("factory-reset");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, testing::HasSubstr("carried out the factory reset"));
    EXPECT_EQ(LoggedSystemCommands(kSysFactoryReset), 1);
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
