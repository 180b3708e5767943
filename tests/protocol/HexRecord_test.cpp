// Intel HEX records of the configuration file: how regions are cut into records, and which lines
// the reader takes.

#include "protocol/HexRecord.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

// Empty fixture; the parameterised parser test derives from it too.
class HexRecordTest : public testing::Test {};

TEST_F(HexRecordTest, TwentyNineBytesAtTheNetworkBlockGiveASixteenAndAThirteenByteRecord) {
    std::vector<uint8_t> bytes(29);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i + 1);
    std::string text;
    // A record holds at most 16 bytes, so 29 bytes at 0x0010 give 16 at 0x0010 and 13 at 0x0020.
    // Checksum of the second: 0x0D + 0x20 + (17 + … + 29 = 0x12B) = 0x158, and the byte that
    // brings the sum to zero is 0xA8.
    const size_t written = WriteHexRegion(0x010, bytes.size(), bytes.data(), text);
    // The text starts empty, so the returned count equals its whole size.
    EXPECT_EQ(written, text.size());
    EXPECT_EQ(text, ":100010000102030405060708090A0B0C0D0E0F1058\r\n"
                    ":0D0020001112131415161718191A1B1C1DA8\r\n");
}

TEST_F(HexRecordTest, SixteenZeroBytesAtAddressZeroHaveChecksumF0) {
    const std::vector<uint8_t> zeros(16, 0);
    std::string text;
    WriteHexRegion(0x0000, zeros.size(), zeros.data(), text);
    // Only the count 0x10 adds to the sum, and 0x100 - 0x10 = 0xF0.
    EXPECT_EQ(text, ":10000000" + std::string(32, '0') + "F0\r\n");
}

TEST_F(HexRecordTest, ARegionOfExactlySixteenBytesPerRecordHasNoShortRecord) {
    const std::vector<uint8_t> bytes(64, 0xAB);
    std::string text;
    WriteHexRegion(0x2000, bytes.size(), bytes.data(), text);
    // 64 bytes split evenly into four records at 0x2000, 0x2010, 0x2020 and 0x2030, each ending in
    // its own line feed.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
    EXPECT_THAT(text, testing::StartsWith(":10200000"));
    EXPECT_THAT(text, testing::HasSubstr(":10203000"));
}

TEST_F(HexRecordTest, WrittenRecordsReadBackToTheSameAddressesAndBytes) {
    // 167 bytes make ten full records and one of seven, so the round trip includes a short last
    // record.
    std::vector<uint8_t> bytes(167);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    std::string text;
    WriteHexRegion(0x100, bytes.size(), bytes.data(), text);
    std::vector<uint8_t> back;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        uint32_t address = 0;
        std::vector<uint8_t> data;
        // Each line is handed over with its CRLF, which the parser must accept.
        const int n = ParseHexRecord(std::string_view(text).substr(start, end + 1 - start), address, data);
        ASSERT_GT(n, 0);
        // Each record must start where the bytes read so far end, so no byte is skipped or read
        // twice.
        EXPECT_EQ(address, 0x100 + back.size());
        back.insert(back.end(), data.begin(), data.end());
        start = end + 1;
    }
    EXPECT_EQ(back, bytes);
}

struct ParseCase {
    const char* name;
    const char* line;
    int result;
    uint32_t address; // checked for data records
    HexRecordFault fault = HexRecordFault::None;
};

void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }

class ParseHexRecordTest : public HexRecordTest, public testing::WithParamInterface<ParseCase> {};

TEST_P(ParseHexRecordTest, ReadsOrRejectsTheLine) {
    const ParseCase& c = GetParam();
    // Starting values that no case expects: a success must overwrite the fault with None, and the
    // address is checked only for data records.
    uint32_t address = 0xDEAD;
    std::vector<uint8_t> data;
    HexRecordFault fault = HexRecordFault::BadChecksum;
    EXPECT_EQ(ParseHexRecord(c.line, address, data, &fault), c.result);
    EXPECT_EQ(fault, c.fault);
    if (c.result > 0) {
        EXPECT_EQ(address, c.address);
        EXPECT_EQ(data.size(), static_cast<size_t>(c.result));
    }
}

constexpr HexRecordFault kNotARecord = HexRecordFault::NotARecord;
constexpr HexRecordFault kWrongLength = HexRecordFault::WrongLength;
constexpr HexRecordFault kBadChecksum = HexRecordFault::BadChecksum;

// Worked checksum for the data line: 03 + 00 + 30 + 00 + 02 + 33 + 7A = 0xE2, and 0x100 - 0xE2 =
// 0x1E. Data records return their byte count, other valid records 0 and rejected lines -1. Blanks
// are allowed only after the checksum, and too few or too many digits count as a wrong length.
// Each name becomes a test name, so names must be distinct identifiers.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseHexRecordTest,
    testing::Values(ParseCase{"data", ":0300300002337A1E", 3, 0x0030},
                    ParseCase{"dataWithCrLf", ":0300300002337A1E\r\n", 3, 0x0030},
                    ParseCase{"blanksBeforeTheLineEnd", ":0300300002337A1E \t\r\n", 3, 0x0030},
                    ParseCase{"lowerCaseDigits", ":0300300002337a1e\n", 3, 0x0030},
                    ParseCase{"badChecksum", ":0300300002337A1F", -1, 0, kBadChecksum},
                    ParseCase{"noColon", "0300300002337A1E", -1, 0, kNotARecord},
                    ParseCase{"emptyLine", "", -1, 0, kNotARecord},
                    ParseCase{"headerComment", "/* ZEP-1000-v2.3.9.3 Configuration File */", -1, 0, kNotARecord},
                    ParseCase{"blankInside", ":03003000 02337A1E", -1, 0, kNotARecord},
                    ParseCase{"cutOffInData", ":10001000010203", -1, 0, kWrongLength},
                    ParseCase{"cutOffBeforeChecksum", ":0300300002337A", -1, 0, kWrongLength},
                    ParseCase{"cutOffInTheHeader", ":03", -1, 0, kWrongLength},
                    ParseCase{"digitsLeftOver", ":0300300002337A1E00", -1, 0, kWrongLength},
                    ParseCase{"oddDigitLeftOver", ":0300300002337A1E0", -1, 0, kWrongLength},
                    ParseCase{"notHexInAddress", ":030G300002337A1E", -1, 0, kNotARecord},
                    ParseCase{"endRecord", ":00000001FF", 0, 0},
                    ParseCase{"extendedLinear", ":020000040001F9", 0, 0},
                    ParseCase{"extendedLinearBadChecksum", ":020000040001F8", -1, 0, kBadChecksum},
                    ParseCase{"otherType", ":0400000500001000E7", 0, 0},
                    ParseCase{"zeroBytes", ":00001000F0", 0, 0}),
    [](const testing::TestParamInfo<ParseCase>& test) { return std::string(test.param.name); });

// A type 4 record with data 0001 sets the base to 0x0001 shifted by 16 bits, and data addresses
// add to it until an end record clears the base and marks the read ended. A data record after that
// is still read, unshifted.
TEST_F(HexRecordTest, TypeFourShiftsLaterRecordsOfTheSameReadUntilAnEndRecord) {
    HexRecordReader reader;
    uint32_t address = 0;
    std::vector<uint8_t> data;
    ASSERT_EQ(reader.Read(":020000040001F9", address, data), 0);
    EXPECT_EQ(reader.ExtendedBase(), 0x10000u);
    ASSERT_EQ(reader.Read(":0300300002337A1E", address, data), 3);
    EXPECT_EQ(address, 0x10030u);
    EXPECT_FALSE(reader.Ended());
    ASSERT_EQ(reader.Read(":00000001FF", address, data), 0);
    EXPECT_EQ(reader.ExtendedBase(), 0u);
    EXPECT_TRUE(reader.Ended());
    ASSERT_EQ(reader.Read(":0300300002337A1E", address, data), 3);
    EXPECT_EQ(address, 0x30u);
}

TEST_F(HexRecordTest, TheBaseBelongsToOneReadAndARejectedLineLeavesItAlone) {
    HexRecordReader first;
    uint32_t address = 0;
    std::vector<uint8_t> data;
    ASSERT_EQ(first.Read(":020000040002F8", address, data), 0);
    // FE where the sum needs FF, so the line is rejected and changes neither the base nor the end
    // flag.
    EXPECT_EQ(first.Read(":00000001FE", address, data), -1); // a damaged end record
    EXPECT_EQ(first.ExtendedBase(), 0x20000u);
    EXPECT_FALSE(first.Ended());
    // Another read, and a single line on its own, start at 0 whatever the first one set.
    HexRecordReader second;
    ASSERT_EQ(second.Read(":0300300002337A1E", address, data), 3);
    EXPECT_EQ(address, 0x30u);
    // The free function keeps no base between calls, so the same line reads at 0x30 again.
    ASSERT_EQ(ParseHexRecord(":0300300002337A1E", address, data), 3);
    EXPECT_EQ(address, 0x30u);
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
