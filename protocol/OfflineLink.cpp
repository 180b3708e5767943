/*
 * Reads a configuration file's header line and loads a file into an offline link. Open reads the
 * file into a scratch image and then checks the unit name in its header. Only when both pass is
 * the link's state cleared and refilled from the file. TxD only counts the frames it is given.
 */
#include "protocol/OfflineLink.h"

#include "common/TextConversion.h"

#include <algorithm>
#include <charconv>

namespace zep {
namespace {

constexpr std::string_view kHeaderStart = "/* ";
constexpr std::string_view kHeaderEnd = " Configuration File */";
constexpr std::string_view kVersionMark = "-v";
constexpr uint8_t kFileUnitAddress = 0x11; // a file holds the first unit's settings

// "A.B.C.D" into four bytes; false unless it is exactly that.
bool ParseVersion(std::string_view text, std::array<uint8_t, 4>& version) {
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (size_t i = 0; i < version.size(); ++i) {
        if (i > 0) {
            if (at == end || *at != '.') return false;
            ++at;
        }
        const auto [next, error] = std::from_chars(at, end, version[i]);
        if (error != std::errc() || next == at) return false;
        at = next;
    }
    return at == end;
}

} // namespace

std::optional<ConfigurationHeaderFields> ParseConfigurationHeader(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (!line.starts_with(kHeaderStart) || !line.ends_with(kHeaderEnd)) return {};
    line = line.substr(kHeaderStart.size(), line.size() - kHeaderStart.size() - kHeaderEnd.size());
    const size_t mark = line.rfind(kVersionMark);
    if (mark == std::string_view::npos || mark == 0) return {};
    ConfigurationHeaderFields fields;
    fields.unitNameUtf8 = std::string(line.substr(0, mark));
    if (!ParseVersion(line.substr(mark + kVersionMark.size()), fields.version)) return {};
    return fields;
}

int OfflineLink::TxD(uint8_t, size_t, const uint8_t*, uint32_t) {
    ++droppedFrames_;
    return 1;
}

ConfigReadResult OfflineLink::Open(const std::filesystem::path& path, uint8_t modelByte) {
    SettingsImage file{};
    // The file goes into a local image first; a refused read returns before the link is touched.
    ConfigReadResult read = ApplyConfigurationFile(path, "", &file);
    if (read.status != ConfigReadStatus::Applied) return read;
    const std::optional<ConfigurationHeaderFields> header = ParseConfigurationHeader(read.header);
    const std::u16string name = header ? FromUtf8(header->unitNameUtf8) : std::u16string();
    // Without a unit name the file could never be written to a console, nor saved as one.
    if (name.empty() || name.size() >= std::size(linkInfo.name1)) {
        read.status = ConfigReadStatus::WrongDevice;
        return read;
    }

    ClearState();
    image = file;
    // The chosen model byte replaces whatever the file holds at that offset.
    image[kImgModelByte] = modelByte;
    linkInfo.address = kFileUnitAddress;
    std::copy(name.begin(), name.end(), linkInfo.name1);
    std::copy(header->version.begin(), header->version.end(), linkInfo.version1);
    linkInfo.readAllComplete = 1;
    NoteIdentifiedUnit();
    droppedFrames_ = 0;
    return read;
}

} // namespace zep
