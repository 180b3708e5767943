// The tray shows the icon drawn for each of the agent's states, sharp in the sizes trays use.

#include "agent/AgentTestSupport.h"
#include "agent/TrayIcon.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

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

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
