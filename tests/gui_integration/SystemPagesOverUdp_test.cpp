// The power and touch LCD pages in the real main form against a simulated console over UDP: what a
// click sends reaches the console's memory, and the console's clock drives the schedules.

#include "support/MainFormFixture.h"

#include "support/TempFolder.h"
#include "utility/PageContainer.h"
#include "utility/pages/system/PowerPage.h"
#include "utility/pages/system/TouchLcdPage.h"

#include <QAbstractButton>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

QAbstractButton& ButtonOf(SettingsPage& page, int id) { return *page.controlAs<QAbstractButton>(id); }

TEST_F(MainFormTest, ThePowerPagesClicksReachTheConsole) {
    StartConsole();
    CreateForm();
    std::vector<int> agentUpdates;
    form->Pages().Power()->updateAgentSettings = [&](int offTime) { agentUpdates.push_back(offTime); };
    ASSERT_TRUE(ConnectToConsole());
    PowerPage& page = *form->Pages().Power();
    ASSERT_TRUE(page.IsReady());
    const uint8_t before = console->Memory().Read(8, 1).front();

    ButtonOf(page, 2214).click(); // start mode #1 powers the projector on
    const uint8_t after = static_cast<uint8_t>(before | 0x02);
    EXPECT_TRUE(QTest::qWaitFor([&] { return console->Memory().Read(8, 1).front() == after; }, 5000));
    char frame[64];
    std::snprintf(frame, sizeof frame, "FA 11 0B 08 00 00 00 01 00 %02X", after);
    EXPECT_EQ(Received(frame).size(), 1u);
    // Over the network nothing reaches the agent until the user says this PC is the one to wake.
    QTest::qWait(50);
    EXPECT_TRUE(agentUpdates.empty());
}

TEST_F(MainFormTest, AClockWithImpossibleFieldsIsSetAndThenTheSchedulesCanBeChanged) {
    // The service buttons, as the program settings file beside the executable enables them.
    testing_support::WriteFile(folder.File("zep.ini"), "[DEBUG]\nRTC_INIT=1\n");
    config.clockFields = std::array<uint8_t, 7>{26, 3, 1, 1, 25, 0, 0}; // hour 25
    StartConsole();
    CreateForm();
    ASSERT_TRUE(ConnectToConsole());
    TouchLcdPage& page = *form->Pages().TouchLcd();
    EXPECT_FALSE(page.control(1859)->isHidden());

    // The clock tick finds hour 25 and sets the console's clock from this PC; the console's answer
    // brings the button and the schedules.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.control(1858)->isHidden(); }, 10000));
    EXPECT_FALSE(Received("FA 11 4D").empty());
    EXPECT_TRUE(page.control(1834)->isEnabled());

    // RTC initialise: the console's clock starts again at 2000-01-01 00:00:00.
    ButtonOf(page, 1860).click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ButtonOf(page, 1858).text().contains("2000/01/01"); }, 5000));

    ButtonOf(page, 1834).click(); // OFF #1 shuts the system down
    EXPECT_TRUE(QTest::qWaitFor([&] { return (console->Memory().Read(0x0A1, 1).front() & 0x08) != 0; }, 5000));
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
