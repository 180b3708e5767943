#pragma once
// The list of known consoles ("VELMOR-LIST.csv"): a heading line, then one line a console,
// "site,room,address[:port],..." in the system's narrow code page (old lists were written on Korean
// Windows). The utility offers its entries in the port list; zep-cli --list works on all of them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zep {

inline constexpr const char* kDeviceListFileName = "VELMOR-LIST.csv";

struct DeviceListEntry {
    std::string site;    // UTF-8
    std::string room;    // UTF-8
    std::string address; // "host[:port]"; empty when the line gives none
    size_t line = 0;     // 1 for the heading
    bool operator==(const DeviceListEntry&) const = default;
};

// The consoles of a list's text. The first line is the heading; a line with two fields or fewer is
// skipped, and so is one whose first three fields are all empty (a spreadsheet's empty row, ",,").
// Fields lose their surrounding blanks: a connection takes the address as the text after the
// entry's last blank, and "10.0.0.5 " would leave it nothing.
std::vector<DeviceListEntry> ParseDeviceList(std::string_view text);

// What a console's files are named after: "SITE-ROOM" with every character that could leave the
// folder or trouble a shell replaced by "_" (zep-cli's exports "SITE-ROOM.cfg", the utility's backups
// "SITE-ROOM 2026-12-14 09-30-00.cfg").
std::string ConsoleFileStem(const std::string& site, const std::string& room);

// Reads and parses a list file. False, with `problem` saying why ("... is a folder, not a device
// list"), when it cannot be read.
bool ReadDeviceListFile(const std::string& path, std::vector<DeviceListEntry>& entries, std::string& problem);

} // namespace zep
