#include "protocol/FirmwarePackage.h"

#include <minizip/unzip.h>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace zep {
namespace {

constexpr size_t kPackageReadChunk = 64 * 1024;
// The methods this reader unpacks itself; minizip hands out any other (bzip2 = 12 when built without
// it) as its raw compressed bytes without checking them.
constexpr uLong kMethodStored = 0;
constexpr uLong kMethodDeflated = Z_DEFLATED;
// "Version made by": its high byte is the system whose file attributes the record holds.
constexpr uLong kMadeOnUnix = 3;
constexpr uLong kDosFolderAttribute = 0x10;

// The archive, closed when it goes out of scope.
class Archive {
public:
    explicit Archive(const std::string& path) : m_file(unzOpen64(path.c_str())) {}
    ~Archive() {
        if (m_file != nullptr) unzClose(m_file);
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    unzFile get() const { return m_file; }

private:
    unzFile m_file;
};

// A folder only this process can use (mode 0700), removed with everything in it afterwards.
class PrivateFolder {
public:
    explicit PrivateFolder(std::string parent) {
        if (parent.empty()) {
            std::error_code error;
            parent = std::filesystem::temp_directory_path(error).string();
        }
        std::string pattern = parent + "/zep-firmware-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    ~PrivateFolder() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// The Unix file type of an entry made on Unix (the high half of its external attributes), else 0.
mode_t UnixFileType(const unz_file_info64& info) {
    if ((info.version >> 8) != kMadeOnUnix) return 0;
    return static_cast<mode_t>((info.external_fa >> 16) & S_IFMT);
}

bool IsFolderEntry(const std::string& stored, const unz_file_info64& info) {
    if (stored.empty() || stored.back() == '/' || stored.back() == '\\') return true;
    if (UnixFileType(info) != 0) return S_ISDIR(UnixFileType(info));
    return (info.external_fa & kDosFolderAttribute) != 0;
}

// Goes to the first entry that is a file; false when there is none. Its stored name and record out.
bool FindFirstFile(unzFile archive, std::string& stored, unz_file_info64& info) {
    for (int at = unzGoToFirstFile(archive); at == UNZ_OK; at = unzGoToNextFile(archive)) {
        if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
        std::vector<char> name(info.size_filename + 1, '\0');
        if (unzGetCurrentFileInfo64(archive, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0) !=
            UNZ_OK) {
            return false;
        }
        stored = name.data(); // a name stops at its first NUL
        if (!IsFolderEntry(stored, info) && !CleanPackageEntryName(stored).empty()) return true;
    }
    return false;
}

// Unpacks the current entry to path, at most maxSize bytes of it, and checks the CRC of what came
// out against the directory's (minizip checks it only for some entries).
FirmwarePackageStatus UnpackCurrentEntry(unzFile archive, const std::string& path, const unz_file_info64& info,
                                         const FirmwarePackageOptions& options) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error) return FirmwarePackageStatus::CannotUnpack;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return FirmwarePackageStatus::CannotUnpack;
    if (unzOpenCurrentFile(archive) != UNZ_OK) {
        close(fd);
        return FirmwarePackageStatus::Damaged;
    }

    FirmwarePackageStatus status = FirmwarePackageStatus::Loaded;
    std::vector<char> chunk(kPackageReadChunk);
    size_t total = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    for (;;) {
        if (options.stop != nullptr && options.stop->load()) {
            status = FirmwarePackageStatus::Interrupted;
            break;
        }
        const int n = unzReadCurrentFile(archive, chunk.data(), static_cast<unsigned>(chunk.size()));
        if (n == 0) break;
        if (n < 0) {
            status = FirmwarePackageStatus::Damaged;
            break;
        }
        total += static_cast<size_t>(n);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(n));
        if (total > options.maxImageSize) {
            status = FirmwarePackageStatus::TooLarge; // the directory told less than the data holds
            break;
        }
        if (write(fd, chunk.data(), static_cast<size_t>(n)) != n) {
            status = FirmwarePackageStatus::CannotUnpack;
            break;
        }
    }
    const int closed = unzCloseCurrentFile(archive); // checks the CRC only of some entries read to the end
    if (closed != UNZ_OK && status == FirmwarePackageStatus::Loaded) {
        status = closed == UNZ_CRCERROR ? FirmwarePackageStatus::ChecksumMismatch : FirmwarePackageStatus::Damaged;
    }
    if (status == FirmwarePackageStatus::Loaded && (crc != info.crc || total != info.uncompressed_size)) {
        status = FirmwarePackageStatus::ChecksumMismatch;
    }
    if (close(fd) != 0 && status == FirmwarePackageStatus::Loaded) status = FirmwarePackageStatus::CannotUnpack;
    return status;
}

// Why the package's first file cannot be the image, judged from its directory record alone; Loaded
// when it may be unpacked.
FirmwarePackageStatus RefusedImageEntry(const FirmwarePackage& package, const unz_file_info64& info,
                                        const FirmwarePackageOptions& options) {
    if (package.targetUnit == 0) return FirmwarePackageStatus::UnknownUnit;
    if (package.imageName.find('/') != std::string::npos) return FirmwarePackageStatus::ImageInFolder;
    if (package.imageName.size() > NAME_MAX) return FirmwarePackageStatus::NameTooLong;
    if (UnixFileType(info) == S_IFLNK) return FirmwarePackageStatus::SymbolicLink;
    if (info.compression_method != kMethodStored && info.compression_method != kMethodDeflated)
        return FirmwarePackageStatus::UnsupportedMethod;
    if (info.uncompressed_size > options.maxImageSize) return FirmwarePackageStatus::TooLarge;
    return FirmwarePackageStatus::Loaded;
}

} // namespace

uint8_t FirmwareTargetUnit(std::string_view imageName) {
    static constexpr struct {
        std::string_view word;
        uint8_t unit;
    } kUnits[] = {{"VELMOR.ZEP", 0x11}, {"VELMOR.PNX", 0x12}, {"KAVROH.MAIN", 0x11}, {"KAVROH.MODULE", 0x12}};
    for (const auto& unit : kUnits) {
        if (imageName.find(unit.word) != std::string_view::npos) return unit.unit;
    }
    return 0;
}

std::string CleanPackageEntryName(std::string_view stored) {
    std::string name(stored);
    for (char& c : name)
        if (c == '\\') c = '/';
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
        name.erase(0, 2);
    }
    std::string clean;
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos) slash = name.size();
        const std::string_view part = std::string_view(name).substr(start, slash - start);
        if (!part.empty() && part != "." && part != "..") {
            if (!clean.empty()) clean += '/';
            clean += part;
        }
        start = slash + 1;
    }
    return clean;
}

FirmwarePackage LoadFirmwarePackage(const std::string& packagePath, FirmwareImage& image,
                                    const FirmwarePackageOptions& options) {
    image.Clear();
    FirmwarePackage package;
    const Archive archive(packagePath);
    if (archive.get() == nullptr) return package; // NotAZipArchive

    std::string stored;
    unz_file_info64 info{};
    if (!FindFirstFile(archive.get(), stored, info)) {
        package.status = FirmwarePackageStatus::NoImage;
        return package;
    }
    package.imageName = CleanPackageEntryName(stored);
    package.targetUnit = FirmwareTargetUnit(package.imageName);
    package.method = static_cast<uint16_t>(info.compression_method);
    if (const FirmwarePackageStatus refused = RefusedImageEntry(package, info, options);
        refused != FirmwarePackageStatus::Loaded) {
        package.status = refused;
        return package;
    }

    const PrivateFolder folder(options.temporaryParent);
    if (folder.path().empty()) {
        package.status = FirmwarePackageStatus::CannotUnpack;
        return package;
    }
    const std::string unpacked = folder.path() + "/" + package.imageName;
    package.status = UnpackCurrentEntry(archive.get(), unpacked, info, options);
    if (package.status == FirmwarePackageStatus::Loaded && image.Load(unpacked, options.maxImageSize) == 0) {
        package.status = FirmwarePackageStatus::Damaged;
    }
    return package;
}

} // namespace zep
