/*
 * Tests reading and writing hardware addresses as text. In the table, a valid text has six
 * colon-separated hex groups of any length; only the last two digits of each group count ("4567"
 * gives 0x67), and an empty group gives 0. Non-hex characters, blanks, a trailing space, five or
 * seven groups, an empty text and missing separators are all refused. Formatting writes two
 * uppercase digits per byte, and the zero check is true only when all six bytes are 0.
 */
#include "common/HardwareAddress.h"

#include <gtest/gtest.h>

#include <ostream>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

struct HaidCase {
    const char* text;
    bool valid;
    HardwareAddress bytes;
};

void PrintTo(const HaidCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ParseHaidTest : public testing::TestWithParam<HaidCase> {};

TEST_P(ParseHaidTest, ReadsTheSettingsText) {
    const HaidCase& c = GetParam();
    // The address starts at zero and is compared only for valid cases, so a refused parse may
    // leave anything in it.
    HardwareAddress address{};
    EXPECT_EQ(ParseHaid(c.text, address), c.valid);
    if (c.valid) {
        EXPECT_EQ(address, c.bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseHaidTest,
    testing::Values(HaidCase{"00:11:22:aa:BB:cc", true, {0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC}},
                    HaidCase{"0:1:2:3:4:5", true, {0, 1, 2, 3, 4, 5}},
                    HaidCase{"123:4567:89a:b:c:d", true, {0x23, 0x67, 0x9A, 0x0B, 0x0C, 0x0D}},
                    HaidCase{":::::", true, {0, 0, 0, 0, 0, 0}},
                    HaidCase{"0G:1E:22:33:44:55", false, {}},
                    HaidCase{" 0-0:1 1:zz22:3 3:44:5x5", false, {}},
                    HaidCase{"00:11:22:33:44:55 ", false, {}},
                    HaidCase{"00:11:22:33:44", false, {}},
                    HaidCase{"00:11:22:33:44:55:66", false, {}},
                    HaidCase{"", false, {}},
                    HaidCase{"001122334455", false, {}}));

TEST(HardwareAddressTest, FormatsAndRecognisesTheZeroAddress) {
    EXPECT_EQ(FormatHaid({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0xFF}), "00:1A:2B:3C:4D:FF");
    // An empty brace list gives six zero bytes.
    EXPECT_TRUE(IsZeroAddress({}));
    EXPECT_FALSE(IsZeroAddress({0, 0, 0, 0, 0, 1}));
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
