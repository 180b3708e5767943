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

extern const std::array<AddressRange, 19> kAddressMap;

// The range holding the address, or null when the console address is not kept in the image.
const AddressRange* RangeOf(uint32_t address);

// Copies a block read from the console into the image; bytes beyond the end of the address's range
// (and blocks at addresses outside every range) are not stored.
void StoreBlock(SettingsImage& image, uint32_t address, size_t n, const uint8_t* bytes);

// Image offsets at which a writable block starts, with their console address.
struct BlockBase {
    size_t imageOffset;
    uint32_t address;
};
extern const std::array<BlockBase, 15> kBlockBases;

// Console address of the block starting at this image offset, or -1.
int64_t BlockAddressOf(size_t imageOffset);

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
