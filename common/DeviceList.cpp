#include "common/DeviceList.h"

#include "common/TextConversion.h"

#include <fstream>
#include <iterator>

namespace zep {

std::vector<DeviceListEntry> ParseDeviceList(std::string_view text) {
    std::vector<DeviceListEntry> entries;
    size_t start = 0;
    bool heading = true;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (heading) {
            heading = false;
            continue;
        }
        const std::string utf8 = ToUtf8(FromAnsi(line));
        std::vector<std::string> fields;
        size_t from = 0;
        for (size_t comma = utf8.find(','); ; comma = utf8.find(',', from)) {
            fields.push_back(utf8.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
        if (fields.size() <= 2) continue;
        entries.push_back({fields[0], fields[1], fields[2]});
    }
    return entries;
}

bool ReadDeviceListFile(const std::string& path, std::vector<DeviceListEntry>& entries) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    entries = ParseDeviceList(text);
    return true;
}

} // namespace zep
