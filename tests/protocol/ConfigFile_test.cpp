// The configuration file as a whole: header, region order, the conditional 0x4000 region, and
// what the reader takes from a file.

#include "protocol/ConfigFile.h"

#include "protocol/HexRecord.h"
#include "protocol/SettingsMap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace zep {
namespace {

LinkInformation UnitNamed(const std::u16string& name, std::array<uint8_t, 4> version) {
    LinkInformation info{};
    info.address = 0x11;
    std::copy(name.begin(), name.end(), info.name1);
    std::copy(version.begin(), version.end(), info.version1);
    return info;
}

// Every stored console byte gets a value from its address, so misplaced bytes show.
SettingsImage PatternImage(uint8_t firstByte) {
    SettingsImage image{};
    for (const AddressRange& range : kAddressMap) {
        for (uint32_t a = range.first; a <= range.last; ++a)
            image[range.ImageOffset() + (a - range.first)] = static_cast<uint8_t>((a * 31 + (a >> 8)) & 0xFF);
    }
    image[RangeOf(0)->ImageOffset()] = firstByte;
    return image;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class ConfigFileTest : public testing::Test {
protected:
    void SetUp() override { SetExtendedAddressBase(0); }
    void TearDown() override { SetExtendedAddressBase(0); }
};

TEST_F(ConfigFileTest, EveryRegionLiesInOneRangeOfTheAddressMap) {
    for (const ConfigRegion& region : kExportRegions)
        EXPECT_NE(ImageBytesAt(SettingsImage{}, region.address, region.length), nullptr) << region.address;
}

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

TEST_F(ConfigFileTest, TheExtendedRegionIsExportedOnlyWhenTheFirstByteIs0x11) {
    const LinkInformation info = UnitNamed(u"ZEP", {2, 0, 0, 0});
    EXPECT_THAT(BuildConfigurationText(info, PatternImage(0x11)), testing::HasSubstr("\n:10400000"));
    const std::string without = BuildConfigurationText(info, PatternImage(0x12));
    EXPECT_THAT(without, testing::Not(testing::HasSubstr("\n:104")));
    EXPECT_THAT(without, testing::HasSubstr("\n:10370000"));
}

TEST_F(ConfigFileTest, AnExportReadBackFillsEveryExportedRegionExactly) {
    const LinkInformation info = UnitNamed(u"ZEP", {2, 0, 0, 0});
    const SettingsImage original = PatternImage(0x11);
    std::istringstream in(BuildConfigurationText(info, original));
    SettingsImage image{};
    const ConfigReadResult result = ApplyConfiguration(in, "ZEP", &image);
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

TEST_F(ConfigFileTest, AHeaderNamingTheUnitWithAnotherFirmwareIsAccepted) {
    std::istringstream in("/* ZEP-1000-v1.0.0.0 Configuration File */\n\n:0300300002337A1E\n");
    SettingsImage image{};
    const ConfigReadResult result = ApplyConfiguration(in, "ZEP-1000", &image);
    EXPECT_EQ(result.status, ConfigReadStatus::Applied);
    EXPECT_EQ(result.recordsApplied, 1u);
    EXPECT_EQ(*ImageBytesAt(image, 0x031, 1), 0x33);
}

TEST_F(ConfigFileTest, AHeaderOfAnotherUnitAppliesNothing) {
    std::istringstream in("/* ZEP-2000-v2.0.0.0 Configuration File */\n\n:0300300002337A1E\n");
    SettingsImage image{};
    const ConfigReadResult result = ApplyConfiguration(in, "ZEP-1000", &image);
    EXPECT_EQ(result.status, ConfigReadStatus::WrongDevice);
    EXPECT_EQ(result.recordsApplied, 0u);
    EXPECT_EQ(image, SettingsImage{});
}

TEST_F(ConfigFileTest, OneDamagedLineRefusesTheWholeFileAndIsNamed) {
    std::istringstream in("/* ZEP Configuration File */\r\n\r\n"
                          ":020000040001F9\r\n"   // moves the base, but only for a sound file
                          ":03003300AABBCC99\r\n"
                          "  \t\r\n"
                          ":0300300002337A1F\r\n" // bad checksum
                          "garbage\r\n");
    SettingsImage image{};
    const ConfigReadResult result = ApplyConfiguration(in, "ZEP", &image);
    EXPECT_EQ(result.status, ConfigReadStatus::Damaged);
    EXPECT_EQ(result.badLine, 6u);
    EXPECT_EQ(result.fault, HexRecordFault::BadChecksum);
    EXPECT_EQ(result.badText, ":0300300002337A1F");
    EXPECT_EQ(result.recordsApplied, 0u);
    EXPECT_EQ(image, SettingsImage{});
    EXPECT_EQ(ExtendedAddressBase(), 0u);
}

TEST_F(ConfigFileTest, BlankLinesAndRecordsOfOtherTypesArePassedOver) {
    std::istringstream in("/* ZEP */\n\n   \n:0400000500001000E7\n:03003300AABBCC99\n\n:00000001FF\n");
    SettingsImage image{};
    const ConfigReadResult result = ApplyConfiguration(in, "ZEP", &image);
    EXPECT_EQ(result.status, ConfigReadStatus::Applied);
    EXPECT_EQ(result.recordsApplied, 1u);
    EXPECT_EQ(*ImageBytesAt(image, 0x033, 1), 0xAA);
}

TEST_F(ConfigFileTest, ALongDamagedLineIsShownShortened) {
    std::istringstream in("/* ZEP */\n:03003300AABBCC99\n" + std::string(3000, 'x') + "\n");
    const ConfigReadResult result = ApplyConfiguration(in, "ZEP", nullptr);
    EXPECT_EQ(result.status, ConfigReadStatus::Damaged);
    EXPECT_EQ(result.badLine, 3u);
    EXPECT_EQ(result.badText, std::string(kBadLineTextMax - 3, 'x') + "...");
}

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
    std::istringstream in("/* ZEP */\n\n" + records);
    EXPECT_EQ(ApplyConfiguration(in, "ZEP", nullptr).networkSettings, GetParam().network);
}

INSTANTIATE_TEST_SUITE_P(Records, NetworkRecordTest,
                         testing::Values(NetworkCase{"startOfBlock", 0x010, 16, true},
                                         NetworkCase{"lastByte", 0x02C, 1, true},
                                         NetworkCase{"unmapped02D", 0x02D, 1, true},
                                         NetworkCase{"reachingIn", 0x008, 16, true},
                                         NetworkCase{"before", 0x000, 16, false},
                                         NetworkCase{"after", 0x02E, 9, false},
                                         NetworkCase{"farAway", 0x1000, 16, false}),
                         [](const testing::TestParamInfo<NetworkCase>& test) { return std::string(test.param.name); });

TEST_F(ConfigFileTest, AFileWithoutSettingsOrThatCannotBeReadIsRefused) {
    std::istringstream empty("");
    EXPECT_EQ(ApplyConfiguration(empty, "ZEP", nullptr).status, ConfigReadStatus::NoSettings);
    std::istringstream headerOnly("/* ZEP-v2.0.0.0 Configuration File */\r\n\r\n:00000001FF\r\n");
    EXPECT_EQ(ApplyConfiguration(headerOnly, "ZEP", nullptr).status, ConfigReadStatus::NoSettings);
    EXPECT_EQ(ApplyConfigurationFile("/nonexistent/zep.cfg", "ZEP", nullptr).status, ConfigReadStatus::Unreadable);
    EXPECT_EQ(ApplyConfigurationFile(testing::TempDir(), "ZEP", nullptr).status, ConfigReadStatus::Unreadable);
}

TEST_F(ConfigFileTest, ALongHeaderIsOneLine) {
    // The unit's name is looked for in the first 1023 characters; the rest of the line is no record.
    std::istringstream in("/* ZEP" + std::string(2000, ' ') + ":0300300002337A1E\n:03003300AABBCC99\n");
    SettingsImage image{};
    EXPECT_EQ(ApplyConfiguration(in, "ZEP", &image).recordsApplied, 1u);
    EXPECT_EQ(*ImageBytesAt(image, 0x031, 1), 0x00);
}

TEST_F(ConfigFileTest, TheWritePlanFollowsTheImportTable) {
    const std::vector<ConfigRegion> plan = ImportWritePlan(PatternImage(0x11));
    ASSERT_EQ(plan.size(), 13u + 32 + 4 * 16 + 32);
    EXPECT_EQ(plan[0].address, 0x000u);
    EXPECT_EQ(plan[12].address, 0x500u);
    EXPECT_EQ(plan[13].address, 0x1000u);
    EXPECT_EQ(plan[13].length, 128);
    EXPECT_EQ(plan[45].address, 0x2000u);
    EXPECT_EQ(plan[45].length, 64);
    EXPECT_EQ(plan.back().address, 0x4F80u);
    EXPECT_EQ(ImportWritePlan(PatternImage(0x12)).size(), plan.size() - 32);
}

} // namespace
} // namespace zep
