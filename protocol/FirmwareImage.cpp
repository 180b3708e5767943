/*
 * Keeps a firmware file in memory, hands it out in 256-byte blocks, and reads a packed four-field
 * version from the file name. Load clears first, so a failed load leaves an empty image with
 * version 0. Block and BlockCount work on whatever Load last kept.
 */
#include "protocol/FirmwareImage.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace zep {
namespace {

constexpr uint32_t kDataResetVersion = 0x02030901; // 2.3.9.1
constexpr int kDigitsPerField = 2;

} // namespace

uint32_t FirmwareVersionFromFileName(std::string_view path) {
    const size_t separator = path.find_last_of("/\\");
    const std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
    // Example: in "VELMOR.ZEP_v2.4.0.1.bin" the last lower-case v stands before "2". The fields
    // become 2, 4, 0 and 1, and the "." before "bin" moves index to 4, which ends the loop:
    // 0x02040001.
    const size_t v = name.rfind('v');
    if (v == std::string_view::npos) return 0;

    uint8_t field[4] = {};
    size_t index = 0;
    int digits = 0; // digits of the current field so far
    for (const char c : name.substr(v + 1)) {
        if (index >= 4) break;
        if (c == '.') {
            digits = 0;
            ++index;
        } else if (c >= '0' && c <= '9') {
            if (++digits > kDigitsPerField) {
                digits = 1; // this digit is the first of the next field
                if (++index >= 4) break;
            }
            // Two digits at most keep a field at 99 or less, so it fits its byte.
            field[index] = static_cast<uint8_t>(field[index] * 10 + (c - '0'));
        }
    }
    return (uint32_t{field[0]} << 24) | (uint32_t{field[1]} << 16) | (uint32_t{field[2]} << 8) | field[3];
}

bool NeedsDataResetNotice(uint32_t consoleVersion, uint32_t imageVersion) {
    return (consoleVersion < kDataResetVersion) != (imageVersion < kDataResetVersion);
}

uint32_t FirmwareImage::Load(const std::string& path, size_t maxSize) {
    Clear();
    // Opening at the end lets tellg give the file size before the read seeks back to 0.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return 0;
    const std::streamoff size = file.tellg();
    if (size <= 0 || static_cast<uint64_t>(size) > maxSize) return 0;
    std::vector<uint8_t> data(static_cast<size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(data.data()), size)) return 0;
    m_data = std::move(data);
    m_version = FirmwareVersionFromFileName(path);
    return this->size();
}

void FirmwareImage::Clear() {
    m_data.clear();
    m_data.shrink_to_fit();
    m_version = 0;
}

// Rounds up: a 600-byte image gives (600 + 255) / 256 = 3 blocks.
uint32_t FirmwareImage::BlockCount() const { return (size() + kFirmwareBlockSize - 1) / kFirmwareBlockSize; }

std::span<const uint8_t> FirmwareImage::Block(uint32_t offset) const {
    if (offset >= size()) return {};
    // At offset 512 of a 600-byte image the block is the last 88 bytes.
    return std::span<const uint8_t>(m_data).subspan(offset, std::min(kFirmwareBlockSize, size() - offset));
}

} // namespace zep
