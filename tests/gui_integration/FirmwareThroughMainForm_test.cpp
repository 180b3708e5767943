// A firmware update through the real main form against the simulated console: the package is
// chosen and uploaded from the update page, the settings are saved first, the console installs the
// image and the form disconnects; when the new firmware has reset the settings, reconnecting offers
// the backup and the import puts the settings back.

#include "support/MainFormFixture.h"

#include "support/FirmwarePackageFile.h"
#include "common/NotifyTarget.h"
#include "utility/ConfigFileActions.h"
#include "utility/PageContainer.h"
#include "utility/pages/system/StartupPage.h"
#include "utility/update/UpdatePage.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

using testing_support::SomeImage;
using testing_support::WriteZip;

class FirmwareThroughMainForm : public MainFormTest {
protected:
    bool Saw(const std::string& key) { return std::find(boxes.begin(), boxes.end(), key) != boxes.end(); }
    std::vector<uint8_t> Memory(uint32_t address, size_t n) { return console->Memory().Read(address, n); }

    // The form with its file actions; the import's network question is answered no.
    void CreateFormWithFileActions() {
        CreateForm();
        ConfigFileActions::Dialogs fileDialogs = ConfigFileActions::StandardDialogs();
        fileDialogs.question = [this](QWidget*, const char* key) {
            boxes.push_back(key);
            return false; // the network settings stay as the console has them
        };
        fileDialogs.error = [this](QWidget*, const char* key, const QString&) { boxes.push_back(key); };
        ConfigFileActions::AttachTo(*form, function, fileDialogs);
    }
    // The update page browses to a package of this version with an image of `size` bytes; its
    // messages are recorded and its questions answered yes.
    UpdatePage& UsePackage(const std::string& version, size_t size) {
        UpdatePage& page = *form->Pages().Update();
        package = folder.File("VELMOR.ZEP_v" + version + ".zip");
        WriteZip(package, {{"VELMOR.ZEP_v" + version + ".bin", SomeImage(size)}});
        page.dialogs.openPackage = [this](QWidget*, const QString&, const QString&) {
            return QString::fromStdString(package);
        };
        const auto record = [this](QWidget*, const char* key, const QString&) { boxes.push_back(key); };
        page.dialogs.information = record;
        page.dialogs.error = record;
        page.dialogs.question = [this](QWidget*, const char* key, const QString&) {
            boxes.push_back(key);
            return true;
        };
        return page;
    }

    std::vector<int> ShownTabs() {
        std::vector<int> tabs;
        for (int tab = 0; tab < PageContainer::kPageCount; ++tab)
            if (form->Pages().IsTabShown(tab)) tabs.push_back(tab);
        return tabs;
    }
    // Whether the page's controls may be used as far as the page itself decides (the tab control
    // is disabled without a console).
    bool PageEnabled(int tab) { return form->Pages().Page(tab)->isEnabledTo(&form->Pages()); }

    std::vector<std::string> boxes;
    std::string package;
};

TEST_F(FirmwareThroughMainForm, TheUpdatePageUploadsAPackageAndPutsTheSettingsBackAfterwards) {
    config.identity.firmware = {2, 3, 9, 0}; // the update to 2.4.0.0 resets the settings
    StartConsole();
    std::vector<uint8_t> memory = console->Memory().Snapshot();
    for (size_t a = 0x080; a < 0x09F; ++a) memory[a] = static_cast<uint8_t>(a * 7 + 1);
    for (size_t a = 0x300; a < 0x3E4; ++a) memory[a] = static_cast<uint8_t>(a * 3 + 5);
    console->Memory().Restore(memory);
    const std::vector<uint8_t> settings = console->Memory().Snapshot();

    CreateFormWithFileActions();
    UpdatePage& page = UsePackage("2.4.0.0", 5000);

    ASSERT_TRUE(ConnectToConsole());
    form->Pages().setCurrentIndex(PageContainer::kTabUpdate);
    QTest::mouseClick(page.control(UpdatePage::kBrowse), Qt::LeftButton);
    EXPECT_THAT(boxes, testing::ElementsAre("IDS_MSG_UPDATE_DATARESET"));
    ASSERT_TRUE(page.control(UpdatePage::kUpgrade)->isEnabled());
    QTest::mouseClick(page.control(UpdatePage::kUpgrade), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Saw("IDS_FWMSG_UPLOAD_COMPLETED"); }, 30000));

    uint8_t unit = 0;
    const std::string image = SomeImage(5000);
    EXPECT_EQ(console->InstalledFirmware(unit), std::vector<uint8_t>(image.begin(), image.end()));
    EXPECT_EQ(unit, 0x11);
    EXPECT_FALSE(function.IsDeviceReady()) << "the form disconnects once the console installs the image";
    const QString backup = page.BackupPath();
    ASSERT_TRUE(std::filesystem::exists(backup.toStdString()));
    EXPECT_THAT(backup.toStdString(), testing::StartsWith(folder.File("data/VELMOR/backups/ZEP-SIM ")));

    // The console comes back from the update with its factory settings.
    std::vector<uint8_t> factory(memory.size(), 0);
    factory[0] = 0x11;
    console->Memory().Restore(factory);
    boxes.clear();
    ASSERT_TRUE(ConnectToConsole());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Saw("IDS_FWMSG_RESTORE_ASK"); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Memory(0x300, 0xE4) == std::vector<uint8_t>(settings.begin() + 0x300,
                                                                                              settings.begin() + 0x3E4); },
                                20000));
    EXPECT_EQ(Memory(0x080, 0x1F), std::vector<uint8_t>(settings.begin() + 0x080, settings.begin() + 0x09F));
    EXPECT_THAT(boxes, testing::ElementsAre("IDS_FWMSG_RESTORE_ASK", "IDC_MSG_ENVFILE_ETH"));
}

TEST_F(FirmwareThroughMainForm, WhileFirmwareGoesOutOnlyTheUpdatePageTalksAndADroppedConnectionSaysSo) {
    config.identity.firmware = {2, 3, 9, 0};
    config.flash.ackDelay = std::chrono::milliseconds(20); // the upload takes a while
    StartConsole();
    CreateFormWithFileActions();
    UpdatePage& page = UsePackage("2.3.9.1", 256 * 60);

    ASSERT_TRUE(ConnectToConsole());
    QTest::mouseClick(page.control(UpdatePage::kBrowse), Qt::LeftButton);
    QTest::mouseClick(page.control(UpdatePage::kUpgrade), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.Upload().BlocksDone() >= 2; }, 10000));
    ASSERT_EQ(page.Upload().State(), UploadState::Sending);

    // Meanwhile nothing but the update page may talk to the console.
    for (int tab : ShownTabs()) EXPECT_EQ(PageEnabled(tab), tab == PageContainer::kTabUpdate) << tab;
    EXPECT_FALSE(form->Pages().Startup()->control(1811)->isEnabled());
    EXPECT_FALSE(form->control(1032)->isEnabled()) << "import";
    EXPECT_FALSE(form->control(1033)->isEnabled()) << "factory reset";
    EXPECT_TRUE(form->control(1136)->isEnabled()) << "the user may still disconnect";

    // The connection drops (the function layer gave a request up): the upload ends and says so.
    form->Target().Send(Messages().consoleTimeout, 0, 0);
    EXPECT_EQ(page.Upload().State(), UploadState::Stopped);
    EXPECT_FALSE(function.IsDeviceReady());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Saw("IDS_FWMSG_UPLOAD_DISCONNECTED"); }, 5000));
    for (int tab : ShownTabs()) EXPECT_TRUE(PageEnabled(tab)) << tab;

    // Like every failed upload, the settings saved before it are offered once the console is back.
    ASSERT_TRUE(QTest::qWaitFor([this] { return function.ActiveLink() == nullptr; }, 5000));
    ASSERT_TRUE(ConnectToConsole());
    EXPECT_TRUE(QTest::qWaitFor([this] { return Saw("IDS_FWMSG_RESTORE_ASK"); }, 10000));
    EXPECT_TRUE(form->control(1032)->isEnabled());
    EXPECT_TRUE(form->control(1033)->isEnabled());
    form->Shutdown();
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
