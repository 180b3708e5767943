// Any file opened as a firmware package must never crash the loader, never leave a file behind,
// never load an image larger than the limit or for no unit, never load one that is not stored or
// deflated or whose bytes do not give the CRC of its directory record, and never give an entry name
// that could leave the folder it is unpacked into. The seeds hold stored, deflated and bzip2 images,
// a symbolic link and an image inside a folder.
#include "protocol/FirmwarePackage.h"

#include <minizip/unzip.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The fuzzer's own folder, removed at exit: the input is written to package.zip, images are unpacked
// below tmp/.
const std::string& WorkFolder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "zep-fuzz-package-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        std::filesystem::create_directory(pattern + "/tmp");
        return pattern;
    }();
    static const bool removedAtExit = std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }) == 0;
    (void)removedAtExit;
    return folder;
}

void CheckCleanName(const std::string& clean) {
    if (clean.empty()) return;
    if (clean.front() == '/' || clean.back() == '/' || clean.find('\\') != std::string::npos) std::abort();
    if (clean.find("//") != std::string::npos) std::abort();
    const std::string wrapped = "/" + clean + "/";
    if (wrapped.find("/../") != std::string::npos || wrapped.find("/./") != std::string::npos) std::abort();
}

// Whether the package holds an entry under the image's name that is stored or deflated and whose
// CRC and size in the directory are those of the loaded bytes.
bool DirectoryVouchesFor(const std::string& path, const zep::FirmwarePackage& package, const zep::FirmwareImage& image) {
    unzFile zip = unzOpen64(path.c_str());
    if (zip == nullptr) return false;
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), image.data().data(), static_cast<uInt>(image.size()));
    bool vouched = false;
    for (int at = unzGoToFirstFile(zip); at == UNZ_OK && !vouched; at = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        char name[1024] = {};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        vouched = zep::CleanPackageEntryName(name) == package.imageName &&
                  (info.compression_method == 0 || info.compression_method == Z_DEFLATED) && info.crc == crc &&
                  info.uncompressed_size == image.size();
    }
    unzClose(zip);
    return vouched;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kLimit = 1 << 20;
    const std::string& folder = WorkFolder();
    const std::string path = folder + "/package.zip";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    zep::FirmwareImage image;
    const zep::FirmwarePackage package = zep::LoadFirmwarePackage(path, image, {folder + "/tmp", kLimit});
    if (package.status == zep::FirmwarePackageStatus::Loaded) {
        if (image.empty() || image.size() > kLimit) std::abort();
        if (package.targetUnit != 0x11 && package.targetUnit != 0x12) std::abort();
        if (image.version() != zep::FirmwareVersionFromFileName(package.imageName)) std::abort();
        if (package.imageName.find('/') != std::string::npos) std::abort();
        if (!DirectoryVouchesFor(path, package, image)) std::abort();
    } else if (!image.empty()) {
        std::abort();
    }
    CheckCleanName(package.imageName);
    if (!std::filesystem::is_empty(folder + "/tmp")) std::abort();

    CheckCleanName(zep::CleanPackageEntryName(std::string(reinterpret_cast<const char*>(data), size)));
    return 0;
}
