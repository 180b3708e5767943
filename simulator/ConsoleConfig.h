#pragma once
// What a simulated console is: its identity, its clock, its firmware-upload answer and the faults it
// injects. main.cpp fills this from the command line; tests fill it directly.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace zep::sim {

struct ConsoleIdentity {
    std::string unitName = "ZEP-SIM";                 // at most 20 bytes are sent
    std::array<uint8_t, 4> firmware{2, 3, 9, 3};       // major, minor, build, revision
    uint8_t unitByte = 0x11;                           // settings byte at console address 0x000
    uint8_t modelByte = 0x01;                          // device record byte 15 (image 865)
    uint8_t statusByte = 0x00;                         // device record byte 14 (frame byte 17)
    std::array<uint8_t, 6> mac{0x00, 0x1E, 0x5A, 0x00, 0x00, 0x01}; // settings memory 0x010-0x015
    bool secondUnit = false;                           // a second unit answers at 0x12
    std::string secondUnitName = "ZEP-SIM-2";
    std::array<uint8_t, 4> secondFirmware{2, 3, 9, 3};
};

struct FaultPlan {
    uint32_t dropEveryNth = 0;       // every Nth request gets no answer (0 = none)
    uint32_t garbageBytes = 0;       // bytes of noise sent in front of every reply
    std::chrono::milliseconds replyDelay{0};
    uint32_t silentAfter = 0;        // answers only the first N requests (0 = always answers)
};

// How the console takes a firmware upload (see FlashReceiver).
struct FlashModes {
    uint32_t repeatEachBlock = 0;   // asks for every block again this many times before taking it
    bool unaligned = false;         // once, asks for an offset in the middle of the block just taken
    uint32_t silentAfterBlocks = 0; // answers only the first N data blocks, then nothing (0 = all)
    std::chrono::milliseconds ackDelay{0}; // every acknowledgement this late
    uint32_t walkBackAfterBlocks = 0; // after taking this many blocks asks for offset 0 again, for ever (0 = never)
    bool silentAtEnd = false;         // never answers the end of an upload
};

struct ConsoleConfig {
    ConsoleIdentity identity;
    bool clockValid = true;          // false: clock replies carry the no-clock pattern
    // Clock replies carry these bytes as they stand (year - 2000, month, day, day of week + 1, hour,
    // minute, second), standing still, until the clock is set or initialised: a clock whose fields no
    // calendar has (hour 25, month 13), as a console with a failing clock chip reports it.
    std::optional<std::array<uint8_t, 7>> clockFields;
    bool acceptFirmware = true;      // the answer to the end of a firmware upload
    // A refused upload leaves the settings at their factory values, as a unit that erased its
    // settings memory before its install failed.
    bool refusedFirmwareErasesSettings = false;
    FlashModes flash;
    FaultPlan faults;
};

} // namespace zep::sim
