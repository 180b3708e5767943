#include "protocol/ConfigFile.h"

#include "common/TextConversion.h"
#include "protocol/HexRecord.h"
#include "protocol/SettingsMap.h"

#include <cstdio>
#include <fstream>

namespace zep {
namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr size_t kMaxLineCharacters = 1023;
constexpr const char* kBlanks = " \t\r\n";
constexpr uint32_t kImageAddressOfFirstByte = 0x000;

// Reads one line up to and including its line feed. Only its first 1023 characters are kept: no
// record is that long, and the header's unit name is looked for there. False at the end of the
// stream with nothing read.
bool ReadLine(std::istream& in, std::string& line) {
    line.clear();
    bool read = false;
    char c = 0;
    while (in.get(c)) {
        read = true;
        if (line.size() < kMaxLineCharacters) line.push_back(c);
        if (c == '\n') break;
    }
    return read;
}

bool IsBlank(std::string_view line) { return line.find_first_not_of(kBlanks) == std::string_view::npos; }

// A damaged line as the user is shown it: without its line end, shortened when long.
std::string ShownLine(std::string_view line) {
    const size_t last = line.find_last_not_of(kBlanks);
    line = last == std::string_view::npos ? std::string_view() : line.substr(0, last + 1);
    if (line.size() <= kBadLineTextMax) return std::string(line);
    return std::string(line.substr(0, kBadLineTextMax - 3)) + "...";
}

bool TouchesNetworkBlock(uint32_t address, size_t n) {
    return address < kNetworkRecordsEnd && address + n > kNetworkBlock.address;
}

} // namespace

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
    if (range == nullptr || length == 0 || address + length - 1 > range->last) return nullptr;
    return image.data() + range->ImageOffset() + (address - range->first);
}

std::string FirstUnitNameUtf8(const LinkInformation& info) {
    const std::u16string_view name(info.name1, std::size(info.name1));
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
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return !out.fail();
}

ConfigReadResult ApplyConfiguration(std::istream& in, std::string_view unitNameUtf8, SettingsImage* image) {
    ConfigReadResult result;
    std::string line;
    if (!ReadLine(in, line)) {
        result.status = in.bad() ? ConfigReadStatus::Unreadable : ConfigReadStatus::NoSettings;
        return result;
    }
    if (line.find(unitNameUtf8) == std::string::npos) {
        result.status = ConfigReadStatus::WrongDevice;
        return result;
    }

    // The records wait until the last line has been checked; the base a type-04 record sets is
    // taken back when the file is refused.
    struct Record {
        uint32_t address;
        std::vector<uint8_t> data;
    };
    std::vector<Record> records;
    const uint32_t baseBefore = ExtendedAddressBase();
    const auto refuse = [&](ConfigReadStatus status) {
        SetExtendedAddressBase(baseBefore);
        result.status = status;
        return result;
    };
    uint32_t address = 0;
    std::vector<uint8_t> data;
    for (size_t number = 2; ReadLine(in, line); ++number) {
        if (IsBlank(line)) continue;
        HexRecordFault fault = HexRecordFault::None;
        const int n = ParseHexRecord(line, address, data, &fault);
        if (n < 0) {
            result.badLine = number;
            result.fault = fault;
            result.badText = ShownLine(line);
            return refuse(ConfigReadStatus::Damaged);
        }
        if (n > 0) records.push_back({address, std::move(data)});
    }
    if (in.bad()) return refuse(ConfigReadStatus::Unreadable);
    if (records.empty()) return refuse(ConfigReadStatus::NoSettings);

    result.status = ConfigReadStatus::Applied;
    for (const Record& record : records) {
        ++result.recordsApplied;
        if (image != nullptr) StoreBlock(*image, record.address, record.data.size(), record.data.data());
        if (TouchesNetworkBlock(record.address, record.data.size())) result.networkSettings = true;
    }
    return result;
}

ConfigReadResult ApplyConfigurationFile(const std::filesystem::path& path, std::string_view unitNameUtf8,
                                        SettingsImage* image) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return ApplyConfiguration(in, unitNameUtf8, image);
}

std::vector<ConfigRegion> ImportWritePlan(const SettingsImage& image) {
    struct Step {
        uint32_t address;
        uint16_t length;
        uint16_t slice;
    };
    static constexpr Step kSteps[] = {
        {0x000, 16, 16},     {0x030, 9, 9},       {0x040, 26, 26},     {0x400, 96, 96},     {0x070, 11, 11},
        {0x080, 16, 16},     {0x090, 15, 15},     {0x0A0, 16, 16},     {0x0E0, 25, 25},     {0x100, 167, 167},
        {0x200, 32, 32},     {0x300, 228, 228},   {0x500, 146, 146},   {0x1000, 4096, 128}, {0x2000, 1024, 64},
        {0x2400, 1024, 64},  {0x3000, 1024, 64},  {0x3400, 1024, 64},  {0x4000, 4096, 128},
    };
    const bool extended = HasExtendedRegion(image);
    std::vector<ConfigRegion> plan;
    for (const Step& step : kSteps) {
        if (step.address == kExtendedRegion.address && !extended) continue;
        for (uint32_t at = 0; at < step.length; at += step.slice)
            plan.push_back({step.address + at, step.slice});
    }
    return plan;
}

} // namespace zep
