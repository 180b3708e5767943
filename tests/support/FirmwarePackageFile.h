#pragma once
// Firmware packages made by the tests: real ZIP archives written with minizip, with any entry names
// (hostile ones included) and image bytes that differ at every position.

#include <minizip/zip.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zep::testing_support {

struct ZipEntry {
    std::string name;
    std::string data;
    int method = Z_DEFLATED; // 0: stored
};

inline void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const ZipEntry& entry : entries) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, entry.method,
                                        entry.method == 0 ? 0 : Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// size bytes of an image that differs at every offset of a block, and from block to block.
inline std::string SomeImage(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7) ^ (i >> 8));
    return bytes;
}

} // namespace zep::testing_support
