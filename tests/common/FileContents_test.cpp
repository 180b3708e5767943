// Whole files read only when they are regular and small, and replaced only whole.

#include "common/FileContents.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

// Counts the entries of a folder; the tests use it to show that no temporary file was left behind.
size_t EntriesIn(const std::string& folder) {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    // Keeps only the permission and special bits, so the expected value can be written as 0640.
    return info.st_mode & 07777;
}

TEST(ReadRegularFile, ReadsOnlyARegularFileUpToItsBound) {
    TempFolder folder;
    // Three bytes with a NUL in the middle: the read must keep all bytes and not stop at the NUL.
    WriteFile(folder.File("small"), std::string("a\0b", 3));
    WriteFile(folder.File("large"), std::string(101, 'x'));
    ASSERT_EQ(mkfifo(folder.File("pipe").c_str(), 0600), 0);
    // A link to a character device with no end, which must be refused rather than read.
    std::filesystem::create_symlink("/dev/zero", folder.File("zeros"));

    const RegularFileRead small = ReadRegularFile(folder.File("small"), 100);
    EXPECT_EQ(small.status, FileReadStatus::Read);
    EXPECT_EQ(small.bytes, std::string("a\0b", 3));
    EXPECT_EQ(ReadRegularFile(folder.File("large"), 101).status, FileReadStatus::Read);
    // The bound is inclusive: a 101-byte file reads with a bound of 101 but is TooLarge with a
    // bound of 100.
    EXPECT_EQ(ReadRegularFile(folder.File("large"), 100).status, FileReadStatus::TooLarge);
    EXPECT_EQ(ReadRegularFile(folder.File("pipe"), 100).status,
              FileReadStatus::NotAFile); // no writer: no wait
    EXPECT_EQ(ReadRegularFile(folder.File("zeros"), 100).status, FileReadStatus::NotAFile); // never ends
    EXPECT_EQ(ReadRegularFile(folder.path(), 100).status, FileReadStatus::NotAFile);
    EXPECT_EQ(ReadRegularFile(folder.File("missing"), 100).status, FileReadStatus::Missing);
    // A path that goes through a regular file as if it were a folder is reported Missing, not
    // NotAFile.
    EXPECT_EQ(ReadRegularFile(folder.File("small/below"), 100).status, FileReadStatus::Missing);
}

TEST(ReplaceFileContents, WritesANewFileAndReplacesAnOldOneKeepingItsPermissions) {
    TempFolder folder;
    const std::string path = folder.File("room.cfg");
    ASSERT_TRUE(ReplaceFileContents(path, "first"));
    EXPECT_EQ(ReadFile(path), "first");
    // A mode the file did not get at creation, so the next check shows the replacement copies it
    // over.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(ReplaceFileContents(path, "second, longer"));
    EXPECT_EQ(ReadFile(path), "second, longer");
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(EntriesIn(folder.path()), 1u); // no temporary file left
}

TEST(ReplaceFileContents, ALinkKeepsPointingAtTheFileItNames) {
    TempFolder folder;
    WriteFile(folder.File("target.cfg"), "old");
    std::filesystem::create_symlink(folder.File("target.cfg"), folder.File("link.cfg"));
    ASSERT_TRUE(ReplaceFileContents(folder.File("link.cfg"), "new"));
    // The link itself must survive; only the file it names gets the new contents.
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("link.cfg")));
    EXPECT_EQ(ReadFile(folder.File("target.cfg")), "new");
}

TEST(ReplaceFileContents, WhatIsNoRegularFileOrHasNoFolderIsLeftAlone) {
    TempFolder folder;
    ASSERT_EQ(mkfifo(folder.File("pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(folder.File("folder"));
    EXPECT_FALSE(ReplaceFileContents(folder.File("pipe"), "text"));
    EXPECT_FALSE(ReplaceFileContents(folder.File("folder"), "text"));
    EXPECT_FALSE(ReplaceFileContents(folder.File("missing/room.cfg"), "text"));
    EXPECT_TRUE(std::filesystem::is_fifo(folder.File("pipe")));
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("folder")));
    // The two entries are the pipe and the folder; neither the missing folder nor any temporary
    // file was created.
    EXPECT_EQ(EntriesIn(folder.path()), 2u);
}

// A file size limit stops the write halfway, as a full disk does: the old file stays whole, the
// partial one goes, and the program lives on to say so.
TEST(ReplaceFileContents, AWriteStoppedHalfwayLeavesTheOldFile) {
    TempFolder folder;
    const std::string path = folder.File("room.cfg");
    WriteFile(path, "the earlier export");
    // The size limit is set in a forked child, so only the child is limited and this process keeps
    // writing normally.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 4096 bytes, well under the 64 KiB written below, so the write stops partway.
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The child exits 0 when the replace reports failure and 1 when it claims success.
        _exit(ReplaceFileContents(path, std::string(64 * 1024, 'x')) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must end through _exit, not through a signal raised by going over the size limit.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0); // the write was reported as failed
    EXPECT_EQ(ReadFile(path), "the earlier export");
    // One entry is left, the old file, so the partly written copy was removed.
    EXPECT_EQ(EntriesIn(folder.path()), 1u);
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
