/*
 * Writes the settings image as a hex-record configuration file and reads such a file back. Export
 * writes a header with the unit name and firmware version, then each export region, then an end
 * record. Import checks that the header names the unit and collects every record. It stores them
 * only when the whole file has passed, so a refused file leaves the image as it was.
 * ImportWritePlan lists the blocks to send to the console, in slices.
 */
#include "protocol/ConfigFile.h"

#include "common/FileContents.h"
#include "common/TextConversion.h"
#include "protocol/HexRecord.h"
#include "protocol/SettingsMap.h"

#include <cstdio>

namespace zep {
namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr const char* kBlanks = " \t\r\n";
constexpr uint32_t kImageAddressOfFirstByte = 0x000;

// The lines of a text, each without its line feed; a last line without one counts too.
class Lines {
public:
    explicit Lines(std::string_view text) : rest_(text) {}
    bool Next(std::string_view& line) {
        // Stops once rest_ is empty, so a text ending in a line feed gives no empty last line.
        if (rest_.empty()) return false;
        const size_t end = rest_.find('\n');
        line = rest_.substr(0, end);
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        return true;
    }

private:
    std::string_view rest_;
};

std::string_view WithoutCarriageReturn(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

bool IsBlankLine(std::string_view line) { return line.find_first_not_of(kBlanks) == std::string_view::npos; }

// A damaged line as the user is shown it: without its line end, shortened when long.
std::string ShownLine(std::string_view line) {
    // Trims trailing blanks, including the carriage return, but keeps leading ones. A long line
    // keeps kBadLineTextMax - 3 characters plus "...", so it is exactly kBadLineTextMax long.
    const size_t last = line.find_last_not_of(kBlanks);
    line = last == std::string_view::npos ? std::string_view() : line.substr(0, last + 1);
    if (line.size() <= kBadLineTextMax) return std::string(line);
    return std::string(line.substr(0, kBadLineTextMax - 3)) + "...";
}

bool TouchesNetworkBlock(uint32_t address, size_t n) {
    // True when [address, address + n) overlaps the span from the network block's start up to
    // kNetworkRecordsEnd.
    return address < kNetworkRecordsEnd && address + n > kNetworkBlock.address;
}

} // namespace

// Sets the export order. The extended region comes last and is written only when the image marks
// it present.
const std::array<ConfigRegion, 20> kExportRegions{{
    {0x010, 29},   {0x000, 16},   {0x030, 9},     {0x040, 26},    {0x400, 96},    {0x070, 11},  {0x080, 16},
    {0x090, 15},   {0x0A0, 16},   {0x0E0, 25},    {0x100, 167},   {0x200, 32},    {0x300, 228}, {0x500, 146},
    {0x1000, 4096}, {0x2000, 1024}, {0x2400, 1024}, {0x3000, 1024}, {0x3400, 1024}, kExtendedRegion,
}};

bool HasExtendedRegion(const SettingsImage& image) {
    const uint8_t* first = ImageBytesAt(image, kImageAddressOfFirstByte, 1);
    return first != nullptr && *first == kExtendedRegionMarker;
}

const uint8_t* ImageBytesAt(const SettingsImage& image, uint32_t address, size_t length) {
    const AddressRange* range = RangeOf(address);
    // Returns null when the address lies in no range, the length is zero, or the span runs past
    // the range's last address. A span therefore never crosses into a neighbouring range.
    if (range == nullptr || length == 0 || address + length - 1 > range->last) return nullptr;
    return image.data() + range->ImageOffset() + (address - range->first);
}

std::string FirstUnitNameUtf8(const LinkInformation& info) {
    const std::u16string_view name(info.name1, std::size(info.name1));
    // The name field is fixed-size UTF-16 and ends at the first NUL or at the field's end.
    return ToUtf8(name.substr(0, name.find(u'\0')));
}

std::string ConfigurationHeader(const LinkInformation& info) {
    char versionText[64];
    std::snprintf(versionText, sizeof versionText, "-v%d.%d.%d.%d", info.version1[0], info.version1[1],
                  info.version1[2], info.version1[3]);
    return "/* " + FirstUnitNameUtf8(info) + versionText + " Configuration File */";
}

std::string BuildConfigurationText(const LinkInformation& info, const SettingsImage& image) {
    std::string text = ConfigurationHeader(info) + kLineEnd + kLineEnd;
    const bool extended = HasExtendedRegion(image);
    for (const ConfigRegion& region : kExportRegions) {
        if (region.address == kExtendedRegion.address && !extended) continue;
        WriteHexRegion(region.address, region.length, ImageBytesAt(image, region.address, region.length), text);
    }
    text += HexEndRecord() + kLineEnd;
    return text;
}

bool WriteConfigurationFile(const std::filesystem::path& path, const std::string& text) {
    return ReplaceFileContents(path, text);
}

ConfigReadResult ApplyConfiguration(std::string_view text, std::string_view unitNameUtf8, SettingsImage* image) {
    ConfigReadResult result;
    result.status = ConfigReadStatus::NoSettings;
    Lines lines(text);
    std::string_view line;
    size_t number = 1;
    // Each refusal reports the current line number and its shown text. It clears networkSettings,
    // since nothing was stored.
    const auto damaged = [&](HexRecordFault fault) {
        result.status = ConfigReadStatus::Damaged;
        result.networkSettings = false;
        result.badLine = number;
        result.fault = fault;
        result.badText = ShownLine(line);
        return result;
    };
    if (!lines.Next(line)) return result;
    if (WithoutCarriageReturn(line).size() > kMaxConfigLineCharacters) return damaged(HexRecordFault::TooLong);
    result.header = std::string(WithoutCarriageReturn(line));
    // The unit name may appear anywhere in the header line. If it is absent the result is
    // WrongDevice, before any record is read.
    if (line.find(unitNameUtf8) == std::string_view::npos) {
        result.status = ConfigReadStatus::WrongDevice;
        return result;
    }

    // The records wait until the last line has been checked.
    struct Record {
        uint32_t address;
        std::vector<uint8_t> data;
    };
    std::vector<Record> records;
    HexRecordReader reader;
    uint32_t address = 0;
    std::vector<uint8_t> data;
    while (lines.Next(line)) {
        ++number;
        // Length is measured without the carriage return, so CRLF and LF files share the limit.
        // Blank lines are skipped but still counted in number.
        if (WithoutCarriageReturn(line).size() > kMaxConfigLineCharacters) return damaged(HexRecordFault::TooLong);
        if (IsBlankLine(line)) continue;
        if (reader.Ended()) return damaged(HexRecordFault::AfterEndRecord);
        HexRecordFault fault = HexRecordFault::None;
        const int n = reader.Read(line, address, data, &fault);
        if (n < 0) return damaged(fault);
        // A record that yields no data bytes stores nothing.
        if (n == 0) continue;
        if (TouchesNetworkBlock(address, data.size())) result.networkSettings = true;
        // A record at no settings address would store nothing (an extended base can move them all).
        if (RangeOf(address) != nullptr) records.push_back({address, std::move(data)});
    }
    // A file with no storable record is NoSettings even when it has an end record.
    if (records.empty()) {
        result.networkSettings = false;
        return result;
    }
    // Records with no end record after them are refused, and the image is untouched.
    if (!reader.Ended()) {
        result.status = ConfigReadStatus::NoEndRecord;
        result.networkSettings = false;
        return result;
    }

    result.status = ConfigReadStatus::Applied;
    result.recordsApplied = records.size();
    // A null image only validates the file; the result is the same either way.
    if (image != nullptr) {
        for (const Record& record : records) StoreBlock(*image, record.address, record.data.size(), record.data.data());
    }
    return result;
}

ConfigReadResult ApplyConfigurationFile(const std::filesystem::path& path, std::string_view unitNameUtf8,
                                        SettingsImage* image) {
    // The size is capped before reading. A missing file is reported like an unreadable one.
    const RegularFileRead file = ReadRegularFile(path, kMaxConfigFileBytes);
    ConfigReadResult result;
    switch (file.status) {
    case FileReadStatus::Read: return ApplyConfiguration(file.bytes, unitNameUtf8, image);
    case FileReadStatus::NotAFile: result.status = ConfigReadStatus::NotAFile; break;
    case FileReadStatus::TooLarge: result.status = ConfigReadStatus::TooLarge; break;
    case FileReadStatus::Missing:
    case FileReadStatus::Unreadable: result.status = ConfigReadStatus::Unreadable; break;
    }
    return result;
}

std::vector<ConfigRegion> ImportWritePlan(const SettingsImage& image) {
    struct Step {
        uint32_t address;
        uint16_t length;
        uint16_t slice;
    };
    // Each step writes length bytes in slices of slice bytes. For example, 0x1000 with 4096/128
    // gives 32 writes at 0x1000, 0x1080 and onward, while small regions go in one write. Region
    // 0x010 is exported but is not in this plan.
    static constexpr Step kSteps[] = {
        {0x000, 16, 16},     {0x030, 9, 9},       {0x040, 26, 26},     {0x400, 96, 96},     {0x070, 11, 11},
        {0x080, 16, 16},     {0x090, 15, 15},     {0x0A0, 16, 16},     {0x0E0, 25, 25},     {0x100, 167, 167},
        {0x200, 32, 32},     {0x300, 228, 228},   {0x500, 146, 146},   {0x1000, 4096, 128}, {0x2000, 1024, 64},
        {0x2400, 1024, 64},  {0x3000, 1024, 64},  {0x3400, 1024, 64},  {0x4000, 4096, 128},
    };
    const bool extended = HasExtendedRegion(image);
    std::vector<ConfigRegion> plan;
    for (const Step& step : kSteps) {
        // The extended step is included only when the image's first byte marks the extended region
        // present.
        if (step.address == kExtendedRegion.address && !extended) continue;
        for (uint32_t at = 0; at < step.length; at += step.slice)
            plan.push_back({step.address + at, step.slice});
    }
    return plan;
}

} // namespace zep
