#pragma once
// Firmware packages made by the tests: real ZIP archives written with minizip, with any entry names
// (hostile ones included), any compression method number, Unix file modes (a symbolic link), and
// image bytes that differ at every position.

#include <minizip/zip.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zep::testing_support {

struct ZipEntry {
    std::string name;
    std::string data;
    // 0: stored; 8: deflated; any other number (bzip2 = 12) labels data that is stored as it stands,
    // with its own CRC: what a ZIP reader without that method hands out.
    int method = Z_DEFLATED;
    uint32_t unixMode = 0; // not 0: the entry was made on Unix with this mode (S_IFLNK | 0777: a link)
};

namespace detail {

// minizip writes only stored and deflated entries: an entry of another method is written stored,
// then its method fields (local header offset 8, central header offset 10) are set.
inline void SetMethod(std::string& zip, const std::string& name, uint16_t method) {
    const auto patch = [&](const char* signature, size_t nameLengthAt, size_t nameAt, size_t methodAt) {
        for (size_t at = zip.find(signature); at != std::string::npos; at = zip.find(signature, at + 4)) {
            if (at + nameAt > zip.size()) break;
            const size_t length = static_cast<uint8_t>(zip[at + nameLengthAt]) |
                                  (static_cast<size_t>(static_cast<uint8_t>(zip[at + nameLengthAt + 1])) << 8);
            if (zip.compare(at + nameAt, length, name) != 0 || length != name.size()) continue;
            zip[at + methodAt] = static_cast<char>(method & 0xFF);
            zip[at + methodAt + 1] = static_cast<char>(method >> 8);
        }
    };
    patch("PK\x03\x04", 26, 30, 8);
    patch("PK\x01\x02", 28, 46, 10);
}

} // namespace detail

inline void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    constexpr uLong kMadeOnUnix = (3u << 8) | 20u;
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    bool otherMethods = false;
    for (const ZipEntry& entry : entries) {
        const int method = entry.method == Z_DEFLATED ? Z_DEFLATED : 0;
        otherMethods = otherMethods || entry.method != method;
        zip_fileinfo info{};
        info.external_fa = static_cast<uLong>(entry.unixMode) << 16;
        ASSERT_EQ(zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                          method == 0 ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8,
                                          Z_DEFAULT_STRATEGY, nullptr, 0, entry.unixMode != 0 ? kMadeOnUnix : 0, 0, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
    if (!otherMethods) return;
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    for (const ZipEntry& entry : entries)
        if (entry.method != 0 && entry.method != Z_DEFLATED) detail::SetMethod(bytes, entry.name, static_cast<uint16_t>(entry.method));
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// size bytes of an image that differs at every offset of a block, and from block to block.
inline std::string SomeImage(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7) ^ (i >> 8));
    return bytes;
}

} // namespace zep::testing_support
