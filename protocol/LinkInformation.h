#pragma once
// What a link knows about the console it talks to (98 bytes, laid out as the console tools always
// have), and the settings image beside it.

#include <array>
#include <cstddef>
#include <cstdint>

namespace zep {

#pragma pack(push, 1)
struct LinkInformation {
    uint8_t address;          // identified unit (0x11 or 0x12); 0 = none identified
    uint8_t status;           // byte 17 of status replies 0x81 and 0x82
    char16_t name1[20];       // first unit's name, UTF-16, zero-terminated
    uint8_t version1[4];      // first unit's firmware, big-endian: major, minor, build, revision
    char16_t name2[20];       // second unit (0x12)
    uint8_t version2[4];
    int32_t readAllIndex;     // read-all table entry being read (0..64)
    int32_t readAllComplete;  // 0 or 1
};
#pragma pack(pop)

static_assert(sizeof(LinkInformation) == 98);
static_assert(offsetof(LinkInformation, name1) == 2);
static_assert(offsetof(LinkInformation, version1) == 42);
static_assert(offsetof(LinkInformation, name2) == 46);
static_assert(offsetof(LinkInformation, version2) == 86);
static_assert(offsetof(LinkInformation, readAllIndex) == 90);
static_assert(offsetof(LinkInformation, readAllComplete) == 94);

constexpr size_t kSettingsImageSize = 13210;
using SettingsImage = std::array<uint8_t, kSettingsImageSize>;

// Image bytes the function layer and the main form read by position.
enum ImageOffset : size_t {
    kImgUnitKind = 16,       // which unit answered: 0x11 the main unit, 0x12 a module
    kImgDeviceRecord = 850,  // 72 bytes from reply 0x82
    kImgProjectorStatus = 851, // bit 1 projector 1 on, bit 6 projector 2 on
    kImgCurrentSource = 852,   // bits 1-2: source 0..3
    kImgModelByte = 865,
    kImgChannelLevels = 866,   // + channel 1..6, bit 7 = mute
};

inline uint32_t VersionNumber(const uint8_t version[4]) {
    return (uint32_t{version[0]} << 24) | (uint32_t{version[1]} << 16) | (uint32_t{version[2]} << 8) |
           version[3];
}

} // namespace zep
