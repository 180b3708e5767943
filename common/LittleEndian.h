#pragma once
// Numbers in the console's frames and records: little-endian, low byte first.

#include <cstdint>

namespace zep {

constexpr uint32_t GetU16(const uint8_t* at) { return at[0] | (uint32_t{at[1]} << 8); }
constexpr uint32_t GetU32(const uint8_t* at) { return GetU16(at) | (GetU16(at + 2) << 16); }

constexpr void PutU16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}
constexpr void PutU32(uint8_t* at, uint32_t value) {
    PutU16(at, value);
    PutU16(at + 2, value >> 16);
}

} // namespace zep
