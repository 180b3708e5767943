#pragma once
// What the console is doing right now: system power and start mode, the operating mode, both
// projectors, the two motors, the HDMI routing, the sound channel it reports as current and the
// channel levels. Operation requests change it (ConsoleOperations.h); the status replies report it:
// 0x81 carries device record bytes 0-15, 0x83 bytes 16-22. The state owns only its own bits of the
// device record; every other byte of the record belongs to the record.

#include <array>
#include <cstddef>
#include <cstdint>

namespace zep::sim {

constexpr size_t kDeviceRecordSize = 72;
// Reply 0x82 (image offsets 850..921); its first 16 bytes are the status record of reply 0x81.
using RecordBytes = std::array<uint8_t, kDeviceRecordSize>;

// Device record positions (image offset 850 + index) of the state.
namespace record {
constexpr size_t kPower = 1;       // bit 0 system on, bit 1 projector 1 on, bit 6 projector 2 on
constexpr size_t kMode = 2;        // bit 0 start mode #2, bits 1-2 mode, bits 3-4 projector 1 input, bit 5 its cut
constexpr size_t kMotors = 3;      // bits 4-5 motor 1, bits 6-7 motor 2
constexpr size_t kProjector2 = 7;  // bit 0 on, bits 1-2 input, bit 3 cut
constexpr size_t kHdmiRoutes = 11; // 16 bits, low byte first: 3 bits per HDMI output #1..#3
constexpr size_t kLevels = 16;     // reply 0x83: the current channel, then the levels of channels 1..6
constexpr size_t kDoors = 24;      // 6 bytes, reply 0x89
constexpr size_t kLights = 30;     // 9 records of 2 bytes (18 bytes), reply 0x88
} // namespace record

// How a motor moves; the values are the console's own two bits.
enum class MotorMotion : uint8_t { Stop = 0, Up = 1, Down = 2 };

struct ProjectorState {
    bool on = false;
    uint8_t input = 0; // 0..3: input #1..#4
    bool cut = false;  // picture cut
    bool operator==(const ProjectorState&) const = default;
};

struct ConsoleState {
    static constexpr uint8_t kMuteBit = 0x80;

    bool systemOn = false;
    bool startMode2 = false; // the running system was started in start mode #2
    uint8_t mode = 0;        // 0..3: MODE #1..#4, which is also the current source
    std::array<ProjectorState, 2> projectors{};
    std::array<MotorMotion, 2> motors{};          // motor 1 (screen), motor 2 (lift)
    std::array<uint8_t, 3> hdmiRoutes{1, 1, 1};   // the input 1..4 each HDMI output #1..#3 shows
    uint8_t currentChannel = 0;                   // the sound channel the console reports as current, 0..6
    std::array<uint8_t, 6> levels{40, 40, 40, 40, 40, 40}; // channels 1..6: volume bits 0-6, mute bit 7

    // Puts the state into its bits of the record; the record's other bits stay as they are.
    void WriteTo(RecordBytes& rec) const;
    // The state a record shows (projector 2's power from its bit in byte 1).
    static ConsoleState ReadFrom(const RecordBytes& rec);

    bool operator==(const ConsoleState&) const = default;
};

} // namespace zep::sim
