// The main form against a simulated console: what the installer sees while and after connecting,
// the goodbye, the device list and the console clock.

#include "support/MainFormFixture.h"

#include "utility/Language.h"
#include "utility/MainWindow.h"
#include "utility/pages/system/StartupPage.h"

#include <ostream>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

// Once connected, the pages and control 1031 are enabled, the port box is locked, the default
// model shows the HDMI tab but not the controller test tab, and the status line is empty.
TEST_F(MainFormTest, ConnectingShowsTheReadingProgressAndEnablesThePages) {
    StartConsole();
    CreateForm();
    ASSERT_TRUE(ConnectToConsole());
    EXPECT_TRUE(form->Pages().isEnabled());
    EXPECT_TRUE(form->control(1031)->isEnabled());
    EXPECT_TRUE(form->Pages().Startup()->IsReady());
    EXPECT_TRUE(form->Pages().IsTabShown(PageContainer::kTabHdmi)); // model 1 has an HDMI switch
    EXPECT_FALSE(form->Pages().IsTabShown(PageContainer::kTabControllerTest));
    EXPECT_FALSE(Ports().isEnabled());
    EXPECT_TRUE(form->StatusText().isEmpty());

    // "<reading text> [n%]" in blue, for every 64th of the read-all.
    const QString reading = LangText("IDS_MSG_TCPCONNECTION");
    // From "<text> [50%]", mid skips the reading text, space and bracket, and chopped(2) drops
    // "%]", leaving 50.
    std::vector<int> percents;
    for (const Status& status : statuses) {
        if (!status.text.startsWith(reading + " [")) continue;
        EXPECT_EQ(status.colour, MainForm::kProgressColour);
        percents.push_back(status.text.mid(reading.size() + 2).chopped(2).toInt());
    }
    // One status per block, rounded to the nearest percent: block 1 gives (100+32)/64 = 2, and
    // block 32 gives 3232/64 = 50. The last is checked apart as 100, since 6432/64 is also 100.
    ASSERT_EQ(percents.size(), 64u);
    for (size_t i = 0; i + 1 < percents.size(); ++i) EXPECT_EQ(percents[i], static_cast<int>(((i + 1) * 100 + 32) / 64));
    EXPECT_EQ(percents.back(), 100);
}

// The model byte the simulated console reports, and whether the HDMI and controller test tabs
// should then be shown.
struct ModelCase {
    uint8_t modelByte;
    bool hdmiShown;
    bool tlkShown;
};
// Gives each parameter a readable name in test output instead of raw bytes.
void PrintTo(const ModelCase& c, std::ostream* os) { *os << "model byte " << int(c.modelByte); }

class ModelTabsTest : public MainFormTest, public testing::WithParamInterface<ModelCase> {};

TEST_P(ModelTabsTest, TabsFollowTheModelCode) {
    config.identity.modelByte = GetParam().modelByte;
    StartConsole();
    CreateForm();
    ASSERT_TRUE(ConnectToConsole());
    EXPECT_EQ(form->Pages().IsTabShown(PageContainer::kTabHdmi), GetParam().hdmiShown);
    EXPECT_EQ(form->Pages().IsTabShown(PageContainer::kTabControllerTest), GetParam().tlkShown);
    // The tab keeps its label whether it is shown or not.
    EXPECT_EQ(form->Pages().tabText(PageContainer::kTabControllerTest), "TLK-3300");
}

INSTANTIATE_TEST_SUITE_P(Models, ModelTabsTest,
                         testing::Values(ModelCase{0x07, false, false}, // code 7: no HDMI switch
                                         ModelCase{0x84, true, true})); // code 36: TLK-3300

TEST_F(MainFormTest, OldFirmwareShowsOnlyTheUpdateTabAndADisconnectBringsTheOthersBack) {
    config.identity.firmware = {1, 9, 0, 0};
    StartConsole();
    CreateForm();
    TypeAndConnect(QString::fromStdString(Address()));
    PageContainer& pages = form->Pages();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages.isEnabled(); }, 10000));
    for (int tab = 0; tab < PageContainer::kPageCount; ++tab)
        EXPECT_EQ(pages.IsTabShown(tab), tab == PageContainer::kTabUpdate) << "tab " << tab;
    EXPECT_EQ(pages.currentIndex(), PageContainer::kTabUpdate);
    EXPECT_TRUE(Received("FA 11 0A").empty()); // no read-all

    // The disconnect click at once disables the pages and returns to the startup tab, which is
    // shown again.
    QTest::mouseClick(&ConnectButton(), Qt::LeftButton);
    EXPECT_FALSE(pages.isEnabled());
    EXPECT_TRUE(pages.IsTabShown(PageContainer::kTabStartup));
    EXPECT_EQ(pages.currentIndex(), PageContainer::kTabStartup);
}

// Each check right after the click runs without waiting, so the window state is already final
// while the goodbye is still pending. Only then is the link waited on, with one goodbye received
// and the socket gone.
TEST_F(MainFormTest, DisconnectSaysGoodbyeWithoutHoldingTheWindowAndKeepsTheAddressInTheList) {
    StartConsole();
    CreateForm();
    ASSERT_TRUE(ConnectToConsole());
    QTest::mouseClick(&ConnectButton(), Qt::LeftButton);
    // The click returns at once: the goodbye is on its way, the window already shows the result.
    EXPECT_TRUE(form->SayingGoodbye());
    EXPECT_FALSE(function.IsDeviceReady());
    EXPECT_EQ(form->StatusText(), LangText("IDS_MSG_DISCONNECT"));
    EXPECT_TRUE(Ports().isEnabled());
    EXPECT_EQ(Ports().currentText(), QString::fromStdString(Address()));
    EXPECT_FALSE(form->Pages().Startup()->control(1811)->isEnabled());
    // The console answers the goodbye, and the link closes then.
    EXPECT_TRUE(QTest::qWaitFor([this] { return function.ActiveLink() == nullptr; }, 3000));
    EXPECT_EQ(Received("FA 11 50 00").size(), 1u);
    EXPECT_FALSE(form->SayingGoodbye());
    EXPECT_EQ(udp.SocketState(), UdpSocket::kNoSocket);
}

TEST_F(MainFormTest, ClosingTheWindowWhileConnectedSaysGoodbyeFirstThenCloses) {
    StartConsole();
    // Created with new because the frame takes ownership of it.
    auto* owned = new MainForm(app, function, serial, udp);
    MainWindow frame(app, owned); // owns the form
    frame.show();
    auto* ports = qobject_cast<QComboBox*>(owned->control(1135));
    ports->setEditText(QString::fromStdString(Address()));
    QTest::mouseClick(owned->control(1136), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return owned->Pages().isEnabled() && function.IsDeviceReady(); }, 20000));

    // The first close is refused while the goodbye is pending; the window then hides itself once
    // the console has answered.
    EXPECT_FALSE(frame.close()) << "the window stays while the goodbye is on its way";
    EXPECT_TRUE(frame.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame.isVisible(); }, 3000)) << "and closes once it is done";
    EXPECT_EQ(Received("FA 11 50 00").size(), 1u);
    EXPECT_EQ(function.ActiveLink(), nullptr);
}

TEST_F(MainFormTest, ConnectingAgainWhileTheGoodbyeRunsEndsItAndConnects) {
    // hello, identify, 64 blocks, clock, device record, identify: the goodbye gets no answer.
    config.faults.silentAfter = 69;
    StartConsole();
    CreateForm();
    ASSERT_TRUE(ConnectToConsole());
    QTest::mouseClick(&ConnectButton(), Qt::LeftButton);
    ASSERT_TRUE(form->SayingGoodbye());
    // A second click while saying goodbye drops the goodbye and starts a fresh search on the UDP
    // link.
    QTest::mouseClick(&ConnectButton(), Qt::LeftButton);
    EXPECT_FALSE(form->SayingGoodbye());
    EXPECT_EQ(function.UdpLink(), &udp) << "a new attempt";
    EXPECT_EQ(form->StatusText(), LangText("IDS_MSG_TCPSEARCH"));
    EXPECT_FALSE(Ports().isEnabled());
}

TEST_F(MainFormTest, AConsoleThatStopsAnsweringMidReadIsReportedAndDisconnected) {
    // 32 answers, so the read stops at block 31. The 50 ms reply timeout makes the no-answer
    // report come quickly.
    config.faults.silentAfter = 2 + 30; // hello, identify and 30 blocks
    StartConsole();
    udp.OverrideReplyTimeout(std::chrono::milliseconds(50));
    CreateForm();
    TypeAndConnect(QString::fromStdString(Address()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->StatusText() == LangText("IDS_MSG_NOANSWER"); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([this] { return function.ActiveLink() == nullptr; }, 3000));
    EXPECT_TRUE(Ports().isEnabled());
    EXPECT_FALSE(form->Pages().isEnabled());
    // Waits past the short status time to show that this message is not cleared by a timer.
    QTest::qWait(MainForm::kStatusShortMs + 200);
    EXPECT_EQ(form->StatusText(), LangText("IDS_MSG_NOANSWER")) << "it stays until the user acts";
}

TEST_F(MainFormTest, NoConsoleAtTheAddressSaysSoUntilTheUserActsAndClosesTheAttempt) {
    StartConsole();
    const std::string address = Address();
    // The address is taken before the server stops, so the attempt targets a port where nothing
    // answers.
    server->Stop(); // nothing answers there now
    CreateForm();
    TypeAndConnect(QString::fromStdString(address));
    EXPECT_EQ(form->StatusText(), LangText("IDS_MSG_TCPSEARCH"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->StatusText() == LangText("IDS_MSG_TCPNOTFOUND"); }, 5000));
    EXPECT_EQ(function.ActiveLink(), nullptr);
    EXPECT_TRUE(Ports().isEnabled());
    // It stays until the user acts: the next attempt replaces it.
    QTest::qWait(2500);
    EXPECT_EQ(form->StatusText(), LangText("IDS_MSG_TCPNOTFOUND"));
    TypeAndConnect(QString::fromStdString(address));
    EXPECT_EQ(form->StatusText(), LangText("IDS_MSG_TCPSEARCH"));
}

TEST_F(MainFormTest, ADeviceListEntryConnectsToTheAddressAfterItsBracket) {
    StartConsole();
    // The header line is skipped. The extra "spare" field is ignored, and "bad,line", lacking an
    // address field, yields no entry.
    testing_support::WriteFile(folder.File("VELMOR-LIST.csv"),
                               "site,room,address\r\nWest wing,Room 101," + Address() + ",spare\r\nbad,line\r\n");
    CreateForm();
    const QString entry = QString::fromStdString("[West wing::Room 101] " + Address());
    const int index = Ports().findText(entry);
    ASSERT_GE(index, 0);
    EXPECT_EQ(Ports().findText("[bad::line] "), -1);
    Ports().setCurrentIndex(index);
    // The entry text includes the bracket, yet connecting succeeds, so only the address after it
    // is used.
    QTest::mouseClick(&ConnectButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return function.IsDeviceReady(); }, 20000));
    EXPECT_EQ(Ports().currentText(), entry);
}

TEST_F(MainFormTest, TypingAKnownAddressSelectsItsEntry) {
    StartConsole();
    testing_support::WriteFile(folder.File("VELMOR-LIST.csv"), "heading\r\nA,B," + Address() + "\r\n");
    CreateForm();
    const int countBefore = Ports().count();
    // Typing the bare address adds no entry and selects the listed "[A::B]" entry instead.
    TypeAndConnect(QString::fromStdString(Address()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return function.IsDeviceReady(); }, 20000));
    EXPECT_EQ(Ports().count(), countBefore);
    EXPECT_EQ(Ports().currentText(), QString::fromStdString("[A::B] " + Address()));
}

// ---- The console clock, ticking once a second on the form.

TEST_F(MainFormTest, TheClockTickRollsIntoTheNewYear) {
    StartConsole();
    CreateForm();
    ASSERT_TRUE(ConnectToConsole());
    // 2026-12-31 23:59:59 ticks to 2027-01-01 00:00:00, and the third field moves from 4 to 5.
    function.SetDeviceClock({2026, 12, 4, 31, 23, 59, 59, 0});
    form->OnClockTick();
    EXPECT_EQ(function.GetDeviceClock(), (DeviceClock{2027, 1, 5, 1, 0, 0, 0, 0}));
}

TEST_F(MainFormTest, AClockWithHour25IsSetFromThePcInstead) {
    StartConsole();
    CreateForm();
    ASSERT_TRUE(ConnectToConsole());
    const DeviceClock broken{2026, 3, 0, 1, 25, 0, 0, 0};
    function.SetDeviceClock(broken);
    // Counted from `before`, since the connect may already have sent such requests; exactly one
    // more is expected after the tick.
    const size_t before = Received("FA 11 4D").size();
    form->OnClockTick();
    EXPECT_EQ(function.GetDeviceClock(), broken); // nothing shown or changed on this tick
    EXPECT_TRUE(QTest::qWaitFor([&] { return Received("FA 11 4D").size() == before + 1; }, 3000));
}

TEST_F(MainFormTest, ChangingTheLanguageRelabelsWithoutChangingWhatIsShown) {
    StartConsole();
    CreateForm();
    ASSERT_TRUE(ConnectToConsole());
    // Records each tab's visibility before the switch, so relabelling is checked not to hide or
    // show any tab.
    QComboBox& languages = *qobject_cast<QComboBox*>(form->control(10068));
    ASSERT_GE(languages.findText("English"), 0);
    std::vector<bool> shown;
    for (int tab = 0; tab < PageContainer::kPageCount; ++tab) shown.push_back(form->Pages().IsTabShown(tab));
    form->SelectLanguage("English");
    EXPECT_EQ(form->Pages().tabText(0), LangText("IDD_PAGESTARTUP"));
    EXPECT_EQ(qobject_cast<QPushButton*>(form->control(1033))->text(), LangText("IDC_BUTTON_FACTORYRESET"));
    for (int tab = 0; tab < PageContainer::kPageCount; ++tab)
        EXPECT_EQ(form->Pages().IsTabShown(tab), shown[tab]);
    // The chosen language is kept by the app for later runs.
    EXPECT_EQ(app.RememberedLanguage(), "English");
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
