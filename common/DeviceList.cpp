/*
 * Turns a device list into entries and names console files. ReadDeviceListFile reads the file
 * through ReadRegularFile with a size cap, maps each failure to a message, then hands the bytes to
 * ParseDeviceList, which splits lines, converts each from the narrow code page to UTF-8 and splits
 * it on commas, with no quoting. ConsoleFileStem only rewrites characters.
 */
#include "common/DeviceList.h"

#include "common/FileContents.h"
#include "common/TextConversion.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace zep {
namespace {

// A building's list is a few hundred lines; more is no device list.
constexpr size_t kMaxDeviceListBytes = 4 * 1024 * 1024;

std::string Trimmed(const std::string& text) {
    constexpr const char* kBlanks = " \t";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) return {};
    // Only spaces and tabs count as blanks; an all-blank field becomes empty.
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

} // namespace

std::vector<DeviceListEntry> ParseDeviceList(std::string_view text) {
    std::vector<DeviceListEntry> entries;
    size_t start = 0;
    size_t number = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // number counts every line, skipped ones too, so an entry keeps its line in the file: the
        // first console after the heading has 2.
        if (++number == 1) continue; // the heading
        // One "\r" is removed, for lines ending in CRLF.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string utf8 = ToUtf8(FromAnsi(line));
        std::vector<std::string> fields;
        size_t from = 0;
        // A line without a comma gives one field; "a,b," gives three, the last empty; a comma
        // inside quotes still splits.
        for (size_t comma = utf8.find(','); ; comma = utf8.find(',', from)) {
            fields.push_back(Trimmed(utf8.substr(from, comma == std::string::npos ? std::string::npos : comma - from)));
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
        // Fields after the third are read but dropped.
        if (fields.size() <= 2) continue;
        if (fields[0].empty() && fields[1].empty() && fields[2].empty()) continue;
        entries.push_back({fields[0], fields[1], fields[2], number});
    }
    return entries;
}

std::string ConsoleFileStem(const std::string& site, const std::string& room) {
    std::string name = site + "-" + room;
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes are replaced; bytes from 0x80 up, as in UTF-8 names, are kept.
        if (byte < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
            c == '>' || c == '|' || c == ' ' || c == '\'' || c == '$' || c == '`')
            c = '_';
    }
    // name always holds the "-", so front() is safe; an empty site gives "-ROOM", which becomes
    // "_-ROOM".
    if (name.front() == '.' || name.front() == '-') name.insert(name.begin(), '_');
    return name;
}

bool ReadDeviceListFile(const std::string& path, std::vector<DeviceListEntry>& entries, std::string& problem) {
    const std::string quoted = "\"" + path + "\"";
    // Only a regular file: a folder makes the stream library throw, a FIFO would block.
    const RegularFileRead file = ReadRegularFile(path, kMaxDeviceListBytes);
    switch (file.status) {
    case FileReadStatus::Read: break;
    case FileReadStatus::NotAFile:
        // is_directory looks at the path again only to word the message.
        problem = std::filesystem::is_directory(path) ? quoted + " is a folder, not a device list"
                                                      : quoted + " is not a file, so it cannot be a device list";
        return false;
    case FileReadStatus::TooLarge: problem = quoted + " is too large for a device list"; return false;
    // Missing also stands for ENOTDIR, yet the message gives ENOENT's text.
    case FileReadStatus::Missing: problem = "cannot read the device list " + quoted + ": " + std::strerror(ENOENT); return false;
    case FileReadStatus::Unreadable: problem = "cannot read the device list " + quoted; return false;
    }
    entries = ParseDeviceList(file.bytes);
    return true;
}

} // namespace zep
