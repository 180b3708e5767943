// The main window: its fixed size and the snap to the work area, serial ports coming and going
// (from a port source the test controls), coming to the front, and the download's log lines.

#include "support/MainWindowFixture.h"

#include "common/CommandLineOption.h"
#include "common/DebugLog.h"
#include "simulator/PtyConsoleServer.h"
#include "transport/PortList.h"
#include "utility/Language.h"
#include "utility/MainWindow.h"
#include "utility/update/UpdateInfoDownload.h"

#include <QScreen>

#include <cctype>
#include <fstream>
#include <ostream>
#include <unistd.h>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

struct SnapCase {
    const char* what;
    QRect window;
    QPoint expected;
};

void PrintTo(const SnapCase& c, std::ostream* os) {
    *os << c.what;
}

class SnapTest : public testing::TestWithParam<SnapCase> {};

// A work area of 1000 x 700 from (0, 40) (a panel on top), a window of 300 x 200.
TEST_P(SnapTest, SnapsOnlyFromWithinFifteenPixelsInside) {
    const QRect workArea(0, 40, 1000, 700);
    EXPECT_EQ(SnapToWorkArea(GetParam().window, workArea, 15, 15), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SnapTest,
    testing::Values(SnapCase{"10 inside the left edge", QRect(10, 300, 300, 200), QPoint(0, 300)},
                    SnapCase{"10 beyond the left edge", QRect(-10, 300, 300, 200), QPoint(-10, 300)},
                    SnapCase{"15 inside the left edge", QRect(15, 300, 300, 200), QPoint(15, 300)},
                    SnapCase{"on the left edge", QRect(0, 300, 300, 200), QPoint(0, 300)},
                    SnapCase{"near the top edge", QRect(400, 50, 300, 200), QPoint(400, 40)},
                    SnapCase{"near the right edge", QRect(690, 300, 300, 200), QPoint(700, 300)},
                    SnapCase{"beyond the right edge", QRect(710, 300, 300, 200), QPoint(710, 300)},
                    SnapCase{"near the bottom edge", QRect(400, 535, 300, 200), QPoint(400, 540)},
                    SnapCase{"near a corner", QRect(5, 45, 300, 200), QPoint(0, 40)},
                    SnapCase{"far inside", QRect(300, 300, 300, 200), QPoint(300, 300)}));

TEST_F(MainWindowTest, TheWindowHasTheFormsSizeAndOnlyAMinimiseBox) {
    CreateFrame();
    frame->show();
    EXPECT_EQ(frame->windowTitle(), "VELMOR.ZEP UTILITY");
    EXPECT_TRUE(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(frame->minimumSize(), frame->maximumSize()) << "no sizing border";
    EXPECT_GE(frame->width(), form->minimumWidth());
}

TEST_F(MainWindowTest, AWindowDraggedNearTheWorkAreasEdgeSnapsToIt) {
    CreateFrame();
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    const QRect workArea = frame->screen()->availableGeometry();
    frame->move(workArea.left() + 10, workArea.top() + 100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->pos().x() == workArea.left(); }, 5000))
        << frame->pos().x();
    EXPECT_EQ(frame->pos().y(), workArea.top() + 100);
}

// The system's own device events reach the frame through its socket notifier. The event is made by
// asking the kernel to announce a "change" of a serial line, which needs the right to write its
// uevent file; elsewhere the test is skipped.
TEST_F(MainWindowTest, ARealDeviceEventMakesTheFrameLookAgain) {
    std::string uevent;
    for (const char* line : {"/sys/class/tty/ttyS0/uevent", "/sys/class/tty/ttyUSB0/uevent"})
        if (::access(line, W_OK) == 0) uevent = line;
    CreateFrame();
    if (uevent.empty() || !frame->WatchDevices()) GTEST_SKIP() << "no device events this test may cause";
    UsePorts({{33, "/dev/ttyUSB0", "FT232R USB UART"}}); // what the next look finds
    std::ofstream(uevent) << "change";
    EXPECT_TRUE(QTest::qWaitFor([this] { return PortEntries().contains("COM33"); }, 10000));
}

TEST_F(MainWindowTest, NothingChangedNothingIsRefreshed) {
    UsePorts({{1, "/dev/ttyS0", "Communications Port"}});
    CreateFrame();
    Ports().setCurrentIndex(-1);
    Ports().lineEdit()->setText("typed, not yet used");
    frame->OnDeviceChange();
    EXPECT_EQ(Ports().currentText(), "typed, not yet used") << "the same ports: the list is left alone";
}

TEST_F(MainWindowTest, ShowBringsAMinimisedWindowBack) {
    CreateFrame();
    frame->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->isMinimized(); }, 2000));
    frame->ShowAndRaise();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame->isMinimized() && frame->isVisible(); }, 2000));
}

TEST_F(MainWindowTest, TheDownloadsProgressAndEndAreLogged) {
    CreateFrame();
    std::vector<std::string> lines;
    SetDebugLogEnabled(true);
    SetDebugLogSink([&lines](std::string_view text) { lines.emplace_back(text); });
    const MessageId message = Messages().downloadProgress;
    frame->Target().Post(message, UpdateInfoDownload::kBlockWritten, 4096);
    frame->Target().Post(message, UpdateInfoDownload::kTransferEnded, 0);
    frame->Target().Post(message, UpdateInfoDownload::kTransferEnded, 404);
    QTest::qWait(50);
    SetDebugLogSink(nullptr);
    SetDebugLogEnabled(false);
    std::string all;
    for (const std::string& line : lines)
        all += line;
    EXPECT_NE(all.find("update.info [4096]\n"), std::string::npos) << all;
    EXPECT_NE(all.find("update.info 다운로드 완료\n"), std::string::npos) << all;
    EXPECT_NE(all.find("update.info 다운로드 실패: the server answered HTTP 404\n"), std::string::npos)
        << all;
    EXPECT_EQ(frame->DownloadUpdateInfo(), 0) << "no address in the program settings";
}

// Started with /port= (or --port=): connected over serial as if the user had chosen the entry and
// pressed Connect, to a console on a pty mapped to COM7 (the machine's own ports are not listed).
class StartPortTest : public MainWindowTest, public testing::WithParamInterface<const char*> {};

TEST_P(StartPortTest, ConnectsAtStartOverTheSerialPortOfTheCommandLine) {
    StartConsole();
    sim::PtyConsoleServer pty(*service);
    std::string error;
    ASSERT_TRUE(pty.Start(0, error)) << error;
    SetPortMap("COM7=" + pty.SlavePath());
    SetCommandLineArguments({"zep", GetParam()});
    CreateFrame();
    SetCommandLineArguments({"zep"});
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return function.IsDeviceReady() && form->Pages().isEnabled(); }, 30000))
        << form->StatusText().toStdString();
    EXPECT_EQ(function.ActiveLink(), function.SerialLink());
    EXPECT_EQ(function.ConnectedPortNumber(), 7);
    EXPECT_FALSE(Ports().isEnabled()) << "as after a click on Connect";
    pty.Stop();
}

INSTANTIATE_TEST_SUITE_P(Arguments, StartPortTest,
                         testing::Values("/port=COM7", "--port=COM7", "/port=SERIAL", "--port=serial"),
                         [](const testing::TestParamInfo<const char*>& param) {
                             const std::string argument(param.param);
                             std::string name = argument.starts_with("--") ? "Gnu" : "Windows";
                             for (const char c : argument)
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
