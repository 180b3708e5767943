#pragma once
// A firmware image in memory: the raw bytes that are uploaded to a console unit block by block, and
// the version its file name carries ("..._v2.4.0.1.bin"). The bytes are sent as they are; nothing in
// them is interpreted.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zep {

constexpr uint32_t kFirmwareBlockSize = 256;           // the console takes the image 256 bytes at a time
constexpr size_t kMaxFirmwareImageSize = 16u << 20;    // far above any unit's flash memory

// The version in a file name, packed major << 24 | minor << 16 | build << 8 | revision like the
// console's. Only the name counts, not the folders before it: the text after its last lower-case
// "v", where "." starts the next field and a field takes at most two digits (a third digit opens
// the next field: "v2.3.105" is 2.3.10.5). Other characters are skipped; no "v" gives 0.
uint32_t FirmwareVersionFromFileName(std::string_view path);

// Whether the installer is told ("IDS_MSG_UPDATE_DATARESET") that the update resets the console's
// settings: when exactly one of the running version and the image's version is below 2.3.9.1.
bool NeedsDataResetNotice(uint32_t consoleVersion, uint32_t imageVersion);

class FirmwareImage {
public:
    // Reads the whole file as the image, with the version of its file name. Returns the size, or 0
    // (and holds no image) when the file cannot be read, is empty or is larger than maxSize.
    uint32_t Load(const std::string& path, size_t maxSize = kMaxFirmwareImageSize);
    void Clear();

    bool empty() const { return m_data.empty(); }
    const std::vector<uint8_t>& data() const { return m_data; }
    uint32_t size() const { return static_cast<uint32_t>(m_data.size()); }
    uint32_t version() const { return m_version; }

    // Number of blocks the upload sends: the last one may be short.
    uint32_t BlockCount() const;

    // The block the console asks for at offset: up to 256 bytes, fewer at the end of the image;
    // empty when the offset is not inside the image.
    std::span<const uint8_t> Block(uint32_t offset) const;

private:
    std::vector<uint8_t> m_data;
    uint32_t m_version = 0;
};

} // namespace zep
