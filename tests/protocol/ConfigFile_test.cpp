// The configuration file as a whole: header, region order, the conditional 0x4000 region, and
// what the reader takes from a file.

#include "protocol/ConfigFile.h"

#include "protocol/HexRecord.h"
#include "protocol/SettingsMap.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <sys/stat.h>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

LinkInformation UnitNamed(const std::u16string& name, std::array<uint8_t, 4> version) {
    LinkInformation info{};
    info.address = 0x11;
    std::copy(name.begin(), name.end(), info.name1);
    std::copy(version.begin(), version.end(), info.version1);
    return info;
}

// Every stored console byte gets a value from its address, so misplaced bytes show.
SettingsImage PatternImage(uint8_t firstByte) {
    // Each mapped byte gets (a*31 + (a>>8)) & 0xFF. For 0x101 that is 0x1F1F + 1 = 0x1F20, which
    // gives 0x20. Neighbours differ by 31, and the page term separates bytes that share a low
    // address byte.
    SettingsImage image{};
    for (const AddressRange& range : kAddressMap) {
        for (uint32_t a = range.first; a <= range.last; ++a)
            image[range.ImageOffset() + (a - range.first)] = static_cast<uint8_t>((a * 31 + (a >> 8)) & 0xFF);
    }
    // The byte at address 0 decides whether the 0x4000 region is exported or written. 0x11
    // includes it and 0x12 leaves it out.
    image[RangeOf(0)->ImageOffset()] = firstByte;
    return image;
}

// std::getline splits only on '\n', so every line of a CRLF text keeps its '\r'.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class ConfigFileTest : public testing::Test {};

// In Intel HEX this is the end-of-file record: no data, address 0, type 01.
constexpr const char* kEnd = ":00000001FF\r\n";

// ImageBytesAt gives nullptr for a span that is not inside a single mapped range, so any region
// that crossed a gap would fail here.
TEST_F(ConfigFileTest, EveryRegionLiesInOneRangeOfTheAddressMap) {
    for (const ConfigRegion& region : kExportRegions)
        EXPECT_NE(ImageBytesAt(SettingsImage{}, region.address, region.length), nullptr) << region.address;
}

// The header holds the UTF-8 form of the UTF-16 name, then -v and the dotted version. After the
// blank line, the first record carries 16 bytes for address 0x0010.
TEST_F(ConfigFileTest, TheFileStartsWithTheHeaderAndAnEmptyLineAndEndsWithTheEndRecord) {
    const LinkInformation info = UnitNamed(u"ZEP-1000 강의실", {2, 3, 9, 13});
    const std::string text = BuildConfigurationText(info, PatternImage(0x11));
    EXPECT_THAT(text, testing::StartsWith("/* ZEP-1000 \xEA\xB0\x95\xEC\x9D\x98\xEC\x8B\xA4-v2.3.9.13 "
                                          "Configuration File */\r\n\r\n:10001000"));
    EXPECT_THAT(text, testing::EndsWith("\r\n:00000001FF\r\n"));
    // No line ends in a bare line feed.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        ASSERT_EQ(text[at - 1], '\r') << at;
}

// The expected list cuts each region into 16-byte records, so a 29-byte region gives 16 and 13.
// The comparison holds only if the header, the blank line and the end record are not counted as
// data records.
TEST_F(ConfigFileTest, RecordsFollowTheRegionOrder) {
    const std::string text = BuildConfigurationText(UnitNamed(u"ZEP", {2, 0, 0, 0}), PatternImage(0x11));
    std::vector<std::pair<uint32_t, size_t>> records;
    for (const std::string& line : Lines(text)) {
        uint32_t address = 0;
        std::vector<uint8_t> data;
        if (ParseHexRecord(line, address, data) > 0) records.emplace_back(address, data.size());
    }
    std::vector<std::pair<uint32_t, size_t>> expected;
    for (const ConfigRegion& region : kExportRegions) {
        for (size_t at = 0; at < region.length; at += 16)
            expected.emplace_back(region.address + at, std::min<size_t>(16, region.length - at));
    }
    EXPECT_EQ(records, expected);
}

// A record whose count is 0x10 and whose address starts with 4 would show as "\n:104". Because
// 0x3700 is still present, exactly the 0x4000 region is the part that goes.
TEST_F(ConfigFileTest, TheExtendedRegionIsExportedOnlyWhenTheFirstByteIs0x11) {
    const LinkInformation info = UnitNamed(u"ZEP", {2, 0, 0, 0});
    EXPECT_THAT(BuildConfigurationText(info, PatternImage(0x11)), testing::HasSubstr("\n:10400000"));
    const std::string without = BuildConfigurationText(info, PatternImage(0x12));
    EXPECT_THAT(without, testing::Not(testing::HasSubstr("\n:104")));
    EXPECT_THAT(without, testing::HasSubstr("\n:10370000"));
}

// The target starts all zero, so the byte comparison also proves that each region came from the
// file and not from leftovers.
TEST_F(ConfigFileTest, AnExportReadBackFillsEveryExportedRegionExactly) {
    const LinkInformation info = UnitNamed(u"ZEP", {2, 0, 0, 0});
    const SettingsImage original = PatternImage(0x11);
    SettingsImage image{};
    const ConfigReadResult result = ApplyConfiguration(BuildConfigurationText(info, original), "ZEP", &image);
    EXPECT_EQ(result.status, ConfigReadStatus::Applied);
    EXPECT_TRUE(result.networkSettings);
    for (const ConfigRegion& region : kExportRegions) {
        EXPECT_EQ(std::memcmp(ImageBytesAt(image, region.address, region.length),
                              ImageBytesAt(original, region.address, region.length), region.length),
                  0)
            << std::hex << region.address;
    }
    // Not in the file: the 0x0D0 block and the status areas.
    EXPECT_EQ(image[848], 0);
    EXPECT_EQ(image[850], 0);
}

// The record :0300300002337A1E carries 02 33 7A for 0x030 to 0x032. Its checksum 0x1E is the two's
// complement of 0x03+0x30+0x02+0x33+0x7A = 0xE2. Only the unit name in the header must match.
TEST_F(ConfigFileTest, AHeaderNamingTheUnitWithAnotherFirmwareIsAccepted) {
    SettingsImage image{};
    const ConfigReadResult result = ApplyConfiguration(
        "/* ZEP-1000-v1.0.0.0 Configuration File */\n\n:0300300002337A1E\n:00000001FF\n", "ZEP-1000", &image);
    EXPECT_EQ(result.status, ConfigReadStatus::Applied);
    EXPECT_EQ(result.header, "/* ZEP-1000-v1.0.0.0 Configuration File */");
    EXPECT_EQ(result.recordsApplied, 1u);
    EXPECT_EQ(*ImageBytesAt(image, 0x031, 1), 0x33);
}

// A header naming another unit is refused before any record touches the image.
TEST_F(ConfigFileTest, AHeaderOfAnotherUnitAppliesNothing) {
    SettingsImage image{};
    const ConfigReadResult result = ApplyConfiguration(
        "/* ZEP-2000-v2.0.0.0 Configuration File */\n\n:0300300002337A1E\n:00000001FF\n", "ZEP-1000", &image);
    EXPECT_EQ(result.status, ConfigReadStatus::WrongDevice);
    EXPECT_EQ(result.recordsApplied, 0u);
    EXPECT_EQ(image, SettingsImage{});
}

TEST_F(ConfigFileTest, OneDamagedLineRefusesTheWholeFileAndIsNamed) {
    SettingsImage image{};
    const ConfigReadResult result = ApplyConfiguration("/* ZEP Configuration File */\r\n\r\n"
                                                       ":020000040001F9\r\n"
                                                       ":03003300AABBCC99\r\n"
                                                       "  \t\r\n"
                                                       ":0300300002337A1F\r\n" // bad checksum
                                                       "garbage\r\n",
                                                       "ZEP", &image);
    EXPECT_EQ(result.status, ConfigReadStatus::Damaged);
    EXPECT_EQ(result.badLine, 6u);
    EXPECT_EQ(result.fault, HexRecordFault::BadChecksum);
    EXPECT_EQ(result.badText, ":0300300002337A1F");
    EXPECT_EQ(result.recordsApplied, 0u);
    EXPECT_EQ(image, SettingsImage{});
}

// The type-05 record carries a start address, not data, and is skipped. Only the AA BB CC record
// at 0x033 counts.
TEST_F(ConfigFileTest, BlankLinesAndRecordsOfOtherTypesArePassedOver) {
    SettingsImage image{};
    const ConfigReadResult result =
        ApplyConfiguration("/* ZEP */\n\n   \n:0400000500001000E7\n:03003300AABBCC99\n\n:00000001FF\n\n", "ZEP", &image);
    EXPECT_EQ(result.status, ConfigReadStatus::Applied);
    EXPECT_EQ(result.recordsApplied, 1u);
    EXPECT_EQ(*ImageBytesAt(image, 0x033, 1), 0xAA);
}

// The shortened text is kBadLineTextMax characters long: the line's start followed by three dots.
// Passing nullptr reads and judges the text without applying it.
TEST_F(ConfigFileTest, ALongDamagedLineIsShownShortened) {
    const ConfigReadResult result =
        ApplyConfiguration("/* ZEP */\n:03003300AABBCC99\n" + std::string(3000, 'x') + "\n" + kEnd, "ZEP", nullptr);
    EXPECT_EQ(result.status, ConfigReadStatus::Damaged);
    EXPECT_EQ(result.badLine, 3u);
    EXPECT_EQ(result.fault, HexRecordFault::TooLong);
    EXPECT_EQ(result.badText, std::string(kBadLineTextMax - 3, 'x') + "...");
}

// One region of 0x5A bytes, and whether the reader should report that it touches the network
// block.
struct NetworkCase {
    const char* name;
    uint32_t address;
    size_t count;
    bool network;
};
void PrintTo(const NetworkCase& c, std::ostream* out) { *out << c.name; }

class NetworkRecordTest : public ConfigFileTest, public testing::WithParamInterface<NetworkCase> {};

TEST_P(NetworkRecordTest, TellsWhetherTheFileHoldsNetworkSettings) {
    const std::vector<uint8_t> data(GetParam().count, 0x5A);
    std::string records;
    WriteHexRegion(GetParam().address, data.size(), data.data(), records);
    // Beside a record far from the network block, so that every file holds settings.
    const std::vector<uint8_t> elsewhere(16, 0x11);
    // The extra 16 bytes at 0x1000 keep every case Applied, so that only the network flag varies.
    WriteHexRegion(0x1000, elsewhere.size(), elsewhere.data(), records);
    const ConfigReadResult result = ApplyConfiguration("/* ZEP */\n\n" + records + kEnd, "ZEP", nullptr);
    EXPECT_EQ(result.status, ConfigReadStatus::Applied);
    EXPECT_EQ(result.networkSettings, GetParam().network);
}

// Together the cases place the network block at 0x010 to 0x02D inclusive. 0x008 with 16 bytes ends
// at 0x017 and counts. 0x000 with 16 bytes ends at 0x00F and does not. 0x02D counts even though it
// is unmapped.
INSTANTIATE_TEST_SUITE_P(Records, NetworkRecordTest,
                         testing::Values(NetworkCase{"startOfBlock", 0x010, 16, true},
                                         NetworkCase{"lastByte", 0x02C, 1, true},
                                         NetworkCase{"unmapped02D", 0x02D, 1, true},
                                         NetworkCase{"reachingIn", 0x008, 16, true},
                                         NetworkCase{"before", 0x000, 16, false},
                                         NetworkCase{"after", 0x02E, 9, false},
                                         NetworkCase{"farAway", 0x1000, 16, false}),
                         [](const testing::TestParamInfo<NetworkCase>& test) { return std::string(test.param.name); });

// A good export, damaged as files get damaged, or put together by hand.
struct TextCase {
    const char* name;
    std::function<std::string(std::string export_)> make;
    ConfigReadStatus status;
    // 0 stands for the last line of the text, which for a Damaged case is resolved when the test
    // runs.
    size_t badLine = 0; // Damaged: the line named (0: the last line)
    HexRecordFault fault = HexRecordFault::None;
};
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

const std::string kHeader = "/* ZEP-v2.0.0.0 Configuration File */\r\n\r\n";
// 11 record characters plus CR and LF.
constexpr size_t kEndRecordLength = 13; // ":00000001FF\r\n"

class ConfigTextTest : public ConfigFileTest, public testing::WithParamInterface<TextCase> {};

// Each case starts from a full export with the 0x4000 region. Refused texts must leave the image
// all zero and report no network settings.
TEST_P(ConfigTextTest, IsTakenOnlyWhenSoundAndARefusedTextChangesNothing) {
    const std::string good = BuildConfigurationText(UnitNamed(u"ZEP", {2, 0, 0, 0}), PatternImage(0x11));
    const std::string text = GetParam().make(good);
    SettingsImage image{};
    const ConfigReadResult result = ApplyConfiguration(text, "ZEP", &image);
    EXPECT_EQ(result.status, GetParam().status);
    if (GetParam().status == ConfigReadStatus::Applied) {
        EXPECT_GT(result.recordsApplied, 0u);
        EXPECT_NE(image, SettingsImage{});
        return;
    }
    EXPECT_EQ(result.recordsApplied, 0u);
    EXPECT_FALSE(result.networkSettings);
    EXPECT_EQ(image, SettingsImage{});
    // A damaged line is named: the one given, else the text's last.
    const size_t lastLine = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    const bool damaged = GetParam().status == ConfigReadStatus::Damaged;
    // For cases that are not Damaged, the expected line is the case's own value, which is 0 by
    // default.
    EXPECT_EQ(result.badLine, GetParam().badLine != 0 || !damaged ? GetParam().badLine : lastLine);
    EXPECT_EQ(result.fault, GetParam().fault);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ConfigTextTest,
    testing::Values(
        TextCase{"wholeExport", [](std::string exported) { return exported; }, ConfigReadStatus::Applied},
        TextCase{"blankLinesAfterTheEnd", [](std::string exported) { return exported + "\r\n  \r\n"; },
                 ConfigReadStatus::Applied},
        TextCase{"partOfTheSettingsByHand", [](std::string) { return kHeader + ":0300300002337A1E\r\n" + kEnd; },
                 ConfigReadStatus::Applied},
        TextCase{"explicitBaseZero",
                 [](std::string) { return kHeader + ":020000040000FA\r\n:0300300002337A1E\r\n" + kEnd; },
                 ConfigReadStatus::Applied},
        TextCase{"cutAtALineEnd",
                 [](std::string exported) { return exported.substr(0, exported.find("\r\n", exported.size() * 4 / 10) + 2); },
                 ConfigReadStatus::NoEndRecord},
        TextCase{"cutBeforeTheEndRecord",
                 [](std::string exported) { return exported.substr(0, exported.size() - kEndRecordLength); },
                 ConfigReadStatus::NoEndRecord},
        TextCase{"headerAndOneRecord", [](std::string) { return kHeader + ":0300300002337A1E\r\n"; },
                 ConfigReadStatus::NoEndRecord},
        TextCase{"empty", [](std::string) { return std::string(); }, ConfigReadStatus::NoSettings},
        TextCase{"headerAndEndRecord", [](std::string) { return kHeader + kEnd; }, ConfigReadStatus::NoSettings},
        TextCase{"onlyAddressesOutsideTheSettings",
                 [](std::string) { return kHeader + ":0300B00002337A9E\r\n:03002D0002337A21\r\n" + kEnd; },
                 ConfigReadStatus::NoSettings},
        TextCase{"anExtendedBaseMovesEverythingOut",
                 [](std::string exported) {
                     // The type-04 record sets the upper address bits to 0x0001. It goes right
                     // after the header's blank line, so every record moves up by 0x10000.
                     return exported.insert(exported.find("\r\n\r\n") + 4, ":020000040001F9\r\n");
                 },
                 ConfigReadStatus::NoSettings},
        TextCase{"aRecordAfterTheEndRecord", [](std::string exported) { return exported + ":0300300002337A1E\r\n"; },
                 ConfigReadStatus::Damaged, 0, HexRecordFault::AfterEndRecord},
        TextCase{"aHeaderTooLong",
                 [](std::string exported) { return exported.insert(3, std::string(kMaxConfigLineCharacters, ' ')); },
                 ConfigReadStatus::Damaged, 1, HexRecordFault::TooLong}),
    [](const testing::TestParamInfo<TextCase>& test) { return std::string(test.param.name); });

TEST_F(ConfigFileTest, ALineOfTheLongestLengthIsNoFault) {
    const std::string header = "/* ZEP" + std::string(kMaxConfigLineCharacters - 6, ' ') + "\r\n";
    ASSERT_EQ(header.size(), kMaxConfigLineCharacters + 2);
    EXPECT_EQ(ApplyConfiguration(header + ":0300300002337A1E\n" + kEnd, "ZEP", nullptr).status,
              ConfigReadStatus::Applied);
}

// The base from a type-04 record belongs to one read, so the next text starts again from base 0.
TEST_F(ConfigFileTest, AnExtendedBaseOfOneFileDoesNotMoveTheRecordsOfTheNext) {
    // Refused: its base would have moved everything out of the settings.
    const std::string shifted = kHeader + ":020000040001F9\r\n:0300300002337A1E\r\n";
    EXPECT_EQ(ApplyConfiguration(shifted, "ZEP", nullptr).status, ConfigReadStatus::NoSettings);
    SettingsImage image{};
    ASSERT_EQ(ApplyConfiguration(kHeader + ":0300300002337A1E\r\n" + kEnd, "ZEP", &image).status,
              ConfigReadStatus::Applied);
    EXPECT_EQ(*ImageBytesAt(image, 0x031, 1), 0x33);
}

// What is no configuration file is named as such without being read for ever or waited on.
TEST_F(ConfigFileTest, OnlyARegularFileOfBoundedSizeIsRead) {
    // Each path checks how the file is opened. A FIFO would block a reader, /dev/zero never ends,
    // and a folder is not a file. The large file is larger than kMaxConfigFileBytes, while a
    // symlink to a regular file is followed.
    testing_support::TempFolder folder;
    const std::string fifo = folder.File("pipe.cfg");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string zeros = folder.File("zeros.cfg");
    std::filesystem::create_symlink("/dev/zero", zeros);
    const std::string large = folder.File("large.cfg");
    testing_support::WriteFile(large, kHeader + std::string(kMaxConfigFileBytes, '\n') + kEnd);
    const std::string good = folder.File("good.cfg");
    testing_support::WriteFile(good, kHeader + ":0300300002337A1E\r\n" + kEnd);
    const std::string linked = folder.File("linked.cfg");
    std::filesystem::create_symlink(good, linked);

    for (const auto& [path, status] : std::vector<std::pair<std::string, ConfigReadStatus>>{
             {fifo, ConfigReadStatus::NotAFile},
             {zeros, ConfigReadStatus::NotAFile},
             {folder.path(), ConfigReadStatus::NotAFile},
             {large, ConfigReadStatus::TooLarge},
             {folder.File("missing.cfg"), ConfigReadStatus::Unreadable},
             {good, ConfigReadStatus::Applied},
             {linked, ConfigReadStatus::Applied}}) {
        SettingsImage image{};
        const ConfigReadResult result = ApplyConfigurationFile(path, "ZEP", &image);
        EXPECT_EQ(result.status, status) << path;
        // The image changes exactly when the file is Applied.
        EXPECT_EQ(image == SettingsImage{}, status != ConfigReadStatus::Applied) << path;
    }
}

TEST_F(ConfigFileTest, TheWritePlanFollowsTheImportTable) {
    const std::vector<ConfigRegion> plan = ImportWritePlan(PatternImage(0x11));
    // Counted as 13 single regions from 0x000 to 0x500, then 32 blocks of 128 bytes for 0x1000 to
    // 0x1FFF. After that come 64 blocks of 64 bytes for 0x2000 to 0x2FFF, and 32 blocks of 128
    // bytes for 0x4000 to 0x4FFF.
    ASSERT_EQ(plan.size(), 13u + 32 + 4 * 16 + 32);
    EXPECT_EQ(plan[0].address, 0x000u);
    EXPECT_EQ(plan[12].address, 0x500u);
    EXPECT_EQ(plan[13].address, 0x1000u);
    EXPECT_EQ(plan[13].length, 128);
    EXPECT_EQ(plan[45].address, 0x2000u);
    EXPECT_EQ(plan[45].length, 64);
    EXPECT_EQ(plan.back().address, 0x4F80u);
    // With 0x12 at address 0 the 32 blocks of the 0x4000 region are dropped.
    EXPECT_EQ(ImportWritePlan(PatternImage(0x12)).size(), plan.size() - 32);
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
