#pragma once
// Where the console's settings addresses live in the settings image, which blocks the read-all
// reads, and the block bases the pages write through.

#include "protocol/LinkInformation.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace zep {

// Console addresses first..last (inclusive) live at image offset address + shift.
struct AddressRange {
    uint32_t first;
    uint32_t last;
    int32_t shift;
    size_t Size() const { return last - first + 1; }
    size_t ImageOffset() const { return static_cast<size_t>(static_cast<int64_t>(first) + shift); }
};

inline constexpr std::array<AddressRange, 19> kAddressMap{{
    {0x000, 0x02C, +16},    {0x030, 0x038, +13},    {0x400, 0x45F, -954},   {0x070, 0x07A, +54},
    {0x080, 0x09E, +49},    {0x0A0, 0x0AF, +48},    {0x0E0, 0x0F8, 0},      {0x100, 0x1A6, -7},
    {0x500, 0x591, -864},   {0x200, 0x21F, +50},    {0x300, 0x3E3, -174},   {0x040, 0x059, +758},
    {0x0D0, 0x0D1, +640},   {0x2000, 0x23FF, -7270}, {0x3000, 0x33FF, -10342}, {0x4000, 0x4FFF, -13414},
    {0x2400, 0x27FF, -2150}, {0x3400, 0x37FF, -5222}, {0x1000, 0x1FFF, +5018},
}};

// The index in kAddressMap of the range holding the address, or -1 when the console address is not
// kept in the image. Compile-time checks compare these indexes: GCC's sanitizer builds cannot
// compare a pointer into the map with null in a constant expression.
constexpr int RangeIndexOf(uint32_t address) {
    for (size_t i = 0; i < kAddressMap.size(); ++i) {
        if (address >= kAddressMap[i].first && address <= kAddressMap[i].last) return static_cast<int>(i);
    }
    return -1;
}

// The range holding the address, or null when the console address is not kept in the image.
constexpr const AddressRange* RangeOf(uint32_t address) {
    const int index = RangeIndexOf(address);
    return index < 0 ? nullptr : &kAddressMap[static_cast<size_t>(index)];
}

// Copies a block read from the console into the image; bytes beyond the end of the address's range
// (and blocks at addresses outside every range) are not stored.
void StoreBlock(SettingsImage& image, uint32_t address, size_t n, const uint8_t* bytes);

// Image offsets at which a writable block starts, with their console address.
struct BlockBase {
    size_t imageOffset;
    uint32_t address;
};
inline constexpr std::array<BlockBase, 15> kBlockBases{{
    {16, 0x000}, {32, 0x010}, {61, 0x030}, {70, 0x400}, {166, 0x070}, {177, 0x080}, {193, 0x090},
    {208, 0x0A0}, {224, 0x0E0}, {249, 0x100}, {416, 0x500}, {562, 0x200}, {594, 0x300}, {822, 0x040},
    {848, 0x0D0},
}};

// Console address of the block starting at this image offset, or -1.
int64_t BlockAddressOf(size_t imageOffset);

// The index in kBlockBases of the block a write at this console address goes through: the last
// block base at or below it within its range of the address map. -1 when there is none.
constexpr int BlockIndexFor(uint32_t address) {
    const int range = RangeIndexOf(address);
    if (range < 0) return -1;
    int found = -1;
    for (size_t i = 0; i < kBlockBases.size(); ++i) {
        const BlockBase& block = kBlockBases[i];
        if (RangeIndexOf(block.address) == range && block.address <= address &&
            (found < 0 || block.address > kBlockBases[static_cast<size_t>(found)].address)) {
            found = static_cast<int>(i);
        }
    }
    return found;
}

// The same block, or null when the address is not kept in the image.
constexpr const BlockBase* BlockFor(uint32_t address) {
    const int index = BlockIndexFor(address);
    return index < 0 ? nullptr : &kBlockBases[static_cast<size_t>(index)];
}

// The large regions (0x1000-0x4FFF) have no block base: a write there is a block write at the
// address itself (projector command slots, learned infrared codes, external protocol entries).
constexpr bool WrittenAtItsAddress(uint32_t address) {
    const int range = RangeIndexOf(address);
    if (range < 0) return false;
    for (const BlockBase& block : kBlockBases)
        if (RangeIndexOf(block.address) == range) return false;
    return true;
}

// The read-all: 64 block reads in this order; the last, at the end marker, completes it.
struct ReadAllEntry {
    uint32_t address;
    uint16_t length;
};
constexpr int kReadAllEntries = 64;
constexpr uint32_t kReadAllEndMarker = 0x800;
extern const std::array<ReadAllEntry, kReadAllEntries> kReadAllTable;

// Progress in whole percent after `index` entries have been read.
int ReadAllPercent(int index);

} // namespace zep
