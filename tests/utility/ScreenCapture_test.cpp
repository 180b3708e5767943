/*
 * Exercises ScreenCapture in two ways: rendering a widget that was never shown, and copying a
 * rectangle of the real screen from a shown frameless window of one known colour. The tests check
 * the captured image's size, depth and pixel colours. They also check that saving writes a PNG
 * only when it can, and that a failed capture clears the previous image.
 */
#include "utility/controls/ScreenCapture.h"

#include "support/QtApp.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

// Red is what each solid window paints; black is expected wherever a captured rectangle leaves
// every screen.
const QColor kRed(200, 30, 40);
const QColor kBlack(0, 0, 0);

// A borderless top-level window of one colour at a fixed place on the screen.
class SolidWindow : public QWidget {
public:
    // A null parent with the frameless hint makes a top-level window with no frame, so its content
    // starts at the given geometry. Palette plus auto-fill paints every pixel the given colour.
    SolidWindow(const QRect& geometry, QColor colour) : QWidget(nullptr, Qt::FramelessWindowHint) {
        QPalette filled = palette();
        filled.setColor(QPalette::Window, colour);
        setPalette(filled);
        setAutoFillBackground(true);
        setGeometry(geometry);
    }
    QRect GlobalRect() const { return {mapToGlobal(QPoint(0, 0)), size()}; }
};

// Shows the window and waits until the screen shows it (the copy of its centre has its colour).
bool ShowOnScreen(SolidWindow& window, QColor colour) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return false;
    }
    // The window can be exposed before its colour reaches the screen, so a fresh one-pixel capture
    // of its centre is retried until it matches or qWaitFor times out.
    const QRect centre(window.GlobalRect().center(), QSize(1, 1));
    return QTest::qWaitFor([&] {
        ScreenCapture capture;
        return capture.Capture(centre) && capture.Image().pixelColor(0, 0) == colour;
    });
}

class ScreenCaptureTest : public testing::Test {
protected:
    // Declared before folder, so test::TestApp() runs first during fixture construction, ahead of
    // every test body.
    const bool qtReady = [] {
        test::TestApp();
        return true;
    }();
    QTemporaryDir folder;
};

TEST_F(ScreenCaptureTest, WidgetSavedAsPngLoadsBackWithTheRightSize) {
    SolidWindow page(QRect(0, 0, 123, 45), kRed); // never shown: a widget renders anyway
    ScreenCapture capture;
    ASSERT_TRUE(capture.Capture(page));
    EXPECT_EQ(capture.Image().depth(), 32);
    const QString path = folder.filePath(QStringLiteral("Room 101 (01).png"));
    ASSERT_TRUE(capture.Save(path));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    const QImage loaded(path);
    ASSERT_FALSE(loaded.isNull());
    EXPECT_EQ(loaded.size(), QSize(123, 45));
    // Pixel (61, 22) is the centre of the 123 by 45 image, using integer halves.
    EXPECT_EQ(loaded.pixelColor(61, 22), kRed);
}

TEST_F(ScreenCaptureTest, EmptyRectangleFailsAndDropsThePreviousImage) {
    SolidWindow page(QRect(0, 0, 20, 20), kRed);
    ScreenCapture capture;
    ASSERT_TRUE(capture.Capture(page));
    EXPECT_FALSE(capture.Capture(QRect(10, 10, 0, 5)));
    EXPECT_TRUE(capture.IsNull());
    // A QRect built from points with right before left has a negative width and must fail too.
    EXPECT_FALSE(capture.Capture(QRect(QPoint(10, 10), QPoint(5, 20)))); // right before left
    EXPECT_FALSE(capture.Save(folder.filePath(QStringLiteral("empty.png"))));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("empty.png"))));
}

TEST_F(ScreenCaptureTest, SaveWritesNothingWhenItCannot) {
    SolidWindow page(QRect(0, 0, 20, 20), kRed);
    ScreenCapture capture;
    ASSERT_TRUE(capture.Capture(page));
    EXPECT_FALSE(capture.Save(folder.filePath(QStringLiteral("missing/page.png"))));
    EXPECT_FALSE(capture.Save(folder.filePath(QStringLiteral("page.unknown"))));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("page.unknown"))));
}

TEST_F(ScreenCaptureTest, ScreenRectangleCopiesWhatTheScreenShows) {
    SolidWindow window(QRect(40, 30, 120, 80), kRed);
    ASSERT_TRUE(ShowOnScreen(window, kRed));
    ScreenCapture capture;
    ASSERT_TRUE(capture.Capture(window.GlobalRect()));
    EXPECT_EQ(capture.Image().size(), QSize(120, 80));
    EXPECT_EQ(capture.Image().pixelColor(0, 0), kRed);
    EXPECT_EQ(capture.Image().pixelColor(119, 79), kRed);
}

TEST_F(ScreenCaptureTest, AreasOutsideEveryScreenAreBlack) {
    SolidWindow window(QRect(0, 0, 60, 60), kRed);
    ASSERT_TRUE(ShowOnScreen(window, kRed));
    ScreenCapture capture;
    // The rectangle spans -20 to 29 on each axis, so it straddles the screen edge.
    ASSERT_TRUE(capture.Capture(QRect(-20, -20, 50, 50)));
    EXPECT_EQ(capture.Image().size(), QSize(50, 50));
    EXPECT_EQ(capture.Image().pixelColor(5, 5), kBlack);  // (-15, -15)
    EXPECT_EQ(capture.Image().pixelColor(30, 5), kBlack); // (10, -15)
    EXPECT_EQ(capture.Image().pixelColor(30, 30), kRed);  // (10, 10)
    EXPECT_EQ(capture.Image().pixelColor(49, 49), kRed);  // (29, 29)

    // A rectangle wholly off every screen still succeeds, filled with black.
    ASSERT_TRUE(capture.Capture(QRect(-500, -500, 10, 10)));
    EXPECT_EQ(capture.Image().pixelColor(9, 9), kBlack);
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
