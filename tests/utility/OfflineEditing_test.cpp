// Offline editing through the real main form without a console: a configuration file opened, a
// page control clicked, the file saved; damaged files refused, unsaved edits asked about, the model
// chosen for the tabs (gui_integration writes an edited file to the simulated console).

#include "support/OfflineEditingFixture.h"

#include "utility/AgentLink.h"
#include "utility/Language.h"
#include "utility/MainWindow.h"

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

// The third line of this file, counted from one after the header and the blank line, is the record
// that the detail message reports along with the file's path.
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

// No writer ever opens this FIFO, so an open that waited for one would hang the test instead of
// failing it.
TEST_F(OfflineEditingTest, APipeIsRefusedAsNoFileWithoutWaitingForAWriter) {
    const std::string pipe = Path("pipe.cfg");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    CreateOfflineForm();
    OpenOffline(pipe);
    EXPECT_FALSE(form->IsOffline());
    EXPECT_THAT(asked, testing::ElementsAre("open", "error IDC_MSG_ENVFILE_ERROR"));
    EXPECT_EQ(errorDetail, LangFormat("IDS_MSG_ENVFILE_NOTAFILE", QString::fromStdString(pipe)));
}

TEST_F(OfflineEditingTest, UnsavedEditsAreAskedAboutBeforeConnectingOrClosing) {
    const std::string file = Path("room.cfg");
    SettingsImage image{};
    LinkInformation info{};
    // copy_n copies only the seven visible characters and no terminator; the rest of name1 stays
    // zero from the value initialisation.
    std::copy_n(u"ZEP-SIM", 7, info.name1);
    ASSERT_TRUE(WriteConfigurationFile(file, BuildConfigurationText(info, image)));
    // This is built from the same info and image as the file, so it is the exact text on disk
    // before any edit.
    const std::string unchanged = BuildConfigurationText(info, image);
    // The form is built by hand and handed to a MainWindow so that frame.close() goes through the
    // real close path that asks about unsaved edits.
    auto* owned = new MainForm(app, function, serial, udp);
    ConfigFileActions::AttachTo(*owned, function, dialogs);
    MainWindow frame(app, owned);
    frame.show();
    // The fixture's open dialog returns this path when control 1035 is clicked.
    fileToOpen = QString::fromStdString(file);
    QTest::mouseClick(owned->control(1035), Qt::LeftButton);
    ASSERT_TRUE(owned->IsOffline());
    EXPECT_TRUE(frame.windowTitle().startsWith(QLatin1String("room.cfg")));
    // Changing the start mode is the unsaved edit that the later questions are about.
    QTest::mouseClick(owned->Pages().Startup()->control(kStartModeTwo), Qt::LeftButton);

    // Cancel keeps the file open, for Connect as for closing the window.
    QTest::mouseClick(owned->control(1136), Qt::LeftButton);
    EXPECT_TRUE(owned->IsOffline());
    // The default unsaved answer cancels, so close() returns false and the file stays open.
    EXPECT_FALSE(frame.close());
    EXPECT_TRUE(owned->IsOffline());
    // There are two "unsaved" entries, one for Connect and one for closing the window.
    EXPECT_THAT(asked, testing::ElementsAre("open", "model", "unsaved", "unsaved"));
    std::stringstream onDisk;
    onDisk << std::ifstream(file, std::ios::binary).rdbuf();
    EXPECT_EQ(onDisk.str(), unchanged);

    // Save writes the file, then the window closes without asking again.
    unsavedAnswer = UnsavedEdits::Save;
    EXPECT_TRUE(frame.close());
    // The file now differs from the blank image, so the edit reached the disk.
    EXPECT_NE(ImageOf(file), image);
    EXPECT_FALSE(owned->IsOffline());
    // Only one more question is added, the "unsaved" that Save answered.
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
    // getline splits at '\n' only, so the CR of the CRLF line ending stays on the header.
    EXPECT_EQ(header, "/* ZEP-SIM-v0.0.0.0 Configuration File */\r");
    // Nothing is left unsaved: opening another file asks nothing.
    OpenOffline(file);
    // After "save as" there is no "unsaved" question before the second "open".
    EXPECT_THAT(asked, testing::ElementsAre("open", "model", "save as", "open", "model"));
}

TEST_F(OfflineEditingTest, AFileWithoutAUnitInItsFirstLineIsRefused) {
    const std::string file = Path("noheader.cfg");
    // The first line is a note rather than the header that names a unit, so the file is refused as
    // one for another device.
    std::ofstream(file, std::ios::binary) << "; a note\r\n:0100000011EE\r\n:00000001FF\r\n";
    CreateOfflineForm();
    OpenOffline(file);
    EXPECT_FALSE(form->IsOffline());
    EXPECT_THAT(asked, testing::ElementsAre("open", "error IDC_MSG_ENVFILE_ERROR"));
    EXPECT_EQ(errorDetail, LangFormat("IDS_MSG_ENVFILE_OTHERDEVICE", QString::fromStdString(file)));
}

// A model answer paired with whether the HDMI tab and the controller-test tab should then be
// visible.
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
    // This is the fixture's answer to the "model" question, which overrides the suggestion taken
    // from name1.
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

// The HDMI tab shows for every model except kModelWithoutHdmi, and the controller-test tab only
// for kModelTlk3300.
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
        // This lets the relayout from the language change happen before the widths are measured.
        QApplication::processEvents();
        // If the form's minimum width grew past 1120, the window would have to widen.
        EXPECT_LE(frame.Form().minimumSizeHint().width(), width) << language;
        EXPECT_EQ(frame.width(), width) << language;
    }
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
