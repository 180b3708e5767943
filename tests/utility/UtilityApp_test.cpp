/*
 * Checks how UtilityApp works out its folders and files from the executable path and the
 * ZEP_DATA_ROOT variable, reads its program settings, remembers a language choice, and picks or
 * installs its font face. Each test starts from a fixture that points ZEP_DATA_ROOT at a fresh
 * temporary folder and creates a program folder. Each test then calls InitEnvironment with a path
 * inside that folder before reading any accessor. The last two tests drive FontInstaller on its
 * own, to show which resource entries lead to a written file and that the file is removed again.
 */
#include "utility/UtilityApp.h"

#include "support/QtApp.h"
#include "support/TempFolder.h"
#include "utility/Language.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontDatabase>

#include <cstdlib>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using testing_support::TempFolder;
using testing_support::WriteFile;

// A program folder and a data root in temporary folders; ZEP_DATA_ROOT points at the latter.
class UtilityAppTest : public testing::Test {
protected:
    // Saves any ZEP_DATA_ROOT the process already had before overwriting it, so TearDown can put
    // it back. The final argument 1 makes setenv overwrite an existing value. The program folder
    // is created here so that InitEnvironment is given a path inside a real directory.
    void SetUp() override {
        test::TestApp();
        const char* old = std::getenv("ZEP_DATA_ROOT");
        // m_hadRoot keeps an unset variable apart from one set to an empty string, because
        // TearDown restores the one and removes the other.
        m_hadRoot = old != nullptr;
        if (m_hadRoot) m_oldRoot = old;
        setenv("ZEP_DATA_ROOT", m_dataRoot.path().c_str(), 1);
        QDir().mkpath(programFolder());
    }
    // Leaves the variable as SetUp found it, so one test's data root never reaches the next test.
    void TearDown() override {
        if (m_hadRoot) setenv("ZEP_DATA_ROOT", m_oldRoot.c_str(), 1);
        else unsetenv("ZEP_DATA_ROOT");
    }

    // The program folder is the bin subfolder of the first temporary folder; the tests pass this
    // plus /zep as the executable path.
    QString programFolder() const { return QString::fromStdString(m_program.File("bin")); }
    QString dataRoot() const { return QString::fromStdString(m_dataRoot.path()); }

private:
    TempFolder m_program;
    TempFolder m_dataRoot;
    bool m_hadRoot = false;
    std::string m_oldRoot;
};

// With the executable directly in the program folder, resources come from that same folder. The
// data folder is the VELMOR subfolder of the data root, and InitEnvironment creates it.
TEST_F(UtilityAppTest, WorksOutFoldersAndFilesAndCreatesTheDataFolder) {
    UtilityApp app;
    ASSERT_TRUE(app.InitEnvironment(programFolder() + QStringLiteral("/zep")));
    EXPECT_EQ(app.programFolder(), programFolder());
    EXPECT_EQ(app.resourceFolder(), programFolder());
    EXPECT_EQ(app.executableName(), QStringLiteral("zep"));
    // dataFolder ends in a slash, so file names are appended to it without one, as the font file
    // name is further down.
    EXPECT_EQ(app.dataFolder(), dataRoot() + QStringLiteral("/VELMOR/"));
    EXPECT_TRUE(QDir(app.dataFolder()).exists());
    EXPECT_EQ(app.languageChoiceFile(), dataRoot() + QStringLiteral("/VELMOR/zep.ini"));
    // Two files share the name zep.ini: the language choice in the writable data folder and the
    // program settings beside the executable.
    EXPECT_EQ(app.programSettingsFile(), programFolder() + QStringLiteral("/zep.ini"));
}

// Installed in <prefix>/bin, the utility keeps its read-only files in <prefix>/share/zep; the
// program folder (where it finds the agent) stays its own.
TEST_F(UtilityAppTest, InstalledTheReadOnlyFilesAreInTheShareFolder) {
    // A prefix layout inside the program folder: usr/bin holds the executable and usr/share/zep
    // the read-only files.
    const QString prefix = programFolder() + QStringLiteral("/usr");
    QDir().mkpath(prefix + QStringLiteral("/bin"));
    QDir().mkpath(prefix + QStringLiteral("/share/zep"));
    // The settings file exists only in the share folder, so RtcInitSetting reading 7 shows that
    // program settings are read from resourceFolder here, not from programFolder.
    WriteFile((prefix + QStringLiteral("/share/zep/zep.ini")).toStdString(), "[DEBUG]\nRTC_INIT=7\n");
    UtilityApp app;
    ASSERT_TRUE(app.InitEnvironment(prefix + QStringLiteral("/bin/zep")));
    EXPECT_EQ(app.programFolder(), prefix + QStringLiteral("/bin"));
    EXPECT_EQ(app.resourceFolder(), prefix + QStringLiteral("/share/zep"));
    EXPECT_EQ(app.RtcInitSetting(), 7);
    // Although it is given the bin folder, LanguageFolder resolves to the language/utility
    // subfolder of the share folder, ending in a slash.
    EXPECT_EQ(LanguageFolder(app.programFolder()), prefix + QStringLiteral("/share/zep/language/utility/"));
}

TEST_F(UtilityAppTest, ReadsTheProgramSettingsFile) {
    // CRLF line ends in the file; both the update address and RTC_INIT must still be read.
    WriteFile((programFolder() + QStringLiteral("/zep.ini")).toStdString(),
              "[UPDATE]\r\nINFO=http://127.0.0.1:8080/update.info\r\n[DEBUG]\r\nRTC_INIT=1\r\n");
    UtilityApp app;
    ASSERT_TRUE(app.InitEnvironment(programFolder() + QStringLiteral("/zep")));
    EXPECT_EQ(app.UpdateInfoAddress(), QStringLiteral("http://127.0.0.1:8080/update.info"));
    EXPECT_EQ(app.RtcInitSetting(), 1);
}

// With no zep.ini at all, the update address is an empty string and RTC_INIT reads 0.
TEST_F(UtilityAppTest, WithoutProgramSettingsTheDefaultsHold) {
    UtilityApp app;
    ASSERT_TRUE(app.InitEnvironment(programFolder() + QStringLiteral("/zep")));
    EXPECT_EQ(app.UpdateInfoAddress(), QString());
    EXPECT_EQ(app.RtcInitSetting(), 0);
}

// Before any choice is stored, RememberedLanguage answers an empty string; RememberLanguage then
// creates the choice file in the data folder.
TEST_F(UtilityAppTest, RemembersTheLanguageInTheDataFolder) {
    UtilityApp app;
    ASSERT_TRUE(app.InitEnvironment(programFolder() + QStringLiteral("/zep")));
    EXPECT_EQ(app.RememberedLanguage(), QString()) << "nothing remembered";
    ASSERT_TRUE(app.RememberLanguage(QStringLiteral("English")));
    EXPECT_EQ(app.RememberedLanguage(), QStringLiteral("English"));
    EXPECT_TRUE(QFile::exists(app.languageChoiceFile()));
}

// An empty ZEP_DATA_ROOT with no HOME or XDG_DATA_HOME leaves nowhere for a data folder.
// InitEnvironment still succeeds, and each data-folder feature checked here yields nothing.
TEST_F(UtilityAppTest, WithoutADataRootNothingIsCreatedOrRemembered) {
    setenv("ZEP_DATA_ROOT", "", 1);
    const char* home = std::getenv("HOME");
    // The values are copied into strings because the pointer getenv returns is not guaranteed to
    // stay valid after unsetenv.
    const std::string savedHome = home != nullptr ? home : "";
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const std::string savedXdg = xdg != nullptr ? xdg : "";
    // Both variables are restored right after InitEnvironment and before any assertion, since a
    // failing ASSERT returns from the test and would leave them unset.
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    UtilityApp app;
    const bool started = app.InitEnvironment(programFolder() + QStringLiteral("/zep"));
    if (home != nullptr) setenv("HOME", savedHome.c_str(), 1);
    if (xdg != nullptr) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    ASSERT_TRUE(started);
    EXPECT_EQ(app.dataFolder(), QString());
    EXPECT_EQ(app.languageChoiceFile(), QString());
    EXPECT_FALSE(app.RememberLanguage(QStringLiteral("English")));
    EXPECT_EQ(app.RememberedLanguage(), QString()) << "nothing remembered";
    EXPECT_TRUE(app.fontInstaller().installedFiles().isEmpty());
}

// The normal font uses the embedded face at 9 points without bold; boldFont differs in being bold.
TEST_F(UtilityAppTest, FontsUseTheEmbeddedFaceAndTheBoldOneIsBold) {
    UtilityApp app;
    ASSERT_TRUE(app.InitEnvironment(programFolder() + QStringLiteral("/zep")));
    EXPECT_EQ(app.fontFaceName(), QStringLiteral("나눔고딕코딩"));
    EXPECT_EQ(app.normalFont().family(), app.fontFaceName());
    EXPECT_EQ(app.normalFont().pointSize(), 9);
    EXPECT_FALSE(app.normalFont().bold());
    EXPECT_TRUE(app.boldFont().bold());
}

// Relies on the embedded face already being known to the system. Then no font file is written or
// recorded, and a file of the same name placed later in the data folder is still there after the
// application is destroyed.
TEST_F(UtilityAppTest, AFaceAlreadyOnTheSystemIsNeitherWrittenNorRemoved) {
    // fonts-nanum is installed on build machines, so the embedded face is known to the system.
    ASSERT_TRUE(FontInstaller::IsFontFamilyInstalled(QStringLiteral("나눔고딕코딩")));
    {
        UtilityApp app;
        ASSERT_TRUE(app.InitEnvironment(programFolder() + QStringLiteral("/zep")));
        EXPECT_TRUE(app.fontInstaller().installedFiles().isEmpty());
        EXPECT_FALSE(QFile::exists(app.dataFolder() + QStringLiteral("f_ngc.ttf")));
    }
    // A file of that name left by someone else stays where it is when the application ends.
    WriteFile((dataRoot() + QStringLiteral("/VELMOR/f_ngc.ttf")).toStdString(), "not ours");
    { UtilityApp app; ASSERT_TRUE(app.InitEnvironment(programFolder() + QStringLiteral("/zep"))); }
    EXPECT_TRUE(QFile::exists(dataRoot() + QStringLiteral("/VELMOR/f_ngc.ttf")));
}

// Of the three entries, only the first has exactly one '|' separator. Its parts carry spaces that
// are trimmed, so the file is f_test.ttf without a trailing space. The entry with no separator and
// the one with two separators are skipped, which gives a count of 1.
TEST_F(UtilityAppTest, AMissingFaceIsWrittenAddedAndRemovedAgain) {
    const QString folder = dataRoot();
    const QString face = QStringLiteral("ZEP Test Face That Does Not Exist");
    {
        FontInstaller installer;
        const int added = installer.InstallFontResources(
            folder, {{face + QStringLiteral(" | f_test.ttf "), QString::fromLatin1(kFontResourcePath)},
                     {QStringLiteral("no separator"), QString::fromLatin1(kFontResourcePath)},
                     {QStringLiteral("a|b|c"), QString::fromLatin1(kFontResourcePath)}});
        EXPECT_EQ(added, 1);
        EXPECT_EQ(installer.installedFiles(), QStringList{folder + QStringLiteral("/f_test.ttf")});
        // A size above 100000 bytes shows the whole resource was copied, not an empty file.
        EXPECT_GT(QFile(folder + QStringLiteral("/f_test.ttf")).size(), 100000);
        // The written file is also added to the application font database, so the family inside it
        // becomes available.
        EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("NanumGothicCoding")));
    }
    // Leaving the block destroys the installer, which deletes the file it wrote.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/f_test.ttf")));
}

// An empty folder means nowhere to write, so even a well-formed entry is skipped and 0 is
// returned.
TEST_F(UtilityAppTest, WithoutAFolderNoFontFileIsWritten) {
    FontInstaller installer;
    EXPECT_EQ(installer.InstallFontResources({}, {{QStringLiteral("ZEP Missing Face|f.ttf"),
                                                   QString::fromLatin1(kFontResourcePath)}}),
              0);
    EXPECT_TRUE(installer.installedFiles().isEmpty());
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
