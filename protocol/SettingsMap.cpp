/*
 * Builds the 64-entry read-all table, copies blocks read from the console into the settings image
 * through the address map, and maps image offsets back to block addresses.
 */
#include "protocol/SettingsMap.h"

#include <cstring>

namespace zep {

namespace {

constexpr std::array<ReadAllEntry, kReadAllEntries> MakeReadAllTable() {
    std::array<ReadAllEntry, kReadAllEntries> table{{
        {0x000, 16}, {0x040, 26}, {0x010, 29}, {0x030, 9},   {0x070, 11}, {0x080, 16}, {0x090, 15},
        {0x0A0, 16}, {0x0D0, 2},  {0x0E0, 25}, {0x100, 167}, {0x500, 146}, {0x200, 32}, {0x300, 228},
        {0x400, 96},
    }};
    // The 15 listed entries are followed by 16 + 8 + 8 + 16 = 48 blocks of 256 bytes at indexes 15
    // to 62, leaving index 63 for the end marker.
    int i = 15;
    for (uint32_t a = 0x1000; a <= 0x1F00; a += 0x100) table[i++] = {a, 256};
    for (uint32_t a = 0x2000; a <= 0x2700; a += 0x100) table[i++] = {a, 256};
    for (uint32_t a = 0x3000; a <= 0x3700; a += 0x100) table[i++] = {a, 256};
    for (uint32_t a = 0x4000; a <= 0x4F00; a += 0x100) table[i++] = {a, 256};
    table[i] = {kReadAllEndMarker, 16};
    return table;
}

} // namespace

const std::array<ReadAllEntry, kReadAllEntries> kReadAllTable = MakeReadAllTable();

void StoreBlock(SettingsImage& image, uint32_t address, size_t n, const uint8_t* bytes) {
    const AddressRange* range = RangeOf(address);
    if (range == nullptr || n == 0) return;
    // Bytes past the range's last address are dropped. For example address 0x010 falls in {0x000,
    // 0x02C, +16}: it lands at offset 32 with room for 29 bytes.
    const size_t room = range->last - address + 1;
    const size_t offset = static_cast<size_t>(static_cast<int64_t>(address) + range->shift);
    std::memcpy(image.data() + offset, bytes, n < room ? n : room);
}

int64_t BlockAddressOf(size_t imageOffset) {
    for (const BlockBase& base : kBlockBases) {
        if (base.imageOffset == imageOffset) return base.address;
    }
    return -1;
}

// Rounds to the nearest percent: index 32 gives (3200 + 32) / 64 = 50, and index 64 gives 100.
int ReadAllPercent(int index) { return (index * 100 + kReadAllEntries / 2) / kReadAllEntries; }

} // namespace zep
