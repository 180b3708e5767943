#pragma once
// The configuration file: the installer's backup of a console's settings. A comment header naming
// the unit and its firmware, an empty line, Intel HEX data records of the settings regions in a
// fixed order, and the end record. Lines end in CR LF; the reader takes either ending.

#include "protocol/HexRecord.h"
#include "protocol/LinkInformation.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zep {

struct ConfigRegion {
    uint32_t address;
    uint16_t length;
};

// The regions of an export, in file order. The last one (0x4000) only when HasExtendedRegion.
extern const std::array<ConfigRegion, 20> kExportRegions;

// The network block (address, subnet mask, gateway, name servers): written back only on request.
constexpr ConfigRegion kNetworkBlock{0x010, 29};
// Records starting or reaching into 0x010..0x02D count as network settings.
constexpr uint32_t kNetworkRecordsEnd = 0x02E;
// The 0x4000 region belongs to consoles whose byte at address 0x000 is 0x11.
constexpr ConfigRegion kExtendedRegion{0x4000, 4096};
constexpr uint8_t kExtendedRegionMarker = 0x11;

bool HasExtendedRegion(const SettingsImage& image);

// Image bytes of `length` console bytes from `address`; null unless the whole run lies in one range
// of the address map.
const uint8_t* ImageBytesAt(const SettingsImage& image, uint32_t address, size_t length);

// "/* NAME-vA.B.C.D Configuration File */" for the first unit of the link information.
std::string ConfigurationHeader(const LinkInformation& info);
// The UTF-8 form of the first unit's name, which an imported file's header must contain.
std::string FirstUnitNameUtf8(const LinkInformation& info);

// The whole file: header, empty line, the export regions, end record.
std::string BuildConfigurationText(const LinkInformation& info, const SettingsImage& image);

// Writes the text as the whole file, replacing the file only once all of it is on the disk (a
// failed write leaves the old file or none). False when it could not.
bool WriteConfigurationFile(const std::filesystem::path& path, const std::string& text);

// An export is about 40 kB; anything beyond these is no configuration file.
constexpr size_t kMaxConfigFileBytes = 1024 * 1024;
constexpr size_t kMaxConfigLineCharacters = 1023; // without the line end

enum class ConfigReadStatus {
    Applied,       // the header names the unit; every data record went into the image
    WrongDevice,   // the header does not name the unit
    Unreadable,    // the file is missing or could not be read (no permission)
    NotAFile,      // a folder, a device, a pipe or a socket
    TooLarge,      // more than kMaxConfigFileBytes
    Damaged,       // a line is neither blank nor a valid record: badLine says which
    NoSettings,    // not one data record for an address of the settings (an empty file, a header alone)
    NoEndRecord,   // the file ends before its end record: it was cut short
    OtherUnitKind, // an import only: the file would change the console's unit kind (address 0x000)
};

struct ConfigReadResult {
    ConfigReadStatus status = ConfigReadStatus::Unreadable;
    size_t recordsApplied = 0;    // data records handed to the image (those at a settings address)
    bool networkSettings = false; // a data record touched the network block
    std::string header;           // the first line, without its line end
    // Damaged: the first bad line (the header is line 1), why, and its text (at most
    // kBadLineTextMax characters, without its line end).
    size_t badLine = 0;
    HexRecordFault fault = HexRecordFault::None;
    std::string badText;
    // OtherUnitKind: the unit kind the file holds, and the console's.
    uint8_t fileUnitKind = 0;
    uint8_t consoleUnitKind = 0;
};
constexpr size_t kBadLineTextMax = 64;

// Reads a configuration file's text and, only when the whole file is sound, stores its data records
// into the image: a backup with one damaged line restores nothing rather than part of a classroom.
// Sound means: the header names the unit, every further line is blank or a valid record, the last
// record is the end record, and at least one data record lies at a settings address. Records of
// types other than 00 are passed over; the extended address base is this read's own. A null image
// reads and checks without storing.
ConfigReadResult ApplyConfiguration(std::string_view text, std::string_view unitNameUtf8, SettingsImage* image);
// The same for a file, read only when it is a regular file of at most kMaxConfigFileBytes.
ConfigReadResult ApplyConfigurationFile(const std::filesystem::path& path, std::string_view unitNameUtf8,
                                        SettingsImage* image);

// One write of the import's write-back: steps 1 to 19, slices expanded, in order. The 0x4000 region
// only when the image's byte at 0x000 is 0x11. The network block is not part of it.
std::vector<ConfigRegion> ImportWritePlan(const SettingsImage& image);

} // namespace zep
