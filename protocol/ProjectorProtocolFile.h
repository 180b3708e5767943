#pragma once
// Projector protocol files: one projector model's RS-232 protocol, written once and loaded into any
// console. An INI file whose section "PROJECTOR" holds the line settings ("SERIAL_INFO" = "baud,data
// bits,stop bits,parity", e.g. "9600,8,1,0") and the thirteen command slots as the protocol panel
// shows them (byte text). Send counts, timing, input mapping and the name are not in the file; the
// file's name names the projector.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zep {

inline constexpr const char* kProjectorProtocolSection = "PROJECTOR";
inline constexpr const char* kDefaultSerialInfo = "9600,8,1,0";

// The thirteen command slots the file keeps, in the order they are written: the slot number in the
// console's command table, the key, and the key older files used instead (read when the key is empty
// or missing, and written too so older programs still read the file).
struct ProtocolSlotKey {
    int slot;
    const char* key;
    const char* olderKey;
};
inline constexpr std::array<ProtocolSlotKey, 13> kProtocolSlotKeys{{
    {0, "POWER_ON", nullptr},
    {1, "POWER_OFF", nullptr},
    {4, "INPUT_01", "INPUT_RGB"},
    {5, "INPUT_02", "INPUT_VIDEO"},
    {6, "INPUT_03", nullptr},
    {7, "INPUT_04", nullptr},
    {2, "VIDEO_CUT", nullptr},
    {3, "VIDEO_SHOW", nullptr},
    {8, "POWER_CHECK", nullptr},
    {9, "POWER_CHECK_ON", nullptr},
    {10, "POWER_CHECK_OFF", nullptr},
    {12, "LAMP_CHECK", nullptr},
    {13, "LAMP_CHECK_TIME", nullptr},
}};

struct ProjectorProtocol {
    std::string serialInfo = kDefaultSerialInfo;
    std::array<std::string, kProtocolSlotKeys.size()> commands{}; // byte text, by kProtocolSlotKeys
};

// Reads the file. False when it cannot be read or has no section "PROJECTOR" (it is then no protocol
// file, and nothing should be taken from it). Missing keys give empty commands and the default line.
bool ReadProjectorProtocol(const std::string& path, ProjectorProtocol& protocol);

// Writes the section's keys (other lines of an existing file stay). Commands whose quotes or blanks
// the INI reader would strip are written so they read back unchanged. False when the file cannot be
// written.
bool WriteProjectorProtocol(const std::string& path, const ProjectorProtocol& protocol);

// The line settings of a "SERIAL_INFO" value: with fewer than four parts none is given; otherwise
// each part that names an item of its list (baud rate and data bits as decimal numbers, the stop-bits
// text exactly, the parity value as a decimal number) gives that item's index.
struct SerialLineChoice {
    bool complete = false; // four parts or more
    std::optional<int> baud, dataBits, stopBits, parity;
};
SerialLineChoice ParseSerialInfo(std::string_view text);

// The "SERIAL_INFO" value of the list indexes; a missing one takes its part of "9600,8,1,0".
std::string FormatSerialInfo(std::optional<int> baud, std::optional<int> dataBits,
                             std::optional<int> stopBits, std::optional<int> parity);

} // namespace zep
