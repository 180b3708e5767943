// Export and import against the simulated console over the real UDP link, in-process as the
// utility's buttons run them and through zep-cli.

#include "integration/SimulatedConsoleFixture.h"

#include "integration/ConsoleLogReading.h"

#include "protocol/CommandCatalogue.h"
#include "protocol/ConfigTransfer.h"
#include "protocol/HexRecord.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace zep::test {
namespace {

using Region = std::pair<uint32_t, size_t>;

class ConfigFileOverUdp : public SimulatedConsoleTest {
protected:
    void SetUp() override {
        SetExtendedAddressBase(0);
        dir = std::filesystem::temp_directory_path() /
              ("zep-config-udp-" + std::to_string(getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::vector<Region> LoggedWrites() { return WritesInLog(Log()); }
    int LoggedSystemCommands(uint8_t action) {
        char bytes[16];
        std::snprintf(bytes, sizeof bytes, "FA 11 40 %02X", action);
        return CountLogged("rx  ", bytes);
    }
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
            if (ParseHexRecord(line, address, data) > 0 &&
                std::find(addresses.begin(), addresses.end(), address) != addresses.end()) {
                for (uint8_t& byte : data) byte = static_cast<uint8_t>(~byte + 3);
                WriteHexRegion(address, data.size(), data.data(), text);
                ++changed;
            } else {
                text += line + "\n";
            }
        }
        ASSERT_EQ(changed, static_cast<int>(addresses.size()));
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

    // The console's memory holds the file's bytes in every region of the file (the network block
    // only when it was written).
    void ExpectConsoleHoldsFile(const std::filesystem::path& path, bool network) {
        SettingsImage fromFile{};
        ASSERT_EQ(ApplyConfigurationFile(path, "", &fromFile).status, ConfigReadStatus::Applied);
        const std::vector<uint8_t> memory = console->Memory().Snapshot();
        for (const ConfigRegion& region : kExportRegions) {
            if (region.address == kNetworkBlock.address && !network) continue;
            EXPECT_TRUE(std::equal(memory.begin() + region.address, memory.begin() + region.address + region.length,
                                   ImageBytesAt(fromFile, region.address, region.length)))
                << std::hex << region.address;
        }
    }

    void ClearLog() {
        std::lock_guard guard(logLock);
        log.clear();
    }

    // The utility's way: everything queued at once, the pause handling replies.
    ImportReport ImportAsTheUtility(const std::filesystem::path& path, bool network) {
        ImportHooks hooks;
        hooks.askApplyNetwork = [network] { return network; };
        hooks.sleep = [this](std::chrono::milliseconds pause) { host.PumpFor(pause); };
        const ImportReport report = ImportConfiguration(function, path, hooks);
        EXPECT_TRUE(Until([this] { return link.QueuedBytes() == 0; }, 20s));
        return report;
    }

    using Run = CliRun;
    Run ZepCli(const std::string& arguments) { return RunZepCli(Address(), arguments); }

    std::filesystem::path dir;
};

TEST_F(ConfigFileOverUdp, ChangedFileImportedLandsInTheConsoleInTheTablesOrder) {
    StartConsole();
    FillConsoleMemory();
    ConnectUntilReady();
    const std::filesystem::path path = dir / "room.cfg";
    ASSERT_EQ(ExportConfiguration(function, path), ExportStatus::Written);
    ChangeRecords(path, {0x010, 0x020, 0x030, 0x100, 0x1A0, 0x1000, 0x2400, 0x37F0, 0x4FF0});
    ClearLog();

    const ImportReport report = ImportAsTheUtility(path, true);
    EXPECT_TRUE(report.networkAsked);
    EXPECT_EQ(LoggedWrites(), Expected(link.image, true));
    EXPECT_EQ(LoggedSystemCommands(kSysAfterImport), 1);
    ExpectConsoleHoldsFile(path, true);
}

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

    ChangeRecords(cliFile, {0x010, 0x0E0, 0x3400});
    ClearLog();
    run = ZepCli("import " + cliFile.string() + " --network yes");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, testing::HasSubstr("network settings written"));
    EXPECT_EQ(LoggedWrites(), Expected(image, true));
    EXPECT_EQ(LoggedSystemCommands(kSysAfterImport), 1);
    ExpectConsoleHoldsFile(cliFile, true);
}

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

TEST_F(ConfigFileOverUdp, ZepCliRefusesAFileOfAnotherDeviceAndAFileItCannotRead) {
    config.identity.unitName = "ROOM-101";
    StartConsole();
    const std::filesystem::path path = dir / "other.cfg";
    std::ofstream(path, std::ios::binary) << "/* ROOM-202-v2.0.0.0 Configuration File */\r\n\r\n:0300300002337A1E\r\n";
    Run run = ZepCli("import " + path.string());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_THAT(run.output, testing::HasSubstr("another device"));
    run = ZepCli("import " + (dir / "missing.cfg").string());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(LoggedWrites().empty());
    EXPECT_EQ(LoggedSystemCommands(kSysAfterImport), 0);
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
    config.faults.silentAfter = 69 + 5;
    StartConsole();
    FillConsoleMemory();
    const Run run = ZepCli("import " + path.string() + " --network no");
    EXPECT_EQ(run.exitCode, 4) << run.output;
    EXPECT_THAT(run.output, testing::ContainsRegex("did not take the write of [0-9]+ bytes at 0x0"));
    EXPECT_THAT(run.output, testing::HasSubstr("later writes were not sent"));
    EXPECT_EQ(LoggedSystemCommands(kSysAfterImport), 0);
}

TEST_F(ConfigFileOverUdp, ZepCliFactoryResetIsCarriedOut) {
    StartConsole();
    const Run run = ZepCli("factory-reset");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, testing::HasSubstr("carried out the factory reset"));
    EXPECT_EQ(LoggedSystemCommands(kSysFactoryReset), 1);
}

} // namespace
} // namespace zep::test
