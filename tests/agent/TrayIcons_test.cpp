// The tray shows the icon drawn for each of the agent's states, sharp in the sizes trays use, and
// opens the utility on a click of any kind of tray.

#include "agent/AgentTestSupport.h"
#include "agent/TrayIcon.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QSignalSpy>
#include <QSystemTrayIcon>

#include <vector>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

TEST(TrayIcons, EveryStateHasItsOwnIconInEveryTraySize) {
    test::EnsureQtApplication();
    TrayIcon tray;
    std::vector<QImage> drawn;
    for (int state : {TrayIcon::kIconWarning, TrayIcon::kIconConnected, TrayIcon::kIconShutDown,
                      TrayIcon::kIconSearching}) {
        tray.SetIcon(state);
        const QIcon icon = tray.Icon();
        ASSERT_FALSE(icon.isNull()) << state;
        for (int size : {16, 22, 24, 32, 48}) {
            // A size drawn for itself, not one scaled from another.
            EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << state << " " << size;
        }
        const QImage image = icon.pixmap(32, 32).toImage();
        for (const QImage& other : drawn) EXPECT_NE(image, other) << state << " looks like another state";
        drawn.push_back(image);
    }
    tray.SetIcon(TrayIcon::kIconHidden);
    EXPECT_TRUE(tray.Icon().isNull());
}

// What the desktop's tray reports for a gesture, and how often the utility is opened for it. An X11
// tray reports a double click as a click and then a double click; a StatusNotifier tray only clicks.
TEST(TrayIcons, AClickOpensAndADoubleClickOpensOnce) {
    test::EnsureQtApplication();
    using Reason = QSystemTrayIcon::ActivationReason;
    struct Case {
        const char* gesture;
        std::vector<Reason> reported;
        int opens;
    };
    const std::vector<Case> cases{
        {"click", {QSystemTrayIcon::Trigger}, 1},
        {"double click", {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick}, 1},
        {"two double clicks", {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick, QSystemTrayIcon::Trigger,
                               QSystemTrayIcon::DoubleClick}, 2},
        {"two clicks", {QSystemTrayIcon::Trigger, QSystemTrayIcon::Trigger}, 2},
        {"a double click alone", {QSystemTrayIcon::DoubleClick}, 1},
        {"right and middle button", {QSystemTrayIcon::Context, QSystemTrayIcon::MiddleClick}, 0},
    };
    for (const Case& c : cases) {
        TrayIcon tray;
        QSystemTrayIcon* icon = tray.findChild<QSystemTrayIcon*>();
        ASSERT_NE(icon, nullptr);
        QSignalSpy opens(&tray, &TrayIcon::openRequested);
        for (Reason reason : c.reported) emit icon->activated(reason);
        EXPECT_EQ(opens.count(), c.opens) << c.gesture;
    }
    TrayIcon tray;
    QSignalSpy opens(&tray, &TrayIcon::openRequested);
    tray.Menu()->defaultAction()->trigger();
    EXPECT_EQ(opens.count(), 1) << "Open in the menu";
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
