// A firmware update through the real main form against the simulated console: the package is
// chosen and uploaded from the update page, the settings are saved first, the console installs the
// image and the form disconnects; when the new firmware has reset the settings, reconnecting offers
// the backup and the import puts the settings back.

#include "support/MainFormFixture.h"

#include "support/FirmwarePackageFile.h"
#include "utility/ConfigFileActions.h"
#include "utility/PageContainer.h"
#include "utility/update/UpdatePage.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace zep::test {
namespace {

using testing_support::SomeImage;
using testing_support::WriteZip;

class FirmwareThroughMainForm : public MainFormTest {
protected:
    bool Saw(const std::string& key) { return std::find(boxes.begin(), boxes.end(), key) != boxes.end(); }
    std::vector<uint8_t> Memory(uint32_t address, size_t n) { return console->Memory().Read(address, n); }

    std::vector<std::string> boxes;
};

TEST_F(FirmwareThroughMainForm, TheUpdatePageUploadsAPackageAndPutsTheSettingsBackAfterwards) {
    config.identity.firmware = {2, 3, 9, 0}; // the update to 2.4.0.0 resets the settings
    StartConsole();
    std::vector<uint8_t> memory = console->Memory().Snapshot();
    for (size_t a = 0x080; a < 0x09F; ++a) memory[a] = static_cast<uint8_t>(a * 7 + 1);
    for (size_t a = 0x300; a < 0x3E4; ++a) memory[a] = static_cast<uint8_t>(a * 3 + 5);
    console->Memory().Restore(memory);
    const std::vector<uint8_t> settings = console->Memory().Snapshot();

    CreateForm();
    ConfigFileActions::Dialogs fileDialogs = ConfigFileActions::StandardDialogs();
    fileDialogs.question = [this](QWidget*, const char* key) {
        boxes.push_back(key);
        return false; // the network settings stay as the console has them
    };
    fileDialogs.error = [this](QWidget*, const char* key, const QString&) { boxes.push_back(key); };
    ConfigFileActions::AttachTo(*form, function, fileDialogs);
    UpdatePage& page = *form->Pages().update;
    const std::string package = folder.File("VELMOR.ZEP_v2.4.0.0.zip");
    WriteZip(package, {{"VELMOR.ZEP_v2.4.0.0.bin", SomeImage(5000)}});
    page.dialogs.openPackage = [&](QWidget*, const QString&, const QString&) { return QString::fromStdString(package); };
    const auto record = [this](QWidget*, const char* key, const QString&) { boxes.push_back(key); };
    page.dialogs.information = record;
    page.dialogs.error = record;
    page.dialogs.question = [this](QWidget*, const char* key, const QString&) {
        boxes.push_back(key);
        return true;
    };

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

} // namespace
} // namespace zep::test
