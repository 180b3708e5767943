#pragma once
// The list of known consoles ("VELMOR-LIST.csv"): a heading line, then one line a console,
// "site,room,address[:port],..." in the system's narrow code page (old lists were written on Korean
// Windows). The utility offers its entries in the port list; zep-cli --list works on all of them.

#include <string>
#include <string_view>
#include <vector>

namespace zep {

inline constexpr const char* kDeviceListFileName = "VELMOR-LIST.csv";

struct DeviceListEntry {
    std::string site;    // UTF-8
    std::string room;    // UTF-8
    std::string address; // "host[:port]"
};

// The consoles of a list's text. The first line is the heading; a line with two fields or fewer is
// skipped; fields are not trimmed (the address is what follows the second comma, up to the next).
std::vector<DeviceListEntry> ParseDeviceList(std::string_view text);

// Reads and parses a list file; false when it cannot be read.
bool ReadDeviceListFile(const std::string& path, std::vector<DeviceListEntry>& entries);

} // namespace zep
