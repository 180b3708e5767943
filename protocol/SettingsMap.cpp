#include "protocol/SettingsMap.h"

#include <cstring>

namespace zep {

const std::array<AddressRange, 19> kAddressMap{{
    {0x000, 0x02C, +16},    {0x030, 0x038, +13},    {0x400, 0x45F, -954},   {0x070, 0x07A, +54},
    {0x080, 0x09E, +49},    {0x0A0, 0x0AF, +48},    {0x0E0, 0x0F8, 0},      {0x100, 0x1A6, -7},
    {0x500, 0x591, -864},   {0x200, 0x21F, +50},    {0x300, 0x3E3, -174},   {0x040, 0x059, +758},
    {0x0D0, 0x0D1, +640},   {0x2000, 0x23FF, -7270}, {0x3000, 0x33FF, -10342}, {0x4000, 0x4FFF, -13414},
    {0x2400, 0x27FF, -2150}, {0x3400, 0x37FF, -5222}, {0x1000, 0x1FFF, +5018},
}};

const std::array<BlockBase, 15> kBlockBases{{
    {16, 0x000}, {32, 0x010}, {61, 0x030}, {70, 0x400}, {166, 0x070}, {177, 0x080}, {193, 0x090},
    {208, 0x0A0}, {224, 0x0E0}, {249, 0x100}, {416, 0x500}, {562, 0x200}, {594, 0x300}, {822, 0x040},
    {848, 0x0D0},
}};

namespace {

constexpr std::array<ReadAllEntry, kReadAllEntries> MakeReadAllTable() {
    std::array<ReadAllEntry, kReadAllEntries> table{{
        {0x000, 16}, {0x040, 26}, {0x010, 29}, {0x030, 9},   {0x070, 11}, {0x080, 16}, {0x090, 15},
        {0x0A0, 16}, {0x0D0, 2},  {0x0E0, 25}, {0x100, 167}, {0x500, 146}, {0x200, 32}, {0x300, 228},
        {0x400, 96},
    }};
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

const AddressRange* RangeOf(uint32_t address) {
    for (const AddressRange& range : kAddressMap) {
        if (address >= range.first && address <= range.last) return &range;
    }
    return nullptr;
}

void StoreBlock(SettingsImage& image, uint32_t address, size_t n, const uint8_t* bytes) {
    const AddressRange* range = RangeOf(address);
    if (range == nullptr || n == 0) return;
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

int ReadAllPercent(int index) { return (index * 100 + kReadAllEntries / 2) / kReadAllEntries; }

} // namespace zep
