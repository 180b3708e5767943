/*
 * Tests the folder helpers. DataRoot picks ZEP_DATA_ROOT, then an absolute XDG_DATA_HOME, then
 * HOME/.local/share, and DataFolder appends "VELMOR/". MakeDirectoryPath creates nested folders.
 * ResourceFolder and ShippedProtocolFolder map a program folder to where the shipped files are.
 * ScopedEnvironment changes variables for one test and puts them back in its destructor.
 */
#include "common/DataPaths.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

// Sets environment variables for one test and restores them afterwards.
class ScopedEnvironment {
public:
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        // Each call is saved, even for the same name twice: setting XDG_DATA_HOME to "/xdg/data"
        // and then to "relative/ignored" saves the original first and "/xdg/data" second.
        m_saved.push_back({name, old != nullptr, old != nullptr ? old : ""});
        // A null value removes the variable instead of setting it.
        if (value != nullptr) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnvironment() {
        // Restoring in reverse means the first saved entry, the original value, is applied last
        // and wins.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->present) setenv(it->name.c_str(), it->value.c_str(), 1);
            else unsetenv(it->name.c_str());
        }
    }

private:
    struct Saved {
        std::string name;
        bool present;
        std::string value;
    };
    std::vector<Saved> m_saved;
};

TEST(DataPathsTest, OverrideWinsAndTheDataFolderEndsInASeparator) {
    ScopedEnvironment environment;
    environment.Set("ZEP_DATA_ROOT", "/tmp/zep-root/");
    environment.Set("XDG_DATA_HOME", "/elsewhere");
    // The trailing slash of the override is dropped, and DataFolder adds "VELMOR/" back with one
    // separator.
    EXPECT_EQ(DataRoot(), "/tmp/zep-root");
    EXPECT_EQ(DataFolder(), "/tmp/zep-root/VELMOR/");
}

TEST(DataPathsTest, FallsBackToTheXdgDataHomeThenToHome) {
    ScopedEnvironment environment;
    environment.Set("ZEP_DATA_ROOT", nullptr);
    environment.Set("XDG_DATA_HOME", "/xdg/data");
    environment.Set("HOME", "/home/tester");
    EXPECT_EQ(DataFolder(), "/xdg/data/VELMOR/");
    // A relative XDG_DATA_HOME is not used, so the folder falls back to HOME.
    environment.Set("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(DataFolder(), "/home/tester/.local/share/VELMOR/");
}

TEST(DataPathsTest, WithoutAnyRootTheDataFolderIsEmpty) {
    ScopedEnvironment environment;
    environment.Set("ZEP_DATA_ROOT", nullptr);
    environment.Set("XDG_DATA_HOME", nullptr);
    environment.Set("HOME", nullptr);
    EXPECT_EQ(DataFolder(), "");
}

TEST(DataPathsTest, MakeDirectoryPathCreatesEveryLevelAndAcceptsExistingFolders) {
    testing_support::TempFolder folder;
    const std::string deep = folder.File("a/b/c/");
    EXPECT_TRUE(MakeDirectoryPath(deep));
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("a/b/c")));
    EXPECT_TRUE(MakeDirectoryPath(deep));
    testing_support::WriteFile(folder.File("file"), "x");
    // A path under an existing file cannot be created, and an empty path fails too.
    EXPECT_FALSE(MakeDirectoryPath(folder.File("file/sub")));
    EXPECT_FALSE(MakeDirectoryPath(""));
}

// A build keeps the language files beside the program; an installed program (also one unpacked
// under another root) finds them in <prefix>/share/zep.
TEST(DataPathsTest, ResourceFolderIsTheInstalledShareFolderElseTheProgramFolder) {
    testing_support::TempFolder root;
    ASSERT_TRUE(MakeDirectoryPath(root.File("build/bin")));
    ASSERT_TRUE(MakeDirectoryPath(root.File("usr/bin")));
    ASSERT_TRUE(MakeDirectoryPath(root.File("usr/share/zep/language")));
    // build/bin has no share/zep beside it, so the folder itself comes back, with any trailing
    // slash removed.
    EXPECT_EQ(ResourceFolder(root.File("build/bin")), root.File("build/bin"));
    EXPECT_EQ(ResourceFolder(root.File("build/bin/")), root.File("build/bin"));
    // usr/bin has usr/share/zep next to it, so that share folder is returned instead.
    EXPECT_EQ(ResourceFolder(root.File("usr/bin")), root.File("usr/share/zep"));
    EXPECT_EQ(ResourceFolder(root.File("usr/bin/")), root.File("usr/share/zep"));
    EXPECT_EQ(ResourceFolder(""), "");
}

// Protocol files shipped read-only with the program: the resource folder's "protocol" folder when
// it is there (installed or in a build), else none; looking makes no folder.
TEST(DataPathsTest, ShippedProtocolFolderIsTheResourceFoldersProtocolFolderWhenThere) {
    testing_support::TempFolder root;
    ASSERT_TRUE(MakeDirectoryPath(root.File("build/bin")));
    ASSERT_TRUE(MakeDirectoryPath(root.File("usr/bin")));
    ASSERT_TRUE(MakeDirectoryPath(root.File("usr/share/zep")));
    EXPECT_EQ(ShippedProtocolFolder(root.File("usr/bin")), "");
    EXPECT_EQ(ShippedProtocolFolder(root.File("build/bin")), "");
    // Asking for the protocol folder does not create it.
    EXPECT_FALSE(std::filesystem::exists(root.File("usr/share/zep/protocol")));
    ASSERT_TRUE(MakeDirectoryPath(root.File("usr/share/zep/protocol")));
    ASSERT_TRUE(MakeDirectoryPath(root.File("build/bin/protocol")));
    EXPECT_EQ(ShippedProtocolFolder(root.File("usr/bin/")), root.File("usr/share/zep/protocol"));
    EXPECT_EQ(ShippedProtocolFolder(root.File("build/bin")), root.File("build/bin/protocol"));
    EXPECT_EQ(ShippedProtocolFolder(""), "");
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
