// The controller test page against the simulated console, through the real main form and the UDP
// link: the page follows what the console reports after a click or after a change of its own.

#include "utility/pages/av/ControllerTestPage.h"

#include "support/MainFormFixture.h"
#include "support/PanelInput.h"
#include "utility/PageContainer.h"

#include <QAbstractButton>
#include <QSpinBox>

#include <vector>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

class Tlk3300OnSimulatedConsole : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        config.identity.modelByte = 0x84; // model code 36: the page's model
        StartConsole();
        CreateForm();
        form->show();
        ASSERT_TRUE(ConnectToConsole());
    }
    ControllerTestPage& Page() { return *form->Pages().ControllerTest(); }
    bool Shows(int id) {
        return QTest::qWaitFor([&] { return Page().controlAs<QAbstractButton>(id)->isChecked(); }, 10000);
    }
    // The console works itself, as from its own buttons, and tells the utility.
    void ConsoleDoes(uint8_t code, std::vector<uint8_t> payload) {
        for (const uint8_t status : console->Operate(code, payload)) ASSERT_TRUE(server->SendUnsolicited(status));
    }
};

TEST_F(Tlk3300OnSimulatedConsole, ThePageFollowsWhatTheConsoleReports) {
    ASSERT_TRUE(form->Pages().IsTabShown(PageContainer::kTabControllerTest));
    form->Pages().setCurrentIndex(PageContainer::kTabControllerTest);
    EXPECT_TRUE(Shows(23004)); // the simulated console starts with the system off

    // A click: the console switches on and reports it; the page enables what a running system offers.
    ClickOn(Page(), 23006);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Page().control(23009)->isEnabled(); }, 10000));
    EXPECT_TRUE(console->State().systemOn);
    EXPECT_TRUE(console->State().startMode2);

    // One click on all projectors shows on both projector rows once the console has reported it.
    ClickOn(Page(), 23041);
    EXPECT_TRUE(Shows(23052));
    EXPECT_TRUE(Shows(23063));
    ClickOn(Page(), 23077);
    EXPECT_TRUE(QTest::qWaitFor([&] { return console->State().motors[0] == sim::MotorMotion::Down; }, 10000));
    EXPECT_TRUE(Shows(23077));

    // Changes of the console's own: a mode, a route, a level.
    ConsoleDoes(0x56, {2, 0});
    EXPECT_TRUE(Shows(23011));
    ConsoleDoes(0x6A, {3, 2});
    EXPECT_TRUE(Shows(23035));
    ConsoleDoes(0x57, {4, 0, 0x80 | 33});
    EXPECT_TRUE(QTest::qWaitFor([&] { return Page().controlAs<QSpinBox>(23017)->value() == 33; }, 10000));
    EXPECT_TRUE(Shows(10103));
    ConsoleDoes(0x51, {1, 0});
    EXPECT_TRUE(Shows(23004));
    EXPECT_FALSE(Page().control(23009)->isEnabled());
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
