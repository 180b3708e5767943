#include "common/FileContents.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zep {
namespace {

constexpr size_t kFileReadChunk = 64 * 1024;
constexpr mode_t kNewFileMode = 0666; // less the umask, as any program creates its files
constexpr int kTemporaryNameTries = 100;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now; false when the close reports an error (a delayed write that failed).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// A write beyond the file size limit (ulimit -f) raises SIGXFSZ, which ends the program. Blocked
// for this thread while the temporary file is written, the write fails instead, the signal is taken
// back, and the temporary file can be removed.
class FileSizeSignalHeld {
public:
    FileSizeSignalHeld() {
        sigemptyset(&signal_);
        sigaddset(&signal_, SIGXFSZ);
        pthread_sigmask(SIG_BLOCK, &signal_, &previous_);
    }
    ~FileSizeSignalHeld() {
        if (!sigismember(&previous_, SIGXFSZ)) {
            const timespec now{};
            while (sigtimedwait(&signal_, nullptr, &now) == SIGXFSZ) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    FileSizeSignalHeld(const FileSizeSignalHeld&) = delete;
    FileSizeSignalHeld& operator=(const FileSizeSignalHeld&) = delete;

private:
    sigset_t signal_{};
    sigset_t previous_{};
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// A new, hidden file beside the target; -1 when the folder takes none.
int CreateTemporaryBeside(const std::filesystem::path& target, mode_t mode,
                          std::filesystem::path& temporary) {
    static std::atomic<unsigned> counter{0};
    for (int i = 0; i < kTemporaryNameTries; ++i) {
        const std::string name = "." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) +
                                 "-" + std::to_string(counter++) + "-" + std::to_string(std::time(nullptr));
        temporary = target.parent_path() / name;
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The folder's entry of the rename reaches the disk too; a folder that cannot be synced is no error.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The file a path names: a link is followed, so the file it names is replaced and the link stays.
std::filesystem::path Followed(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error)) return path;
    const std::filesystem::path linked = std::filesystem::canonical(path, error);
    return error ? path : linked;
}

} // namespace

RegularFileRead ReadRegularFile(const std::filesystem::path& path, size_t maxBytes) {
    RegularFileRead result;
    // Without O_NONBLOCK a pipe with no writer would block the open itself.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        result.status =
            errno == ENOENT || errno == ENOTDIR ? FileReadStatus::Missing : FileReadStatus::Unreadable;
        return result;
    }
    Descriptor file(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) return result;
    if (!S_ISREG(info.st_mode)) {
        result.status = FileReadStatus::NotAFile;
        return result;
    }
    if (static_cast<uintmax_t>(info.st_size) > maxBytes) {
        result.status = FileReadStatus::TooLarge;
        return result;
    }
    std::string bytes;
    bytes.reserve(static_cast<size_t>(info.st_size));
    char chunk[kFileReadChunk];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return result;
        if (n == 0) break;
        bytes.append(chunk, static_cast<size_t>(n));
        // A file that grows while it is read is held to the same bound.
        if (bytes.size() > maxBytes) {
            result.status = FileReadStatus::TooLarge;
            return result;
        }
    }
    result.status = FileReadStatus::Read;
    result.bytes = std::move(bytes);
    return result;
}

bool ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path target = Followed(path);
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    // Renaming over a folder fails anyway; over a device it would replace the device.
    if (exists && !S_ISREG(existing.st_mode)) return false;

    std::filesystem::path temporary;
    const int fd = CreateTemporaryBeside(target, kNewFileMode, temporary);
    if (fd < 0) return false;
    Descriptor file(fd);
    bool written = false;
    {
        const FileSizeSignalHeld held;
        // A file replaced keeps who may read it.
        written = (!exists || ::fchmod(fd, existing.st_mode & 07777) == 0) && WriteAll(fd, bytes) &&
                  ::fsync(fd) == 0;
    }
    written = file.Close() && written;
    if (!written || std::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(target.parent_path());
    return true;
}

bool CanReplaceFile(const std::filesystem::path& path) {
    const std::filesystem::path target = Followed(path);
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) return false;
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    struct stat folderInfo {};
    return ::stat(folder.c_str(), &folderInfo) == 0 && S_ISDIR(folderInfo.st_mode) &&
           ::access(folder.c_str(), W_OK | X_OK) == 0;
}

} // namespace zep
