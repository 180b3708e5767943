// The export, import and factory-reset buttons' handlers: dialogs answered by the test, frames
// recorded by a link double.

#include "utility/ConfigFileActions.h"

#include "protocol/CommandCatalogue.h"
#include "protocol/ConsoleFunctions.h"
#include "protocol/SettingsMap.h"
#include "protocol/schema/FieldCodec.h"
#include "protocol/schema/Schema.h"
#include "support/InstalledLanguage.h"
#include "support/QtApp.h"
#include "support/RecordingLink.h"
#include "utility/FileDialogFilter.h"
#include "utility/Language.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

// Each test gets its own temporary folder and a ConfigFileActions whose dialogs are lambdas. The
// lambdas record what was shown and return the answers the test has set. The pause only records
// its durations, so imports never wait.
class ConfigFileActionsTest : public testing::Test {
protected:
    void SetUp() override {
        test::UseInstalledLanguage("English");
        // The process id and the test name go into the folder name, so no two tests, or parallel
        // runs, share files.
        dir = std::filesystem::temp_directory_path() /
              ("zep-actions-" + std::to_string(getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        // The console functions talk to the recording link, which keeps every frame instead of
        // sending it.
        function.SetUdpLink(&link);
        // This is the address the tests expect in their frames, as in ReplyFrame(0x11, ...).
        link.linkInfo.address = 0x11;
        // The device name checked against a file's header: a file headed ZEP-1000 is accepted, and
        // one headed ZEP-2000 is refused as coming from another device.
        const std::u16string name = u"ZEP-1000";
        std::copy(name.begin(), name.end(), link.linkInfo.name1);
        link.linkInfo.version1[0] = 2;

        // Both file dialogs are this recorder. It notes the starting folder and the filter joined
        // to the default suffix with '|', then returns nextFile; an empty nextFile acts as a
        // cancelled dialog.
        dialogs.saveFileName = [this](QWidget*, const QString& folder, const QString& filter, const QString& suffix) {
            folders.push_back(folder);
            filters.push_back(filter + "|" + suffix);
            return nextFile;
        };
        dialogs.openFileName = dialogs.saveFileName;
        // Each dialog is recorded as its kind followed by its language key, so tests compare
        // sequences such as "question IDC_MSG_ENVFILE_ETH"; every question returns answer.
        dialogs.question = [this](QWidget*, const char* key) {
            shown.push_back(std::string("question ") + key);
            return answer;
        };
        dialogs.error = [this](QWidget*, const char* key, const QString& detail) {
            shown.push_back(std::string("error ") + key);
            details.push_back(detail.toStdString());
        };
        dialogs.information = [this](QWidget*, const char* key) { shown.push_back(std::string("information ") + key); };
        // importQuestion separates the list shown before an import ("import differences") from
        // CompareWithFile's plain list. The listed differences are kept for the test to inspect,
        // and importAnswer decides whether the import goes ahead.
        dialogs.differences = [this](QWidget*, const std::vector<SettingDifference>& listed, const QString&,
                                     bool importQuestion) {
            shown.push_back(importQuestion ? "import differences" : "differences");
            differences = listed;
            return importAnswer;
        };
        actions = std::make_unique<ConfigFileActions>(&form, function, dialogs);
        // The wait after an import becomes an entry in paused (1000 for one second) instead of a
        // real delay.
        actions->SetPause([this](std::chrono::milliseconds d) { paused.push_back(d.count()); });
    }
    void TearDown() override {
        actions.reset();
        std::filesystem::remove_all(dir);
    }
    QString Path(const char* name) const { return QString::fromStdString((dir / name).string()); }
    void WriteFile(const char* name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }

    // Members are built in declaration order, so this reference brings up the QApplication before
    // form, the first widget, is constructed.
    QApplication& app = test::TestApp(); // before any widget
    QWidget form;
    test::RecordingLink link;
    ConsoleFunctions function;
    ConfigFileActions::Dialogs dialogs;
    std::unique_ptr<ConfigFileActions> actions;
    std::filesystem::path dir;
    QString nextFile;
    bool answer = false;
    bool importAnswer = true; // the comparison before an import: "Import"
    std::vector<SettingDifference> differences;
    std::vector<QString> folders;
    std::vector<QString> filters;
    std::vector<std::string> shown;
    std::vector<std::string> details;
    std::vector<long> paused;
};

TEST_F(ConfigFileActionsTest, ExportWritesTheFileAndTheNextDialogOpensInItsFolder) {
    // The first dialog opens in the data folder.
    const QByteArray oldDataRoot = qgetenv("ZEP_DATA_ROOT");
    // The data root is pointed into the test folder. RestoreDataRoot's destructor puts the old
    // value back even when an ASSERT leaves the test early.
    qputenv("ZEP_DATA_ROOT", QByteArray::fromStdString((dir / "data").string()));
    std::filesystem::create_directories(dir / "data" / "VELMOR");
    struct RestoreDataRoot {
        QByteArray old;
        ~RestoreDataRoot() {
            // A null value means the variable was not set before, so it is removed rather than set
            // to an empty value.
            if (old.isNull()) qunsetenv("ZEP_DATA_ROOT");
            else qputenv("ZEP_DATA_ROOT", old);
        }
    } restore{oldDataRoot};
    // The spy records each emission with its arguments; argument 1 tells whether the file was
    // written.
    QSignalSpy exported(actions.get(), &ConfigFileActions::configurationExported);
    nextFile = Path("room.cfg");
    actions->ExportConfiguration();
    ASSERT_TRUE(std::filesystem::exists(dir / "room.cfg"));
    ASSERT_EQ(exported.count(), 1);
    EXPECT_EQ(exported[0][1].toBool(), true);
    EXPECT_TRUE(shown.empty());
    // With no earlier folder, the first dialog opens in <data root>/VELMOR, which was created
    // above.
    EXPECT_EQ(folders[0], QString::fromStdString((dir / "data" / "VELMOR").string()));
    // The recorder joins the Qt filter and the default suffix with '|'.
    EXPECT_EQ(filters[0], "ZEP configuration files (*.cfg);;All files (*.*)|cfg");

    // The import dialog is cancelled, yet it opens in dir, the folder of the file just exported,
    // and no frame is sent.
    nextFile.clear(); // cancelled
    actions->ImportConfiguration();
    EXPECT_EQ(folders[1], QString::fromStdString(dir.string()));
    EXPECT_TRUE(link.sent.empty());

    // The last folder is gone: the data folder again, never a path that is no folder.
    std::filesystem::remove_all(dir / "room.cfg");
    const std::filesystem::path gone = dir / "gone";
    std::filesystem::create_directories(gone);
    // Choosing a file in gone makes gone the last folder used.
    nextFile = QString::fromStdString((gone / "other.cfg").string());
    actions->ImportConfiguration();
    // Once the remembered folder is deleted, the next dialog falls back to the data folder instead
    // of a path that no longer exists.
    std::filesystem::remove_all(gone);
    nextFile.clear();
    actions->ImportConfiguration();
    EXPECT_EQ(folders.back(), QString::fromStdString((dir / "data" / "VELMOR").string()));
}

// Every file dialog of the utility opens in a folder that exists: a path that is none would open
// the dialog in its parent with its last part filled in as the file name.
TEST(FileDialogFolder, IsTheFirstWantedFolderElseTheDataFolder) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("zep-dialog-folder-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "here");
    std::ofstream(root / "a-file") << "x";
    const QByteArray oldDataRoot = qgetenv("ZEP_DATA_ROOT");
    qputenv("ZEP_DATA_ROOT", QByteArray::fromStdString((root / "data").string()));
    const auto q = [](const std::filesystem::path& path) { return QString::fromStdString(path.string()); };
    const QString data = q(root / "data" / "VELMOR");
    // Without a data folder (none is made for a dialog): the home folder.
    EXPECT_EQ(FileDialogFolder({q(root / "missing")}), QDir::homePath());
    // The home-folder fallback above must not have created the data folder.
    EXPECT_FALSE(std::filesystem::exists(root / "data"));
    std::filesystem::create_directories(root / "data" / "VELMOR");
    struct Case {
        QStringList wanted;
        QString expected;
    };
    // The first wanted folder that exists wins, and a trailing slash is dropped. A missing path, a
    // regular file or an empty string is skipped, and when nothing is left the result is the data
    // folder.
    const Case cases[] = {
        {{q(root / "here")}, q(root / "here")},
        {{q(root / "here") + QLatin1Char('/')}, q(root / "here")},
        {{q(root / "missing"), q(root / "here")}, q(root / "here")},
        {{q(root / "missing")}, data},
        {{q(root / "a-file")}, data},
        {{QString()}, data},
    };
    // The streamed expected folder names the failing case.
    for (const Case& c : cases) EXPECT_EQ(FileDialogFolder(c.wanted), c.expected) << c.expected.toStdString();
    if (oldDataRoot.isNull()) qunsetenv("ZEP_DATA_ROOT");
    else qputenv("ZEP_DATA_ROOT", oldDataRoot);
    std::filesystem::remove_all(root);
}

// Protocol files are found in the user's protocol folder (made) and in the read-only one shipped with
// the program, when there is one: installed in <prefix>/share/zep/protocol.
TEST(ProtocolFolders, AreTheUsersThenTheShippedOne) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("zep-protocol-folders-" + std::to_string(getpid()));
    // The program runs from usr/bin, and the shipped folder is looked for in
    // usr/share/zep/protocol relative to it.
    std::filesystem::create_directories(root / "usr" / "bin");
    std::filesystem::create_directories(root / "usr" / "share" / "zep");
    const QByteArray oldDataRoot = qgetenv("ZEP_DATA_ROOT");
    qputenv("ZEP_DATA_ROOT", QByteArray::fromStdString((root / "data").string()));
    const auto q = [](const std::filesystem::path& path) { return QString::fromStdString(path.string()); };
    const QString program = q(root / "usr" / "bin");
    const QString users = q(root / "data" / "VELMOR" / "protocol");
    // While usr/share/zep has no protocol folder, only the user's folder is listed, and the call
    // creates that folder.
    EXPECT_EQ(ProtocolFolders(program), QStringList{users});
    EXPECT_TRUE(std::filesystem::is_directory(root / "data" / "VELMOR" / "protocol"));
    std::filesystem::create_directories(root / "usr" / "share" / "zep" / "protocol");
    // Once the shipped folder exists, it follows the user's folder.
    EXPECT_EQ(ProtocolFolders(program), (QStringList{users, q(root / "usr" / "share" / "zep" / "protocol")}));
    if (oldDataRoot.isNull()) qunsetenv("ZEP_DATA_ROOT");
    else qputenv("ZEP_DATA_ROOT", oldDataRoot);
    std::filesystem::remove_all(root);
}

TEST_F(ConfigFileActionsTest, AnExportThatCannotCreateItsFileTellsTheUser) {
    QSignalSpy exported(actions.get(), &ConfigFileActions::configurationExported);
    // The file's folder does not exist, so creating the file fails.
    nextFile = Path("no-such-folder/room.cfg");
    actions->ExportConfiguration();
    EXPECT_THAT(shown, testing::ElementsAre("error IDS_MSG_ENVFILE_CREATE_ERROR"));
    ASSERT_EQ(exported.count(), 1);
    // The signal still fires, with false, so whatever follows an export runs anyway.
    EXPECT_EQ(exported[0][1].toBool(), false); // the screenshots still follow
}

// nextFile is empty, so the dialog counts as cancelled: no signal and no file.
TEST_F(ConfigFileActionsTest, ACancelledExportDoesNothing) {
    QSignalSpy exported(actions.get(), &ConfigFileActions::configurationExported);
    actions->ExportConfiguration();
    EXPECT_EQ(exported.count(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(ConfigFileActionsTest, AFileOfAnotherDeviceIsRefusedWithAMessage) {
    // The header names ZEP-2000 while the link reports ZEP-1000, so the file is refused before
    // anything is sent.
    WriteFile("other.cfg", "/* ZEP-2000-v2.0.0.0 Configuration File */\r\n\r\n:0300300002337A1E\r\n");
    nextFile = Path("other.cfg");
    actions->ImportConfiguration();
    EXPECT_THAT(shown, testing::ElementsAre("error IDC_MSG_ENVFILE_ERROR"));
    EXPECT_THAT(details, testing::ElementsAre(testing::EndsWith("other.cfg was saved from a different device.")));
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(ConfigFileActionsTest, ADamagedFileIsRefusedNamingTheFileAndTheLine) {
    WriteFile("cut.cfg", "/* ZEP-1000-v2.0.0.0 Configuration File */\r\n\r\n:0300300002337A1E\r\n:100010000102\r\n");
    nextFile = Path("cut.cfg");
    actions->ImportConfiguration();
    EXPECT_THAT(shown, testing::ElementsAre("error IDC_MSG_ENVFILE_ERROR"));
    EXPECT_THAT(details, testing::ElementsAre(testing::EndsWith("cut.cfg is damaged at line 4:\n:100010000102")));
    EXPECT_TRUE(link.sent.empty());
    // An empty paused shows that the refusal came before any write that would be followed by a
    // wait.
    EXPECT_TRUE(paused.empty());
}

// Files that are no configuration file of this console, each refused with its reason from the
// language file, without waiting on a pipe or reading a device for ever.
TEST_F(ConfigFileActionsTest, AFileThatCannotBeUsedIsRefusedInTheUsersLanguageAndNothingIsWritten) {
    // The module case expects the file's 0x12 to be reported against this 0x11, and the end of the
    // test checks that the value stays 0x11.
    link.image[kImgUnitKind] = 0x11;
    const std::string header = "/* ZEP-1000-v2.0.0.0 Configuration File */\r\n\r\n";
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        std::function<QString(const QString& path)> detail;
    };
    // Builds a maker that writes the given text to the path as binary.
    const auto text = [](std::string content) {
        return [content](const std::filesystem::path& path) { std::ofstream(path, std::ios::binary) << content; };
    };
    // The pipe has no writer and /dev/zero never ends, so both must be refused as no file rather
    // than read. "cut" lacks the end record :00000001FF, and "movedOut" places its data through an
    // extended linear address record.
    const std::vector<Case> cases{
        {"pipe", [](const std::filesystem::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         [](const QString& path) { return LangFormat("IDS_MSG_ENVFILE_NOTAFILE", path); }},
        {"zeros", [](const std::filesystem::path& path) { std::filesystem::create_symlink("/dev/zero", path); },
         [](const QString& path) { return LangFormat("IDS_MSG_ENVFILE_NOTAFILE", path); }},
        {"cut", text(header + ":0300300002337A1E\r\n"),
         [](const QString& path) { return LangFormat("IDS_MSG_ENVFILE_NOEND", path); }},
        {"movedOut", text(header + ":020000040001F9\r\n:0300300002337A1E\r\n:00000001FF\r\n"),
         [](const QString& path) { return LangFormat("IDS_MSG_ENVFILE_NOSETTINGS", path); }},
        {"module", text(header + ":1000000012000000000000000000000000000000DE\r\n:00000001FF\r\n"),
         [](const QString& path) { return LangFormat("IDS_MSG_ENVFILE_OTHERUNIT", path, 0x12, 0x11); }},
    };
    // The expected detail is built with LangFormat only after the language is switched, so each
    // message must come from the active language file.
    for (const std::string language : {"English", "Korean"}) {
        test::UseInstalledLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(language + " " + c.name);
            // The language goes into the file name because mkfifo and create_symlink fail on a
            // path that already exists.
            const std::filesystem::path path = dir / (language + "-" + c.name + ".cfg");
            c.make(path);
            nextFile = QString::fromStdString(path.string());
            // Cleared so that each case sees only its own dialogs.
            shown.clear();
            details.clear();
            actions->ImportConfiguration();
            EXPECT_THAT(shown, testing::ElementsAre("error IDC_MSG_ENVFILE_ERROR"));
            EXPECT_THAT(details, testing::ElementsAre(c.detail(nextFile).toStdString()));
        }
    }
    EXPECT_TRUE(link.sent.empty());
    EXPECT_TRUE(paused.empty());
    // The refused module file left the image's unit kind unchanged.
    EXPECT_EQ(link.image[kImgUnitKind], 0x11);
}

TEST_F(ConfigFileActionsTest, NetworkSettingsAreWrittenOnlyWhenTheUserSaysYes) {
    // The file holds one 16-byte data record. After the difference list, the user is asked
    // separately whether its network settings should be written.
    WriteFile("net.cfg", "/* ZEP-1000-v2.3.9.3 Configuration File */\r\n\r\n"
                         ":100010000102030405060708090A0B0C0D0E0F1058\r\n:00000001FF\r\n");
    nextFile = Path("net.cfg");
    // With "No", the other settings are still written. The import is followed by one 1000 ms pause
    // and ends with the after-import system command.
    answer = false;
    actions->ImportConfiguration();
    EXPECT_THAT(shown, testing::ElementsAre("import differences", "question IDC_MSG_ENVFILE_ETH"));
    EXPECT_FALSE(actions->LastImport().networkWritten);
    // The console keeps its network settings, and so does the image: the next import differs again.
    EXPECT_EQ(paused, std::vector<long>{1000});
    EXPECT_EQ(link.Last(), test::ReplyFrame(0x11, kReqSystemCommand, {kSysAfterImport}));
    // The number of frames sent without the network settings.
    const size_t withoutNetwork = link.sent.size();

    link.ClearSent();
    // The image kept its old network settings, so the file still differs and the import runs
    // again. With "Yes", exactly one more frame is sent.
    answer = true;
    actions->ImportConfiguration();
    EXPECT_TRUE(actions->LastImport().networkWritten);
    EXPECT_EQ(link.sent.size(), withoutNetwork + 1);
}

// A file exported from the console with three settings of different kinds changed, and the
// console's settings as they were.
class ComparisonTest : public ConfigFileActionsTest {
protected:
    // Three settings are changed in the image, exported into changed.cfg, and the image is then
    // restored. The file therefore differs from the console in exactly those three settings.
    void SetUp() override {
        ConfigFileActionsTest::SetUp();
        original = link.image;
        std::string error;
        // The three kinds are a number, a MAC address and a host name. schema::Parse writes each
        // value into the image or fills error.
        for (const auto& [name, value] : {std::pair{"startup.amp_delay", "7"}, {"power.wol.mac", "00:1A:2B:3C:4D:5E"},
                                          {"network.tcp.server", "monitor.example"}})
            ASSERT_TRUE(schema::Parse(link.image.data(), schema::Find(name), value, error)) << name << error;
        nextFile = Path("changed.cfg");
        actions->ExportConfiguration();
        link.image = original;
        shown.clear();
    }
    std::vector<std::string> ListedNames() const {
        std::vector<std::string> names;
        for (const SettingDifference& difference : differences) names.push_back(difference.name.toStdString());
        return names;
    }
    // Value-initialised; SetUp copies the image here before changing it.
    SettingsImage original{};
};

TEST_F(ComparisonTest, AnImportShowsExactlyWhatTheFileChangesAndCancelWritesNothing) {
    // Cancel at the list of differences shown before the import.
    importAnswer = false;
    actions->ImportConfiguration();
    EXPECT_THAT(shown, testing::ElementsAre("import differences"));
    EXPECT_THAT(ListedNames(), testing::UnorderedElementsAre("startup.amp_delay", "power.wol.mac", "network.tcp.server"));
    for (const SettingDifference& difference : differences) {
        if (difference.name != "network.tcp.server") continue;
        // A text value from the file is shown quoted, and page gives the title of the network page
        // in the active language.
        EXPECT_EQ(difference.file, QStringLiteral("\"monitor.example\""));
        EXPECT_EQ(difference.page, LangText("IDD_PAGENETWORK"));
        EXPECT_FALSE(difference.setting.isEmpty());
    }
    // After the cancel, LastImport reports cancelled, no frame is sent and the image is unchanged.
    EXPECT_TRUE(actions->LastImport().cancelled);
    EXPECT_TRUE(link.sent.empty());
    EXPECT_EQ(link.image, original);

    // With "Import", the file's settings are sent, the last frame is the after-import command, and
    // the MAC address is now in the image.
    importAnswer = true;
    actions->ImportConfiguration();
    EXPECT_FALSE(link.sent.empty());
    EXPECT_EQ(link.Last(), test::ReplyFrame(0x11, kReqSystemCommand, {kSysAfterImport}));
    EXPECT_EQ(schema::Format(link.image.data(), schema::Find("power.wol.mac")), "00:1A:2B:3C:4D:5E");
}

TEST_F(ComparisonTest, AnIdenticalFileIsSaidToBeSoAndNothingIsWritten) {
    // The first import writes the three settings into the image, so the console then matches the
    // file.
    actions->ImportConfiguration(); // imported once ...
    shown.clear();
    link.ClearSent();
    actions->ImportConfiguration(); // ... the second time it holds nothing new
    // A second import finds no difference, says so, and sends nothing.
    EXPECT_THAT(shown, testing::ElementsAre("information IDS_MSG_ENVFILE_SAME"));
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(ComparisonTest, CompareWithFileListsTheDifferencesAndNeverWrites) {
    // CompareWithFile uses the plain list of differences, with no import question and no writes.
    actions->CompareWithFile();
    EXPECT_THAT(shown, testing::ElementsAre("differences"));
    EXPECT_EQ(differences.size(), 3u);
    EXPECT_TRUE(link.sent.empty());
    EXPECT_EQ(link.image, original);
}

TEST_F(ConfigFileActionsTest, TheFactoryResetButtonAsksFirstAndReadsEverySettingAgainOnceCarriedOut) {
    QPushButton button(&form);
    // The button's clicked signal is connected so that the slot runs from a real mouse click.
    QObject::connect(&button, &QPushButton::clicked, actions.get(), &ConfigFileActions::FactoryReset);
    answer = false;
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_THAT(shown, testing::ElementsAre("question IDS_MSG_FACTORYRESET_ASK"));
    EXPECT_TRUE(link.sent.empty());
    // Without a confirmed reset, a completion notice starts no reading.
    actions->OnFactoryDataCarriedOut(); // another command's answer: nothing to read again
    EXPECT_TRUE(link.sent.empty());

    answer = true;
    QTest::mouseClick(&button, Qt::LeftButton);
    // "Yes" sends exactly one frame, the system command that asks for the factory reset.
    EXPECT_EQ(link.Frames(), std::vector<test::Bytes>{test::ReplyFrame(0x11, kReqSystemCommand, {kSysFactoryReset})});
    // The completion starts reading every setting again; the first frame is a block read and the
    // device counts as not ready.
    actions->OnFactoryDataCarriedOut();
    ASSERT_EQ(link.sent.size(), 2u);
    EXPECT_EQ(link.Last()[2], kReqReadBlock); // the read-all's first block
    EXPECT_FALSE(function.IsDeviceReady());
    // A second notice for the same reset sends nothing, because the read follows only once per
    // reset.
    actions->OnFactoryDataCarriedOut(); // once per reset
    EXPECT_EQ(link.sent.size(), 2u);
}

// A language-file filter as '|'-separated description and pattern pairs ending in "||", with the
// Qt filter it must become.
struct FilterCase {
    const char* name;
    const char* language;
    const char* qt;
};
// Cases are printed by name only.
void PrintTo(const FilterCase& c, std::ostream* out) { *out << c.name; }

class FileDialogFilterTest : public testing::TestWithParam<FilterCase> {};

TEST_P(FileDialogFilterTest, BecomesAQtFilter) {
    EXPECT_EQ(QtFileDialogFilter(QString::fromUtf8(GetParam().language)).toStdString(), GetParam().qt);
}

// A description that already lists its patterns is kept as it is. Otherwise the patterns, split at
// ';', are added in parentheses separated by spaces, and a missing description becomes the
// patterns themselves. Filters are joined with ";;", UTF-8 text survives, and an empty string
// yields an empty filter.
INSTANTIATE_TEST_SUITE_P(
    Filters, FileDialogFilterTest,
    testing::Values(FilterCase{"patternsShown", "Files (*.cfg)|*.cfg|All files (*.*)|*.*||", "Files (*.cfg);;All files (*.*)"},
                    FilterCase{"patternsAdded", "Settings|*.cfg;*.txt||", "Settings (*.cfg *.txt)"},
                    FilterCase{"noDescription", "|*.cfg||", "*.cfg (*.cfg)"},
                    FilterCase{"korean", "ZEP 설정 파일 (*.cfg)|*.cfg||", "ZEP 설정 파일 (*.cfg)"},
                    FilterCase{"empty", "", ""}),
    [](const testing::TestParamInfo<FilterCase>& test) { return std::string(test.param.name); });

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
