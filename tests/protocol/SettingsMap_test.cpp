/*
 * Tests of the map that puts console settings addresses into the settings image. RangeOf finds the
 * range holding an address, and the image offset is the address plus that range's signed shift.
 * The ranges fill image offsets 16 to 849 and 922 to the end exactly once. StoreBlock copies only
 * the bytes that fall inside one range, and BlockAddressOf maps a block's base offset back to its
 * address. The 64-entry read-all table reads every kept byte and ends at a marker, and
 * ReadAllPercent turns an entry count into progress.
 */
#include "protocol/SettingsMap.h"

#include <gtest/gtest.h>

#include <vector>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

// Address → image offset at both ends of every range, and -1 for the addresses around them that the
// image does not keep.
struct MapCase {
    uint32_t address;
    int64_t offset; // -1 = not stored
};

// Example: address 0x040 maps to offset 822, a shift of 758, so 0x059 maps to 847. Addresses in
// the gaps give -1.
TEST(AddressMap, EveryRangeBoundaryAndGap) {
    const std::vector<MapCase> cases{
        {0x000, 16},    {0x02C, 60},    {0x02D, -1},   {0x02F, -1},   {0x030, 61},    {0x038, 69},
        {0x039, -1},    {0x03F, -1},    {0x040, 822},  {0x059, 847},  {0x05A, -1},    {0x06F, -1},
        {0x070, 166},   {0x07A, 176},   {0x07B, -1},   {0x07F, -1},   {0x080, 177},   {0x09E, 207},
        {0x09F, -1},    {0x0A0, 208},   {0x0AF, 223},  {0x0B0, -1},   {0x0CF, -1},    {0x0D0, 848},
        {0x0D1, 849},   {0x0D2, -1},    {0x0DF, -1},   {0x0E0, 224},  {0x0F8, 248},   {0x0F9, -1},
        {0x0FF, -1},    {0x100, 249},   {0x1A6, 415},  {0x1A7, -1},   {0x1FF, -1},    {0x200, 562},
        {0x21F, 593},   {0x220, -1},    {0x2FF, -1},   {0x300, 594},  {0x3E3, 821},   {0x3E4, -1},
        {0x3FF, -1},    {0x400, 70},    {0x45F, 165},  {0x460, -1},   {0x4FF, -1},    {0x500, 416},
        {0x591, 561},   {0x592, -1},    {0x800, -1},   {0xFFF, -1},   {0x1000, 9114}, {0x1FFF, 13209},
        {0x2000, 922},  {0x23FF, 1945}, {0x2400, 7066}, {0x27FF, 8089}, {0x2800, -1}, {0x2FFF, -1},
        {0x3000, 1946}, {0x33FF, 2969}, {0x3400, 8090}, {0x37FF, 9113}, {0x3800, -1}, {0x3FFF, -1},
        {0x4000, 2970}, {0x4FFF, 7065}, {0x5000, -1}};
    for (const MapCase& c : cases) {
        const AddressRange* range = RangeOf(c.address);
        // The offset is signed 64-bit because shifts can be negative: 0x400 (1024) maps to 70, a
        // shift of -954.
        const int64_t offset = range ? static_cast<int64_t>(c.address) + range->shift : -1;
        EXPECT_EQ(offset, c.offset) << std::hex << "address 0x" << c.address;
    }
}

TEST(AddressMap, RangesFillTheImageExactlyOnceFrom16) {
    // Counts how many ranges cover each offset. Offsets 0 to 15 and the 72 offsets 850 to 921 must
    // stay at zero.
    std::vector<int> uses(kSettingsImageSize, 0);
    for (const AddressRange& range : kAddressMap)
        for (size_t i = 0; i < range.Size(); ++i) ++uses[range.ImageOffset() + i];
    for (size_t offset = 0; offset < kSettingsImageSize; ++offset) {
        const bool blockArea = (offset >= 16 && offset < 850) || offset >= 922;
        EXPECT_EQ(uses[offset], blockArea ? 1 : 0) << "offset " << offset;
    }
}

TEST(StoreBlock, StoresWithinTheRangeOnly) {
    SettingsImage image{};
    std::vector<uint8_t> data(16, 0xAA);
    // 0x4000 maps to 2970, so 0x4010 maps to 2986. The 16 bytes land on 2986 to 3001, and the
    // neighbours on either side stay zero.
    StoreBlock(image, 0x4010, data.size(), data.data());
    EXPECT_EQ(image[2985], 0);
    EXPECT_EQ(image[2986], 0xAA);
    EXPECT_EQ(image[3001], 0xAA);
    EXPECT_EQ(image[3002], 0);

    SettingsImage untouched{};
    // Both a gap address and the end marker have no range, so nothing is stored.
    StoreBlock(untouched, 0x0B0, data.size(), data.data());
    StoreBlock(untouched, kReadAllEndMarker, data.size(), data.data());
    EXPECT_EQ(untouched, SettingsImage{});

    // 0x02A..0x02C are the last three addresses of their range: the rest is dropped.
    SettingsImage edge{};
    // 0x02A maps to 58. Only 58 to 60 are written, and 61 stays zero even though 61 belongs to the
    // next range, at 0x030.
    StoreBlock(edge, 0x02A, data.size(), data.data());
    EXPECT_EQ(edge[58], 0xAA);
    EXPECT_EQ(edge[60], 0xAA);
    EXPECT_EQ(edge[61], 0);

    // The very end of the image.
    SettingsImage last{};
    // 0x1FF8 plus 7 is 0x1FFF, which is the image's last byte. The other 8 bytes of the block are
    // dropped.
    StoreBlock(last, 0x1FF8, data.size(), data.data());
    EXPECT_EQ(last[kSettingsImageSize - 1], 0xAA);
}

TEST(BlockAddressOf, OnlyBlockBasesHaveAnAddress) {
    // 0x080 maps to 177, a shift of 49, so base 193 is 0x090. 595 is inside a block but is no
    // base, and 0 lies below the block area.
    EXPECT_EQ(BlockAddressOf(594), 0x300);
    EXPECT_EQ(BlockAddressOf(848), 0x0D0);
    EXPECT_EQ(BlockAddressOf(193), 0x090);
    EXPECT_EQ(BlockAddressOf(595), -1);
    EXPECT_EQ(BlockAddressOf(0), -1);
    // Each base's address, mapped through its range, lands on that base's own offset, so the two
    // tables agree.
    for (const BlockBase& base : kBlockBases) {
        const AddressRange* range = RangeOf(base.address);
        ASSERT_NE(range, nullptr);
        EXPECT_EQ(static_cast<int64_t>(base.address) + range->shift, static_cast<int64_t>(base.imageOffset));
    }
}

TEST(ReadAllTable, SixtyFourEntriesEndingAtTheMarker) {
    EXPECT_EQ(kReadAllTable[0].address, 0x000u);
    EXPECT_EQ(kReadAllTable[14].address, 0x400u);
    EXPECT_EQ(kReadAllTable[15].address, 0x1000u);
    EXPECT_EQ(kReadAllTable[30].address, 0x1F00u);
    EXPECT_EQ(kReadAllTable[31].address, 0x2000u);
    EXPECT_EQ(kReadAllTable[46].address, 0x3700u);
    EXPECT_EQ(kReadAllTable[62].address, 0x4F00u);
    EXPECT_EQ(kReadAllTable[63].address, kReadAllEndMarker);
    // Every entry but the marker reads only bytes the image keeps, and together they read all of them.
    size_t bytes = 0;
    for (int i = 0; i < kReadAllEntries - 1; ++i) {
        const AddressRange* range = RangeOf(kReadAllTable[i].address);
        ASSERT_NE(range, nullptr) << i;
        // An entry must not run past the last address of its range.
        EXPECT_LE(kReadAllTable[i].address + kReadAllTable[i].length - 1, range->last) << i;
        bytes += kReadAllTable[i].length;
    }
    // The entries' lengths add up to every kept byte: the image minus the first 16 and the 72-byte
    // gap.
    EXPECT_EQ(bytes, kSettingsImageSize - 16 - 72);
    EXPECT_EQ(ReadAllPercent(32), 50);
    // One of 64 entries gives 2, not 1, so the percentage is not truncated.
    EXPECT_EQ(ReadAllPercent(1), 2);
    EXPECT_EQ(ReadAllPercent(64), 100);
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
