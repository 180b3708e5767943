// Offline editing through the real main form: a configuration file opened without a console, a page
// control clicked, the file saved, then the simulated console connected and the edited file written
// to it through the import with its comparison. Nothing reaches the console while offline.

#include "support/ImageOffset.h"
#include "support/OfflineEditingFixture.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

constexpr uint32_t kPowerOnStateAddress = 0x001;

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
    EXPECT_TRUE(form->Pages().Startup()->IsReady());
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

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
