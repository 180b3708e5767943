// Offline editing through the real main form: a configuration file opened without a console, a
// page control clicked, the file saved, then the simulated console connected and the edited file
// written to it through the import with its comparison. Nothing reaches the console while offline.

#include "support/ImageOffset.h"
#include "support/MainFormFixture.h"

#include "protocol/ConfigFile.h"
#include "protocol/ConfigTransfer.h"
#include "utility/AgentLink.h"
#include "utility/ConfigFileActions.h"
#include "utility/Language.h"
#include "utility/MainWindow.h"
#include "utility/PageContainer.h"
#include "utility/SettingsComparisonDialog.h"
#include "utility/pages/system/StartupPage.h"

#include <QAbstractButton>

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

namespace zep::test {
namespace {

constexpr int kStartModeTwo = 2114;       // startup page: power-on state "start mode #2"
constexpr uint32_t kPowerOnStateAddress = 0x001;
constexpr int kModelWithHdmi = 0;         // indexes into kOfflineModels
constexpr int kModelWithoutHdmi = 1;
constexpr int kModelTlk3300 = 2;
using UnsavedEdits = ConfigFileActions::Dialogs::UnsavedEdits;

class OfflineEditingTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        dialogs.openFileName = [this](QWidget*, const QString&, const QString&, const QString&) {
            asked.push_back("open");
            return fileToOpen;
        };
        dialogs.saveFileName = [this](QWidget*, const QString&, const QString&, const QString&) {
            asked.push_back("save as");
            return fileToSave;
        };
        dialogs.chooseModel = [this](QWidget*, const QString&, int suggested) {
            asked.push_back("model");
            suggestedModel = suggested;
            return model;
        };
        dialogs.unsavedEdits = [this](QWidget*, const QString&) {
            asked.push_back("unsaved");
            return unsavedAnswer;
        };
        dialogs.question = [this](QWidget*, const char* key) {
            asked.push_back(key);
            return true;
        };
        dialogs.error = [this](QWidget*, const char* key, const QString& detail) {
            asked.push_back(std::string("error ") + key);
            errorDetail = detail;
        };
        dialogs.information = [this](QWidget*, const char* key) { asked.push_back(std::string("information ") + key); };
        dialogs.differences = [this](QWidget*, const std::vector<SettingDifference>& listed, const QString&, bool) {
            asked.push_back("differences");
            differences = listed;
            return true; // "Import"
        };
    }

    void CreateOfflineForm() {
        CreateForm();
        ConfigFileActions::AttachTo(*form, function, dialogs)->SetPause([](std::chrono::milliseconds) {});
    }

    // The simulated console's settings, exported as an installer would have saved them, and the
    // console disconnected again.
    void ExportConsoleFile(const std::string& path) {
        ASSERT_TRUE(ConnectToConsole());
        ASSERT_EQ(ExportConfiguration(function, path), ExportStatus::Written);
        Click(1136);
        ASSERT_TRUE(QTest::qWaitFor([this] { return function.ActiveLink() == nullptr; }, 5000));
        std::lock_guard guard(logLock);
        log.clear();
    }

    void Click(int id) { QTest::mouseClick(form->control(id), Qt::LeftButton); }
    QAbstractButton& StartupButton(int id) { return *form->Pages().startup->controlAs<QAbstractButton>(id); }
    void OpenOffline(const std::string& path) {
        fileToOpen = QString::fromStdString(path);
        Click(1035);
    }
    std::vector<std::string> ConsoleReceived() {
        std::lock_guard guard(logLock);
        std::vector<std::string> received;
        for (const std::string& line : log)
            if (line.rfind("rx", 0) == 0) received.push_back(line);
        return received;
    }
    static SettingsImage ImageOf(const std::string& path) {
        SettingsImage image{};
        EXPECT_EQ(ApplyConfigurationFile(path, "", &image).status, ConfigReadStatus::Applied) << path;
        return image;
    }
    std::string Path(const char* name) const { return folder.File(name); }

    ConfigFileActions::Dialogs dialogs;
    QString fileToOpen;
    QString fileToSave;
    int model = kModelWithHdmi;
    int suggestedModel = -1;
    UnsavedEdits unsavedAnswer = UnsavedEdits::Cancel;
    std::vector<std::string> asked;
    QString errorDetail;
    std::vector<SettingDifference> differences;
};

TEST_F(OfflineEditingTest, AnEditSavedOfflineChangesThatFieldOnlyAndReachesTheConsoleOnceConnected) {
    StartConsole();
    CreateOfflineForm();
    const std::string original = Path("room101.cfg");
    ExportConsoleFile(original);
    const std::string edited = Path("room101-edited.cfg");
    std::filesystem::copy_file(original, edited);
    EXPECT_TRUE(form->control(1035)->isEnabled());
    EXPECT_FALSE(form->control(1036)->isEnabled());

    OpenOffline(edited);
    ASSERT_TRUE(form->IsOffline());
    EXPECT_THAT(asked, testing::ElementsAre("open", "model"));
    EXPECT_THAT(form->window()->windowTitle().toStdString(),
                testing::AllOf(testing::HasSubstr("room101-edited.cfg"), testing::HasSubstr("offline")));
    EXPECT_TRUE(form->Pages().isEnabled());
    EXPECT_TRUE(form->Pages().startup->IsReady());
    EXPECT_FALSE(StartupButton(kStartModeTwo).isChecked());
    EXPECT_FALSE(form->control(1031)->isEnabled()); // export, import and reset need a console
    EXPECT_FALSE(form->control(1032)->isEnabled());
    EXPECT_FALSE(form->control(1033)->isEnabled());
    EXPECT_TRUE(form->control(1034)->isEnabled()); // the file compares with another one
    EXPECT_TRUE(form->control(1036)->isEnabled());
    EXPECT_FALSE(form->Pages().IsTabShown(PageContainer::kTabUpdate)); // no firmware goes into a file

    QTest::mouseClick(&StartupButton(kStartModeTwo), Qt::LeftButton);
    EXPECT_GT(form->Offline().DroppedFrames(), 0u); // the page wrote as it does to a console
    Click(1036);                                         // Save
    EXPECT_THAT(asked, testing::ElementsAre("open", "model"));
    const std::vector<SettingDifference> saved = DescribeDifferences(ImageOf(original).data(), ImageOf(edited).data());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].name, "startup.power_on_state");
    EXPECT_TRUE(ConsoleReceived().empty()) << "nothing reaches the console while offline";
    EXPECT_EQ(udp.SocketState(), UdpSocket::kNoSocket);
    EXPECT_FALSE(serial.IsOpen());

    // Connect: saved, so nothing is asked; once read, the console is offered the file.
    const uint8_t before = console->Memory().Read(kPowerOnStateAddress, 1)[0];
    ASSERT_TRUE(ConnectToConsole());
    EXPECT_FALSE(form->IsOffline());
    EXPECT_FALSE(form->window()->windowTitle().contains(QLatin1String("offline")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !differences.empty(); }, 10000));
    // The import's own questions follow: the table, then the file's network settings.
    EXPECT_THAT(asked, testing::ElementsAre("open", "model", "IDS_MSG_OFFLINE_WRITE", "differences",
                                            "IDC_MSG_ENVFILE_ETH"));
    ASSERT_EQ(differences.size(), 1u);
    EXPECT_EQ(differences[0].name, "startup.power_on_state");
    ASSERT_TRUE(QTest::qWaitFor([&] { return console->Memory().Read(kPowerOnStateAddress, 1)[0] != before; }, 10000));
    EXPECT_EQ(console->Memory().Read(kPowerOnStateAddress, 1)[0], ImageOf(edited)[At(kPowerOnStateAddress)]);
}

TEST_F(OfflineEditingTest, ADamagedFileIsRefusedWithTheImportsMessageAndNothingIsOpened) {
    const std::string damaged = Path("damaged.cfg");
    std::ofstream(damaged, std::ios::binary) << "/* ZEP-SIM-v2.3.9.3 Configuration File */\r\n\r\n"
                                                ":10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF01\r\n"
                                                ":00000001FF\r\n";
    CreateOfflineForm();
    OpenOffline(damaged);
    EXPECT_FALSE(form->IsOffline());
    EXPECT_THAT(asked, testing::ElementsAre("open", "error IDC_MSG_ENVFILE_ERROR"));
    EXPECT_EQ(errorDetail, LangFormat("IDS_MSG_ENVFILE_DAMAGED", QString::fromStdString(damaged), 3,
                                      QStringLiteral(":10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF01")));
    EXPECT_FALSE(form->Pages().isEnabled());
    EXPECT_FALSE(form->control(1036)->isEnabled());
    EXPECT_EQ(function.ActiveLink(), nullptr);
}

TEST_F(OfflineEditingTest, UnsavedEditsAreAskedAboutBeforeConnectingOrClosing) {
    const std::string file = Path("room.cfg");
    SettingsImage image{};
    LinkInformation info{};
    std::copy_n(u"ZEP-SIM", 7, info.name1);
    ASSERT_TRUE(WriteConfigurationFile(file, BuildConfigurationText(info, image)));
    const std::string unchanged = BuildConfigurationText(info, image);
    auto* owned = new MainForm(app, function, serial, udp);
    ConfigFileActions::AttachTo(*owned, function, dialogs);
    MainWindow frame(app, owned);
    frame.show();
    fileToOpen = QString::fromStdString(file);
    QTest::mouseClick(owned->control(1035), Qt::LeftButton);
    ASSERT_TRUE(owned->IsOffline());
    EXPECT_TRUE(frame.windowTitle().startsWith(QLatin1String("room.cfg")));
    QTest::mouseClick(owned->Pages().startup->control(kStartModeTwo), Qt::LeftButton);

    // Cancel keeps the file open, for Connect as for closing the window.
    QTest::mouseClick(owned->control(1136), Qt::LeftButton);
    EXPECT_TRUE(owned->IsOffline());
    EXPECT_FALSE(frame.close());
    EXPECT_TRUE(owned->IsOffline());
    EXPECT_THAT(asked, testing::ElementsAre("open", "model", "unsaved", "unsaved"));
    std::stringstream onDisk;
    onDisk << std::ifstream(file, std::ios::binary).rdbuf();
    EXPECT_EQ(onDisk.str(), unchanged);

    // Save writes the file, then the window closes without asking again.
    unsavedAnswer = UnsavedEdits::Save;
    EXPECT_TRUE(frame.close());
    EXPECT_NE(ImageOf(file), image);
    EXPECT_FALSE(owned->IsOffline());
    EXPECT_EQ(asked.size(), 5u);
}

TEST_F(OfflineEditingTest, SaveAsWritesTheNewFileAndTheTitleFollowsIt) {
    const std::string file = Path("room.cfg");
    LinkInformation info{};
    std::copy_n(u"ZEP-SIM", 7, info.name1);
    ASSERT_TRUE(WriteConfigurationFile(file, BuildConfigurationText(info, SettingsImage{})));
    CreateOfflineForm();
    OpenOffline(file);
    QTest::mouseClick(&StartupButton(kStartModeTwo), Qt::LeftButton);
    fileToSave = QString::fromStdString(Path("copy.cfg"));
    Click(1037);
    EXPECT_EQ(form->OfflineFile(), fileToSave);
    EXPECT_TRUE(form->window()->windowTitle().startsWith(QLatin1String("copy.cfg")));
    // The copy holds the edit and the header of the unit; the opened file is as it was.
    const std::vector<SettingDifference> changed = DescribeDifferences(ImageOf(file).data(), ImageOf(Path("copy.cfg")).data());
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].name, "startup.power_on_state");
    std::string header;
    std::getline(std::ifstream(Path("copy.cfg")), header);
    EXPECT_EQ(header, "/* ZEP-SIM-v0.0.0.0 Configuration File */\r");
    // Nothing is left unsaved: opening another file asks nothing.
    OpenOffline(file);
    EXPECT_THAT(asked, testing::ElementsAre("open", "model", "save as", "open", "model"));
}

TEST_F(OfflineEditingTest, AFileWithoutAUnitInItsFirstLineIsRefused) {
    const std::string file = Path("noheader.cfg");
    std::ofstream(file, std::ios::binary) << "; a note\r\n:0100000011EE\r\n:00000001FF\r\n";
    CreateOfflineForm();
    OpenOffline(file);
    EXPECT_FALSE(form->IsOffline());
    EXPECT_THAT(asked, testing::ElementsAre("open", "error IDC_MSG_ENVFILE_ERROR"));
    EXPECT_EQ(errorDetail, LangFormat("IDS_MSG_ENVFILE_OTHERDEVICE", QString::fromStdString(file)));
}

struct ModelChoice {
    int model;
    bool hdmiShown;
    bool tlkShown;
};
void PrintTo(const ModelChoice& c, std::ostream* os) { *os << "model " << c.model; }

class OfflineModelTest : public OfflineEditingTest, public testing::WithParamInterface<ModelChoice> {};

TEST_P(OfflineModelTest, TheChosenModelDecidesTheTabsAndTheAgentFileIsLeftAlone) {
    const std::string file = Path("room.cfg");
    SettingsImage image{};
    LinkInformation info{};
    std::copy_n(u"ZEP-TLK3300", 11, info.name1);
    ASSERT_TRUE(WriteConfigurationFile(file, BuildConfigurationText(info, image)));
    model = GetParam().model;
    CreateOfflineForm();
    OpenOffline(file);
    ASSERT_TRUE(form->IsOffline());
    EXPECT_EQ(suggestedModel, kModelTlk3300); // the unit name says TLK-3300
    EXPECT_EQ(form->Pages().IsTabShown(PageContainer::kTabHdmi), GetParam().hdmiShown);
    EXPECT_EQ(form->Pages().IsTabShown(PageContainer::kTabControllerTest), GetParam().tlkShown);
    // The agent on this PC follows the console it is connected to, never a file.
    EXPECT_FALSE(ReadAgentFields(function).has_value());
}

INSTANTIATE_TEST_SUITE_P(Models, OfflineModelTest,
                         testing::Values(ModelChoice{kModelWithHdmi, true, false},
                                         ModelChoice{kModelWithoutHdmi, false, false},
                                         ModelChoice{kModelTlk3300, true, true}));

TEST_F(OfflineEditingTest, TheBottomRowKeepsTheWindowAtItsSizeInEveryLanguage) {
    CreateForm();
    MainWindow frame(app, form.release());
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const int width = frame.width();
    EXPECT_EQ(width, 1120); // the window's fixed width
    for (const char* language : {"English", "Korean"}) {
        frame.Form().SelectLanguage(language);
        QApplication::processEvents();
        EXPECT_LE(frame.Form().minimumSizeHint().width(), width) << language;
        EXPECT_EQ(frame.width(), width) << language;
    }
}

} // namespace
} // namespace zep::test
