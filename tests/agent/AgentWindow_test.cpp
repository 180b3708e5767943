// The agent's window end to end against zep-console-sim on loopback, with the power-off replaced.
#include "agent/AgentTestSupport.h"
#include "agent/AgentTexts.h"
#include "agent/AgentWindow.h"
#include "common/qt/LocalEndpoint.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <ostream>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

using testing_support::TempFolder;
using testing_support::WriteFile;

// The one hardware address that the fake network reports for this PC; a test that sets `network`
// to nullptr surveys the real adapters instead.
constexpr HardwareAddress kPc{0x02, 0xFC, 0x00, 0x00, 0x00, 0x01};

// Each test first edits `ini`, the timings or `network`, then calls StartSimulator before
// StartAgent. That order puts the simulator's port into ini.targetPort before the settings file is
// written. Tests without a simulator set targetPort to 9 themselves.
class AgentWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureQtApplication();
        // Tests compare against AgentText and CountdownText in English, so every test starts in
        // English; the language test switches locale and puts English back.
        QLocale::setDefault(QLocale(QLocale::English));
    }

    // ini.wolHaid goes to the simulator as the PC it registers, so the address the console names
    // is whatever wolHaid holds at this call, not what it is set to later.
    void StartSimulator(QStringList extra = {}) {
        ASSERT_TRUE(simulator.Start(QStringList{"--agent-console", "00:11:22:33:44:55", "--agent-pc",
                                                QString::fromStdString(ini.wolHaid)} +
                                    extra));
        // The simulator's port is known only once it has started, so it must be copied before
        // StartAgent writes the file.
        ini.targetPort = simulator.Port();
    }

    // The window over the settings in `ini`; started (Reload) as the program starts it.
    void StartAgent() {
        // The file is written from `ini` only here, so later changes to `ini` reach the window
        // only if the file is rewritten and reloaded.
        WriteFile(folder.File("KAVRO-WOL.ini"), ini.Text());
        AgentWindowOptions options;
        options.settingsPath = folder.File("KAVRO-WOL.ini");
        options.linkTiming = {100ms, 5ms, 60ms};
        options.searchTimeout = searchTimeout;
        options.countdownTick = countdownTick;
        // The window keeps pointers to powerOff and the network, and `window` is declared last, so
        // it is destroyed before the objects it points to.
        options.powerOff = &powerOff;
        options.network = network;
        window = std::make_unique<AgentWindow>(options);
        ASSERT_TRUE(window->Reload());
    }

    // True once the window's status equals `icon`, false if Until gives up first.
    bool StatusBecomes(int icon) {
        return Until([&] { return window->Status() == icon; });
    }

    TempFolder folder;
    AgentIni ini;
    SimulatorProcess simulator;
    OneAdapterNetwork thisPc{kPc};
    // Kept as a pointer so a test can set it to nullptr before StartAgent and use the real adapter
    // survey.
    const NetworkSource* network = &thisPc;
    RecordingPowerOff powerOff;
    // At 10s the not-found timeout and the countdown do not advance in tests that leave these
    // values alone.
    std::chrono::milliseconds searchTimeout = 10s;
    std::chrono::milliseconds countdownTick = 10s;
    std::unique_ptr<AgentWindow> window;
};

TEST_F(AgentWindowTest, RegistrationShowsConnected) {
    StartSimulator();
    StartAgent();
    // Right after Reload the window is searching and has shown no balloon yet.
    EXPECT_EQ(window->Status(), TrayIcon::kIconSearching);
    EXPECT_EQ(window->Tray().Tooltip(), AgentText(kTextSearching));
    EXPECT_EQ(window->Tray().BalloonCount(), 0) << "searching shows no balloon";

    ASSERT_TRUE(StatusBecomes(TrayIcon::kIconConnected));
    EXPECT_TRUE(window->Socket()->IsRegistered());
    EXPECT_EQ(window->Tray().Tooltip(), AgentText(kTextConnected));
    EXPECT_EQ(window->Tray().LastBalloon(), AgentText(kTextConnected));
    EXPECT_TRUE(window->Tray().IsShown());
    // Once the simulator has seen at least two polls, the status must still be connected.
    ASSERT_TRUE(Until([&] { return simulator.Status()[1] >= 2; })) << "polling";
    EXPECT_EQ(window->Status(), TrayIcon::kIconConnected);
}

TEST_F(AgentWindowTest, APcAddressNotOnThisMachineShowsTheAdapterWarning) {
    ini.wolHaid = "02:00:5E:10:00:99";
    network = nullptr; // the real survey of this machine
    StartSimulator();
    StartAgent();
    ASSERT_TRUE(StatusBecomes(TrayIcon::kIconWarning));
    EXPECT_EQ(window->Tray().Tooltip(), AgentText(kTextAdapterMissing));
    EXPECT_FALSE(window->Socket()->IsRegistered()) << "keeps searching";
    // The console answers every search with the same registration: the balloon says it once.
    const int searches = simulator.Status()[0];
    // Three more searches means three more identical registrations, yet only one balloon.
    ASSERT_TRUE(Until([&] { return simulator.Status()[0] >= searches + 3; }));
    EXPECT_EQ(window->Tray().BalloonCount(), 1);
}

TEST_F(AgentWindowTest, ARegistrationForAnotherPcIsIgnored) {
    StartSimulator();
    // The simulator was started before this change, so it still names its earlier address while
    // the agent waits for 02:FC:00:00:00:02.
    ini.wolHaid = "02:FC:00:00:00:02"; // the console names 02:FC:00:00:00:01
    searchTimeout = 300ms;
    StartAgent();
    ASSERT_TRUE(StatusBecomes(TrayIcon::kIconWarning));
    // A registration for another PC is dropped rather than reported as a missing adapter, so the
    // 300ms search timeout ends in not found.
    EXPECT_EQ(window->Tray().Tooltip(), AgentText(kTextNotFound)) << "nothing accepted: not found";
}

TEST_F(AgentWindowTest, NobodyAnsweringTurnsSearchingIntoNotFound) {
    searchTimeout = 200ms;
    ini.targetPort = 9; // discard: nothing answers on loopback
    StartAgent();
    ASSERT_TRUE(StatusBecomes(TrayIcon::kIconWarning));
    EXPECT_EQ(window->Tray().Tooltip(), AgentText(kTextNotFound));
    EXPECT_EQ(window->Tray().LastBalloon(), AgentText(kTextNotFound));
}

TEST_F(AgentWindowTest, OffTimeThreeCountsThreeTwoOneAndSwitchesOffOnceOnTheFourthTick) {
    ini.offTime = 3;
    countdownTick = 50ms;
    StartSimulator({"--agent-shutdown-after", "1"});
    StartAgent();
    QStringList shown;
    int powerOffsAtFourthLine = -1;
    QObject::connect(&window->Popup(), &CountdownPopup::lineChanged, [&](int index, const QString& text) {
        if (index != 1) return;
        shown << text;
        // Recording the call count when the fourth line arrives shows the power-off was called
        // before the line saying it was accepted was set.
        if (shown.size() == 4) powerOffsAtFourthLine = powerOff.calls;
    });
    ASSERT_TRUE(Until([&] { return shown.size() >= 4; }));
    EXPECT_EQ(shown.mid(0, 4),
              (QStringList{CountdownText(3), CountdownText(2), CountdownText(1), AgentText(kTextPowerOffAccepted)}));
    EXPECT_EQ(powerOffsAtFourthLine, 1) << "the power-off is attempted on the fourth tick, not before";
    EXPECT_TRUE(window->Popup().isVisible());
    EXPECT_EQ(window->Status(), TrayIcon::kIconShutDown);
    EXPECT_EQ(window->Popup().Line(0), AgentText(kTextPopupRequested));
    EXPECT_EQ(window->Popup().Line(2), AgentText(kTextPopupClickToCancel));
    ASSERT_TRUE(Until([&] { return simulator.Status()[2] == 1; })) << "one countdown frame";
    // The simulator counts one countdown frame, and that frame carried the 3 seconds.
    EXPECT_EQ(simulator.Status()[3], 3);
    // Six more ticks pass with no second power-off and no new line.
    Pump(300ms);
    EXPECT_EQ(powerOff.calls, 1) << "asked once, not again every tick";
    EXPECT_EQ(shown.size(), 4);
}

// A power-off refused for a moment (an inhibitor) is asked for again every second while the popup
// is up; the popup says why, and once it is accepted it is never asked for again.
TEST_F(AgentWindowTest, ARefusedPowerOffIsAskedAgainEverySecondUntilItGoes) {
    ini.offTime = 1;
    countdownTick = 50ms;
    powerOff.refusal = "Operation inhibited by \"backup\"";
    // The fake refuses the first two calls, so the lines are 1, refused, refused, accepted, with 3
    // calls in all.
    powerOff.refusals = 2;
    StartSimulator({"--agent-shutdown-after", "1"});
    StartAgent();
    QStringList shown;
    bool hiddenMeanwhile = false;
    QObject::connect(&window->Popup(), &CountdownPopup::lineChanged, [&](int index, const QString& text) {
        if (index != 1) return;
        shown << text;
        // Set if the popup is ever hidden while its line changes.
        if (!window->Popup().isVisible()) hiddenMeanwhile = true;
    });
    ASSERT_TRUE(Until([&] { return shown.contains(AgentText(kTextPowerOffAccepted)); }));
    const QString refused = AgentText(kTextPowerOffRefused).arg(powerOff.refusal);
    EXPECT_TRUE(refused.contains("backup")) << "the line gives the reason";
    EXPECT_EQ(shown, (QStringList{CountdownText(1), refused, refused, AgentText(kTextPowerOffAccepted)}));
    EXPECT_EQ(powerOff.calls, 3);
    EXPECT_FALSE(hiddenMeanwhile);
    EXPECT_TRUE(window->Popup().isVisible());
    EXPECT_EQ(window->Status(), TrayIcon::kIconShutDown);
    EXPECT_EQ(window->Tray().Tooltip(), refused) << "the reason in full where the popup line may be too short";
    EXPECT_EQ(window->Tray().LastBalloon(), AgentText(kTextShutDownRequested)) << "no balloon every second";
    Pump(300ms);
    EXPECT_EQ(powerOff.calls, 3) << "an accepted power-off is asked for once";
    EXPECT_EQ(shown.size(), 4);
}

// What ends the attempts of a power-off that stays refused: the console's cancel or a click.
enum class RetryEnd { kConsoleCancel, kClick };
// Gives the parameter a readable name in gtest's output.
void PrintTo(RetryEnd end, std::ostream* os) { *os << (end == RetryEnd::kConsoleCancel ? "console cancel" : "click"); }
class RefusedPowerOffEndTest : public AgentWindowTest, public testing::WithParamInterface<RetryEnd> {};

TEST_P(RefusedPowerOffEndTest, StopsTheAttemptsAtOnce) {
    ini.offTime = 1;
    countdownTick = 50ms;
    // The test expects this refusal on every call, so the attempts end only through the
    // parameter's way.
    powerOff.refusal = "Access denied";
    StartSimulator({"--agent-shutdown-after", "1"});
    StartAgent();
    ASSERT_TRUE(Until([&] { return powerOff.calls >= 3; })) << "asked again and again";
    EXPECT_TRUE(window->Popup().isVisible());
    EXPECT_EQ(window->Popup().Line(1), AgentText(kTextPowerOffRefused).arg("Access denied"));

    if (GetParam() == RetryEnd::kConsoleCancel) {
        simulator.Command("agent cancel");
        ASSERT_TRUE(Until([&] { return !window->Popup().isVisible(); }));
        EXPECT_FALSE(window->ShutDownRequested());
        EXPECT_EQ(window->Tray().Tooltip(), AgentText(kTextConnected));
    } else {
        // A left click inside the popup cancels it at once, without a round trip to the console.
        QTest::mouseClick(&window->Popup(), Qt::LeftButton, {}, QPoint(180, 60));
        EXPECT_FALSE(window->Popup().isVisible());
        EXPECT_EQ(window->Tray().LastBalloon(), AgentText(kTextCancelledByUser));
    }
    EXPECT_EQ(window->Status(), TrayIcon::kIconConnected);
    // The call count is frozen after the end, and 300ms later it must not have moved.
    const int calls = powerOff.calls;
    Pump(300ms);
    EXPECT_EQ(powerOff.calls, calls);
}

INSTANTIATE_TEST_SUITE_P(Ends, RefusedPowerOffEndTest, testing::Values(RetryEnd::kConsoleCancel, RetryEnd::kClick));

// OFF_TIME is kept within what the countdown frame's one byte carries, and the user always gets at
// least a second to cancel.
class OffTimeClampTest : public AgentWindowTest, public testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(OffTimeClampTest, ThePopupCountsWhatTheConsoleIsTold) {
    // Each pair is (configured, expected): 0 becomes 1, and 300 becomes 255.
    const auto [configured, used] = GetParam();
    ini.offTime = configured;
    StartSimulator({"--agent-shutdown-after", "1"});
    StartAgent();
    EXPECT_EQ(window->Settings().offTime, used);
    ASSERT_TRUE(Until([&] { return window->Popup().isVisible(); }));
    EXPECT_EQ(window->Popup().Line(1), CountdownText(used));
    ASSERT_TRUE(Until([&] { return simulator.Status()[2] == 1; }));
    EXPECT_EQ(simulator.Status()[3], used);
    // The countdown tick is still 10s, so the popup and frame show the clamped value before any
    // power-off.
    EXPECT_EQ(powerOff.calls, 0);
}

INSTANTIATE_TEST_SUITE_P(Bounds, OffTimeClampTest, testing::Values(std::pair{0, 1}, std::pair{300, 255}));

TEST_F(AgentWindowTest, ACancelFromTheConsoleHidesThePopupWithoutABalloon) {
    StartSimulator({"--agent-shutdown-after", "1"});
    StartAgent();
    ASSERT_TRUE(Until([&] { return window->Popup().isVisible(); }));
    EXPECT_EQ(window->Tray().LastBalloon(), AgentText(kTextShutDownRequested));
    const int balloons = window->Tray().BalloonCount();
    // The simulator keeps requesting the shutdown meanwhile, and the frame count stays 1.
    Pump(300ms);
    EXPECT_EQ(simulator.Status()[2], 1) << "a repeated request does not start a second countdown";

    simulator.Command("agent cancel");
    ASSERT_TRUE(Until([&] { return !window->Popup().isVisible(); }));
    EXPECT_FALSE(window->ShutDownRequested());
    EXPECT_EQ(window->Status(), TrayIcon::kIconConnected);
    EXPECT_EQ(window->Tray().Tooltip(), AgentText(kTextConnected));
    EXPECT_EQ(window->Tray().BalloonCount(), balloons);
    // A cancel from the console adds no balloon and clears the countdown line.
    EXPECT_TRUE(window->Popup().Line(1).isEmpty());
    EXPECT_EQ(powerOff.calls, 0);
}

TEST_F(AgentWindowTest, AClickCancelsAndTheConsoleMustCancelBeforeAskingAgain) {
    StartSimulator({"--agent-shutdown-after", "1"});
    StartAgent();
    ASSERT_TRUE(Until([&] { return window->Popup().isVisible(); }));
    QTest::mouseClick(&window->Popup(), Qt::LeftButton, {}, QPoint(180, 60));
    EXPECT_FALSE(window->Popup().isVisible());
    EXPECT_EQ(window->Tray().LastBalloon(), AgentText(kTextCancelledByUser));
    EXPECT_EQ(window->Status(), TrayIcon::kIconConnected);
    // The click hides the popup, but the console's request stays recorded, so repeated shutdown
    // answers do not reopen it.
    EXPECT_TRUE(window->ShutDownRequested());

    // The console still answers "shut down": refused until it has cancelled.
    const int polls = simulator.Status()[1];
    ASSERT_TRUE(Until([&] { return simulator.Status()[1] >= polls + 3; }));
    EXPECT_FALSE(window->Popup().isVisible());
    EXPECT_EQ(simulator.Status()[2], 1);

    simulator.Command("agent cancel");
    // Waiting for the flag to clear keeps the next shutdown command from arriving while the old
    // request is still recorded.
    ASSERT_TRUE(Until([&] { return !window->ShutDownRequested(); }));
    simulator.Command("agent shutdown");
    ASSERT_TRUE(Until([&] { return window->Popup().isVisible(); }));
    // The popup shows as the countdown frame leaves; the console counts it when it arrives.
    EXPECT_TRUE(Until([&] { return simulator.Status()[2] == 2; }));
    EXPECT_EQ(powerOff.calls, 0);
}

TEST_F(AgentWindowTest, AConsoleThatFallsSilentIsReportedAsConnectionLost) {
    StartSimulator();
    StartAgent();
    ASSERT_TRUE(StatusBecomes(TrayIcon::kIconConnected));
    simulator.Command("agent silent");
    ASSERT_TRUE(StatusBecomes(TrayIcon::kIconWarning));
    EXPECT_EQ(window->Tray().Tooltip(), AgentText(kTextConnectionLost));
    // A silent console drops the registration, and the window then searches again.
    EXPECT_FALSE(window->Socket()->IsRegistered());
    const int searches = simulator.Status()[0];
    ASSERT_TRUE(Until([&] { return simulator.Status()[0] > searches; })) << "searching again";
}

TEST_F(AgentWindowTest, ReloadWithIncompleteSettingsHidesTheIconAndAsksToClose) {
    StartAgent();
    QSignalSpy closing(window.get(), &AgentWindow::closeRequested);
    // A WOL port of 0 makes the settings incomplete, so the reload emits closeRequested once,
    // hides the icon and drops the socket.
    ini.wolPort = 0;
    WriteFile(folder.File("KAVRO-WOL.ini"), ini.Text());
    window->OnReloadRequest();
    EXPECT_EQ(closing.count(), 1);
    EXPECT_EQ(window->Status(), TrayIcon::kIconHidden);
    EXPECT_FALSE(window->Tray().IsShown());
    EXPECT_EQ(window->Socket(), nullptr);
}

TEST_F(AgentWindowTest, OpenAsksTheRunningUtilityToShowItself) {
    LocalEndpoint utility;
    // The endpoint name comes from the temporary folder, so each test gets its own.
    const QString name = QString::fromStdString("zep-utility-" + std::filesystem::path(folder.path()).filename().string());
    ASSERT_TRUE(utility.Claim(name));
    QByteArrayList requests;
    QObject::connect(&utility, &LocalEndpoint::requestReceived,
                     [&](const QByteArray& line) { requests << line; });
    ini.runHwnd = name.toStdString();
    // If this program were started it would create "started", which the last check rules out.
    ini.runProg = "touch " + folder.File("started");
    ini.targetPort = 9;
    StartAgent();
    // Emitting the tray's signal directly stands for a click on the icon.
    emit window->Tray().openRequested();
    ASSERT_TRUE(Until([&] { return !requests.isEmpty(); }));
    EXPECT_EQ(requests, QByteArrayList{"SHOW"});
    Pump(100ms);
    EXPECT_FALSE(std::filesystem::exists(folder.File("started"))) << "a running utility is not started again";
}

TEST_F(AgentWindowTest, OpenStartsTheUtilityFromAFolderWithSpaces) {
    // As the utility writes it: its path in quotes, which the settings file gives back without them.
    std::filesystem::create_directories(folder.File("my programs"));
    const std::string program = folder.File("my programs/zep");
    WriteFile(program, "#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n");
    // owner_all makes the script executable, and it creates "started" beside itself.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    ini.runHwnd = "no-such-utility-endpoint";
    ini.runProg = "\"" + program + "\"";
    ini.targetPort = 9;
    StartAgent();
    // The settings give the path back without the quotes that were written around it.
    EXPECT_EQ(window->Settings().runProg, program);
    emit window->Tray().openRequested();
    ASSERT_TRUE(Until([&] { return std::filesystem::exists(folder.File("my programs/started")); }));
}

TEST_F(AgentWindowTest, OpenStartsTheUtilityAsAProgramWithArgumentsNeverThroughAShell) {
    // Without a shell, ';' and the space inside quotes are part of the file name.
    const std::string target = folder.File("a b;touch injected");
    ini.runHwnd = "no-such-utility-endpoint";
    // Only a file named exactly "a b;touch injected" proves the quoted argument reached touch
    // whole.
    ini.runProg = "touch \"" + target + "\"";
    ini.targetPort = 9;
    StartAgent();
    emit window->Tray().balloonClicked();
    Pump(200ms);
    // A balloon click while the status is searching starts nothing.
    EXPECT_FALSE(std::filesystem::exists(target)) << "a balloon click opens only while the status is a warning";

    // Switching the status to a warning makes the next balloon click open the utility.
    window->SetStatus(kTextNotFound, TrayIcon::kIconWarning, kTextNotFound);
    emit window->Tray().balloonClicked();
    ASSERT_TRUE(Until([&] { return std::filesystem::exists(target); }));
}

TEST_F(AgentWindowTest, TextsFollowTheUserInterfaceLanguage) {
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
    EXPECT_EQ(AgentText(kTextCancelledByUser), QString::fromUtf8("사용자에의해 컴퓨터 종료가 취소되었습니다."));
    EXPECT_TRUE(CountdownText(5).contains("5"));
    QLocale::setDefault(QLocale(QLocale::English));
    EXPECT_EQ(AgentText(kTextPopupRequested), "The controller has requested to shut down the computer.");
    EXPECT_EQ(CountdownText(5), "It is shutting down in 5 second(s).");
    // An id that has no text gives an empty string.
    EXPECT_TRUE(AgentText(313).isEmpty());
    // What the popup's line says once the countdown has run out, in each language.
    EXPECT_EQ(AgentText(kTextPowerOffAccepted), "The computer is switching off now.");
    EXPECT_EQ(AgentText(kTextPowerOffRefused).arg("Access denied"),
              "Switching off was refused, trying again: Access denied");
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
    EXPECT_EQ(AgentText(kTextPowerOffAccepted), QString::fromUtf8("지금 컴퓨터를 종료합니다."));
    EXPECT_EQ(AgentText(kTextPowerOffRefused).arg("Access denied"),
              QString::fromUtf8("컴퓨터 종료가 거부되어 다시 시도합니다: Access denied"));
    QLocale::setDefault(QLocale(QLocale::English));
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
