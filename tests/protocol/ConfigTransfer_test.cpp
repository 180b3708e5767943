// Export and import against a recording link: what goes to the console, in which order, and when
// the network question is asked.

#include "protocol/ConfigTransfer.h"

#include "protocol/CommandCatalogue.h"
#include "protocol/ConsoleFunctions.h"
#include "protocol/HexRecord.h"
#include "protocol/SettingsMap.h"
#include "support/RecordingLink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using test::Bytes;
using test::RecordingLink;

// One write-block frame as sent: address, length and the time-out it was given.
struct Write {
    uint32_t address;
    size_t length;
    uint32_t timeoutMs;
    bool operator==(const Write&) const = default;
};

// Shows a write as hex address/decimal length, for example 0x1080/128.
void PrintTo(const Write& w, std::ostream* out) { *out << std::hex << "0x" << w.address << "/" << std::dec << w.length; }

class ConfigTransferTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep parallel runs and separate tests from sharing
        // files.
        dir = std::filesystem::temp_directory_path() / ("zep-config-" + std::to_string(getpid()) + "-" +
                                                        testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        // Every request the ConsoleFunctions make goes to the recording link, which answers from
        // link.image.
        function.SetUdpLink(&link);
        // 0x11 is the unit address that ReplyFrame expects in the frames checked below.
        link.linkInfo.address = 0x11;
        const std::u16string name = u"ZEP-1000";
        // This name matches the "ZEP-1000" header the tests write, so files are taken as this
        // console's.
        std::copy(name.begin(), name.end(), link.linkInfo.name1);
        link.linkInfo.version1[0] = 2;
        // With 0x11 at address 0 the import plan includes the 0x4000 region, giving 141 writes.
        SetByte(0x000, 0x11);
        // Records each pause without waiting, together with the number of frames already sent, so
        // the tests can check order.
        hooks.sleep = [this](std::chrono::milliseconds d) {
            slept.push_back(d.count());
            sentBeforeSleep = link.sent.size();
        };
        // Counts how often the network question is asked and gives the answer the test set.
        hooks.askApplyNetwork = [this] {
            ++questions;
            return answer;
        };
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The address must lie in a mapped range, since RangeOf's result is dereferenced.
    void SetByte(uint32_t address, uint8_t value) {
        const AddressRange* range = RangeOf(address);
        link.image[range->ImageOffset() + address - range->first] = value;
    }
    uint8_t Byte(uint32_t address) const {
        const AddressRange* range = RangeOf(address);
        return link.image[range->ImageOffset() + address - range->first];
    }
    std::filesystem::path File(const std::string& text, const std::string& name = "settings.cfg") {
        const std::filesystem::path path = dir / name;
        // Binary mode keeps the CRLF line ends exactly as written.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // The writes the link was given, with their time-outs; other frames are left out.
    std::vector<Write> Writes() const {
        std::vector<Write> writes;
        for (const test::SentFrame& frame : link.sent) {
            // Byte 2 holds the request code. The address follows in bytes 3 to 6 and the length in
            // bytes 7 and 8, both little-endian, so 80 10 00 00 80 00 reads as 0x1080/128.
            if (frame.bytes[2] != kReqWriteBlock) continue;
            const Bytes& b = frame.bytes;
            writes.push_back({b[3] | (uint32_t{b[4]} << 8) | (uint32_t{b[5]} << 16) | (uint32_t{b[6]} << 24),
                              size_t{b[7]} | (size_t{b[8]} << 8), frame.timeoutMs});
        }
        return writes;
    }
    // What each planned region should become once sent with the import time-out.
    static std::vector<Write> Planned(const std::vector<ConfigRegion>& regions) {
        std::vector<Write> writes;
        for (const ConfigRegion& r : regions) writes.push_back({r.address, r.length, kImportWriteTimeoutMs});
        return writes;
    }
    std::string Header() const { return "/* ZEP-1000-v2.0.0.0 Configuration File */\r\n\r\n"; }
    static constexpr const char* kEnd = ":00000001FF\r\n";

    std::filesystem::path dir;
    RecordingLink link;
    ConsoleFunctions function;
    ImportHooks hooks;
    std::vector<long> slept;
    size_t sentBeforeSleep = 0;
    int questions = 0;
    bool answer = false;
};

// The file changes only 0x030 to 0x032, which is outside the network block, so no question is
// asked. The whole plan is written anyway.
TEST_F(ConfigTransferTest, ImportWritesTheTableInOrderThenPausesAndSendsSystemCommandOne) {
    const ImportReport report = ImportConfiguration(function, File(Header() + ":0300300002337A1E\r\n" + kEnd), hooks);
    EXPECT_EQ(report.read.status, ConfigReadStatus::Applied);
    const std::vector<Write> writes = Writes();
    EXPECT_EQ(writes, Planned(ImportWritePlan(link.image)));
    ASSERT_EQ(writes.size(), 141u);
    EXPECT_EQ(writes[0], (Write{0x000, 16, 500}));
    // The tenth write is a single 167-byte region at 0x100.
    EXPECT_EQ(writes[9], (Write{0x100, 167, 500}));
    EXPECT_EQ(writes[14], (Write{0x1080, 128, 500}));
    EXPECT_EQ(writes[45], (Write{0x2000, 64, 500}));
    EXPECT_EQ(writes[109], (Write{0x4000, 128, 500}));
    EXPECT_EQ(writes[140], (Write{0x4F80, 128, 500}));
    // The pause comes after the last write; the system command after the pause.
    EXPECT_EQ(slept, std::vector<long>{1000});
    EXPECT_EQ(sentBeforeSleep, writes.size());
    EXPECT_EQ(link.Last(), test::ReplyFrame(0x11, kReqSystemCommand, {kSysAfterImport}));
    EXPECT_TRUE(report.finished);
    EXPECT_EQ(questions, 0);
}

// The network block adds one possible write, so the total starts at 142. When the answer is no,
// the total drops to 141 by the end.
TEST_F(ConfigTransferTest, ProgressReachesAllOnlyWithTheLastWriteWhateverTheNetworkAnswer) {
    std::string records;
    const std::vector<uint8_t> network(29, 0xC0);
    WriteHexRegion(0x010, network.size(), network.data(), records);
    struct Case {
        bool networkAnswer;
        size_t writes;
    };
    for (const Case& c : {Case{true, 142}, Case{false, 141}}) {
        SCOPED_TRACE(c.networkAnswer ? "network yes" : "network no");
        std::vector<std::pair<size_t, size_t>> progress;
        size_t sentAtAll = 0; // frames handed to the link when "all" was first reported
        hooks.progress = [&](size_t done, size_t total) {
            progress.emplace_back(done, total);
            if (done == total && sentAtAll == 0) sentAtAll = link.sent.size();
        };
        // The link and the hook locals are reset for each case, because the same fixture imports
        // twice.
        link.sent.clear();
        answer = c.networkAnswer;
        ImportConfiguration(function, File(Header() + records + kEnd), hooks);
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.front(), std::make_pair(size_t{1}, size_t{142}));
        EXPECT_EQ(progress.back(), std::make_pair(c.writes, c.writes));
        EXPECT_EQ(sentAtAll, c.writes) << "all was reported while writes were still to come";
        for (const auto& [done, total] : progress) EXPECT_LE(done, total);
    }
}

TEST_F(ConfigTransferTest, TheWrittenBytesAreTheFilesBytes) {
    ImportConfiguration(function, File(Header() + ":0300300002337A1E\r\n" + kEnd), hooks);
    // Frame 0 writes 0x000/16 and frame 1 writes 0x030/9. The data begins at byte 9, so bytes 9 to
    // 11 carry the file's 02 33 7A.
    const Bytes& frame = link.sent[1].bytes; // 0x030/9
    EXPECT_EQ(frame[3], 0x30);
    EXPECT_EQ(frame[9], 0x02);
    EXPECT_EQ(frame[10], 0x33);
    EXPECT_EQ(frame[11], 0x7A);
}

TEST_F(ConfigTransferTest, NetworkRecordsAskAndNoLeavesTheConsolesNetworkBlockAlone) {
    std::string records;
    const std::vector<uint8_t> network(29, 0xC0);
    WriteHexRegion(0x010, network.size(), network.data(), records);
    answer = false;
    const ImportReport report = ImportConfiguration(function, File(Header() + records + kEnd), hooks);
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(report.networkAsked);
    EXPECT_FALSE(report.networkWritten);
    // The 29 bytes cover 0x010 to 0x02C, so no write may start inside them.
    for (const Write& w : Writes()) EXPECT_FALSE(w.address >= 0x010 && w.address < 0x02D) << w.address;
    // The image shows what the console holds: its own network block, not the file's.
    EXPECT_EQ(Byte(0x010), 0x00);
}

// Refusing the confirmation happens before anything is sent, so there is no pause and no change to
// the image.
TEST_F(ConfigTransferTest, TheConfirmHookSeesBothImagesAndItsNoWritesNothingAndKeepsTheImage) {
    SetByte(0x030, 0x05);
    const SettingsImage before = link.image;
    int asked = 0;
    hooks.confirm = [&](const SettingsImage& console, const SettingsImage& file) {
        ++asked;
        EXPECT_EQ(console, before);
        EXPECT_EQ(file[RangeOf(0x030)->ImageOffset()], 0x02); // the file's byte at 0x030
        return false;
    };
    const ImportReport report = ImportConfiguration(function, File(Header() + ":0300300002337A1E\r\n" + kEnd), hooks);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(report.cancelled);
    EXPECT_TRUE(link.sent.empty());
    EXPECT_TRUE(slept.empty());
    EXPECT_EQ(link.image, before);
}

TEST_F(ConfigTransferTest, NetworkRecordsAnsweredYesWriteTheBlockAfterTheTable) {
    std::string records;
    const std::vector<uint8_t> network(29, 0xC0);
    WriteHexRegion(0x010, network.size(), network.data(), records);
    answer = true;
    ImportConfiguration(function, File(Header() + records + kEnd), hooks);
    const std::vector<Write> writes = Writes();
    // Only write frames come before the system command, so the last write sits at index
    // writes.size() - 1 in link.sent.
    ASSERT_EQ(writes.size(), ImportWritePlan(link.image).size() + 1);
    EXPECT_EQ(writes.back(), (Write{0x010, 29, 500}));
    EXPECT_EQ(link.sent[writes.size() - 1].bytes[9], 0xC0);
}

TEST_F(ConfigTransferTest, AFileOfAnotherDeviceWritesNothing) {
    const ImportReport report = ImportConfiguration(
        function, File("/* ZEP-2000-v2.0.0.0 Configuration File */\r\n\r\n:0300300002337A1E\r\n:00000001FF\r\n"), hooks);
    EXPECT_EQ(report.read.status, ConfigReadStatus::WrongDevice);
    EXPECT_TRUE(link.sent.empty());
    EXPECT_TRUE(slept.empty());
    EXPECT_EQ(Byte(0x031), 0);
}

TEST_F(ConfigTransferTest, AFileThatIsDamagedCutOrHoldsNoSettingsWritesNothing) {
    SetByte(0x100, 0x42);
    // The cut file's second record has no checksum and there is no end record. The damage is still
    // what gets reported.
    for (const auto& [file, status] : std::vector<std::pair<std::filesystem::path, ConfigReadStatus>>{
             {dir / "missing.cfg", ConfigReadStatus::Unreadable},
             {dir, ConfigReadStatus::NotAFile},
             {File(Header(), "header-only.cfg"), ConfigReadStatus::NoSettings},
             {File(Header() + ":0300300002337A1E\r\n", "no-end.cfg"), ConfigReadStatus::NoEndRecord},
             {File(Header() + ":020000040001F9\r\n:0300300002337A1E\r\n" + kEnd, "moved-out.cfg"),
              ConfigReadStatus::NoSettings},
             {File(Header() + ":0301000002337A1E\r\n:03003000AABBCC\r\n", "cut.cfg"), ConfigReadStatus::Damaged}}) {
        const ImportReport report = ImportConfiguration(function, file, hooks);
        EXPECT_EQ(report.read.status, status) << file;
        EXPECT_FALSE(report.finished);
    }
    EXPECT_TRUE(link.sent.empty());
    EXPECT_TRUE(slept.empty());
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(Byte(0x100), 0x42);
}

TEST_F(ConfigTransferTest, TheExtendedRegionIsNotWrittenWhenTheFirstByteIsNot0x11) {
    SetByte(0x000, 0x12);
    ImportConfiguration(function, File(Header() + ":0300300002337A1E\r\n" + kEnd), hooks);
    for (const Write& w : Writes()) EXPECT_LT(w.address, 0x4000u);
    // The plan drops the 32 blocks of the 0x4000 region.
    EXPECT_EQ(Writes().size(), 141u - 32);
}

TEST_F(ConfigTransferTest, AFileOfAnotherUnitKindWritesNothingAndKeepsTheImage) {
    // Both orders are tried. The first byte the file carries for address 0 must equal the
    // console's.
    for (const auto& [console, file] : std::vector<std::pair<uint8_t, uint8_t>>{{0x11, 0x12}, {0x12, 0x11}}) {
        SetByte(0x000, console);
        const SettingsImage before = link.image;
        std::string records;
        std::vector<uint8_t> first(16, 0);
        first[0] = file;
        WriteHexRegion(0x000, first.size(), first.data(), records);
        const ImportReport report = ImportConfiguration(function, File(Header() + records + kEnd), hooks);
        EXPECT_EQ(report.read.status, ConfigReadStatus::OtherUnitKind);
        EXPECT_EQ(report.read.fileUnitKind, file);
        EXPECT_EQ(report.read.consoleUnitKind, console);
        EXPECT_EQ(link.image, before);
    }
    EXPECT_TRUE(link.sent.empty());
    EXPECT_TRUE(slept.empty());
}

TEST_F(ConfigTransferTest, TheSameUnitKindInTheFileIsWritten) {
    std::string records;
    std::vector<uint8_t> first(16, 0x5A);
    first[0] = 0x11;
    // Its first byte equals the console's, so the 16 bytes, including 0x5A at 0x001, go into the
    // image and are written.
    WriteHexRegion(0x000, first.size(), first.data(), records);
    const ImportReport report = ImportConfiguration(function, File(Header() + records + kEnd), hooks);
    EXPECT_EQ(report.read.status, ConfigReadStatus::Applied);
    EXPECT_EQ(Writes().size(), 141u);
    EXPECT_EQ(Byte(0x001), 0x5A);
}

TEST_F(ConfigTransferTest, ATypeFourRecordOfOneImportDoesNotMoveTheNext) {
    // The first file moves its record 0x10000 up, out of the settings: refused.
    std::string records;
    const std::vector<uint8_t> bytes(16, 0x77);
    WriteHexRegion(0x1000, bytes.size(), bytes.data(), records);
    // The type-04 record moves the 0x1000 record to 0x11000, outside the settings.
    EXPECT_EQ(ImportConfiguration(function, File(Header() + ":020000040001F9\r\n" + records + kEnd, "a.cfg"), hooks)
                  .read.status,
              ConfigReadStatus::NoSettings);
    // The second file's record at 0x1000 lands at 0x1000.
    const ImportReport report = ImportConfiguration(function, File(Header() + records + kEnd, "b.cfg"), hooks);
    EXPECT_EQ(report.read.status, ConfigReadStatus::Applied);
    EXPECT_EQ(Byte(0x1000), 0x77);
}

// The round trip includes the network block. With the answer yes it is rewritten as a 142nd write,
// and the image ends unchanged.
TEST_F(ConfigTransferTest, ExportThenImportUnchangedAsksAboutTheNetworkAndRewritesEveryRegion) {
    for (uint32_t a = 0x1000; a < 0x2000; ++a) SetByte(a, static_cast<uint8_t>(a));
    const std::filesystem::path path = dir / "export.cfg";
    ASSERT_EQ(ExportConfiguration(function, path), ExportStatus::Written);
    const SettingsImage before = link.image;
    answer = true;
    ImportConfiguration(function, path, hooks);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(link.image, before);
    EXPECT_EQ(Writes().size(), 142u);
}

TEST_F(ConfigTransferTest, AnExportThatCannotCreateItsFileSaysSo) {
    EXPECT_EQ(ExportConfiguration(function, dir / "no-such-folder" / "x.cfg"), ExportStatus::CannotCreate);
    ConsoleFunctions unconnected;
    // Without a link there is no image to export, and no file is created.
    EXPECT_EQ(ExportConfiguration(unconnected, dir / "x.cfg"), ExportStatus::NoSettings);
    EXPECT_FALSE(std::filesystem::exists(dir / "x.cfg"));
}

TEST_F(ConfigTransferTest, AWriteHookSeesEveryWriteAndItsRefusalsAreReported) {
    std::vector<uint32_t> seen;
    hooks.write = [&](uint32_t address, size_t, const uint8_t*, uint32_t timeoutMs) {
        EXPECT_EQ(timeoutMs, kImportWriteTimeoutMs);
        seen.push_back(address);
        // Returning 0 refuses a write. The refused region appears in report.refused and not in
        // report.writes.
        return address == 0x200 ? 0 : 1;
    };
    const ImportReport report = ImportConfiguration(function, File(Header() + ":0300300002337A1E\r\n" + kEnd), hooks);
    EXPECT_EQ(seen.size(), 141u);
    ASSERT_EQ(report.refused.size(), 1u);
    EXPECT_EQ(report.refused[0].address, 0x200u);
    EXPECT_EQ(report.writes.size(), 140u);
    // An incomplete write-back is not announced to the console.
    EXPECT_FALSE(report.finished);
    // The hook replaces the link writes, so nothing is sent, not even the system command.
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(ConfigTransferTest, FactoryResetSendsSystemCommandTwo) {
    EXPECT_EQ(FactoryReset(function), 1);
    EXPECT_EQ(link.Last(), test::ReplyFrame(0x11, kReqSystemCommand, {kSysFactoryReset}));
}

TEST_F(ConfigTransferTest, ReadingAllAgainStartsTheReadAllWithNoUnitIdentified) {
    link.linkInfo.readAllComplete = 1;
    link.linkInfo.readAllIndex = 0;
    // The first call starts a fresh read-all with a 16-byte read at address 0. A second call while
    // that read runs returns 0 and sends nothing.
    EXPECT_EQ(ReadAllSettingsAgain(function), 1);
    EXPECT_FALSE(function.IsDeviceReady()); // the pages write nothing until the image is current
    // The packed field is copied into an int because a reference to it cannot be bound.
    EXPECT_EQ(int{link.linkInfo.readAllComplete}, 0); // a copy: the field is packed
    const Bytes read = link.Last();
    ASSERT_EQ(read.size(), 11u);
    EXPECT_EQ(read[2], kReqReadBlock);
    // Bytes 3 to 8 give address 0 and a length of 16, little-endian.
    EXPECT_EQ(Bytes(read.begin() + 3, read.begin() + 9), (Bytes{0x00, 0x00, 0x00, 0x00, 16, 0}));
    EXPECT_EQ(ReadAllSettingsAgain(function), 0);
    EXPECT_EQ(link.sent.size(), 1u);
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
