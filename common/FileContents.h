#pragma once
// Whole small files read and written so that what the user chose can neither hang the program nor
// leave half a file behind. Reading takes only a regular file up to a size (a folder, /dev/zero, a
// pipe or a socket is named as such instead of being read for ever or waited on). Writing goes to a
// temporary file beside the target, flushed to the disk and renamed over it: a full disk, a file
// size limit or a crash leaves the old file or none, never a partial one.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace zep {

enum class FileReadStatus {
    Read,
    Missing,    // no such file
    NotAFile,   // a folder, a device, a pipe or a socket
    TooLarge,   // more than the bytes asked for
    Unreadable, // no permission, an input/output error
};

struct RegularFileRead {
    FileReadStatus status = FileReadStatus::Unreadable;
    std::string bytes; // the whole file when Read
};

// Reads the whole file when it is a regular file of at most maxBytes bytes. Never blocks on a pipe
// or a device: the file is opened without waiting and looked at before anything is read.
RegularFileRead ReadRegularFile(const std::filesystem::path& path, size_t maxBytes);

// Replaces the file's contents with bytes, or creates it (with the permissions the user's umask
// gives; a file replaced keeps its own). A link is followed and the file it names replaced. False,
// with the old file untouched and no temporary file left, when the folder is missing or not
// writable, the target is no regular file (a folder, a device), or the bytes could not all be
// written and flushed.
bool ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes);

// Whether ReplaceFileContents could write the file, asked before anything slow is done for it: its
// folder exists and may be written to, and the file is absent or a regular file.
bool CanReplaceFile(const std::filesystem::path& path);

} // namespace zep
