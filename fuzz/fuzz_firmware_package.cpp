// Any file opened as a firmware package must never crash the loader, never leave a file behind,
// never load an image larger than the limit or for no unit, and never give an entry name that could
// leave the folder it is unpacked into.
#include "protocol/FirmwarePackage.h"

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
    } else if (!image.empty()) {
        std::abort();
    }
    CheckCleanName(package.imageName);
    if (!std::filesystem::is_empty(folder + "/tmp")) std::abort();

    CheckCleanName(zep::CleanPackageEntryName(std::string(reinterpret_cast<const char*>(data), size)));
    return 0;
}
