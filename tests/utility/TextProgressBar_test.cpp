/*
 * Tests TextProgressBar by rendering it into magenta-filled images and checking pixels: the frame,
 * a fill proportional to the position, a caption whose colour flips where the fill ends, override
 * text and the text font. They also check which SetPos calls repaint at once, and the template
 * rules of ProgressCaption. The window title acts as the caption template: "Upload %d" at a
 * quarter gives "Upload 25%". The fixture keeps a twin bar of the same size and range, so two
 * paints can be compared pixel for pixel.
 */
#include "utility/controls/TextProgressBar.h"

#include "support/QtApp.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

// The canvas starts in this colour, so any pixel still holding it shows where the bar's paint did
// not reach.
const QColor kUnpainted(255, 0, 255);

// Everything the bar's own paint puts on a canvas that starts magenta.
QImage Paint(TextProgressBar& bar) {
    QImage image(bar.size(), QImage::Format_RGB32);
    image.fill(kUnpainted);
    // A null region renders the whole widget, and empty flags leave out the window background and
    // children, so only the bar's own paintEvent reaches the image.
    bar.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

int ColourDistance(QColor a, QColor b) {
    // A sum of channel differences that ignores alpha; for example, magenta against white is 0 +
    // 255 + 0 = 255.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Pixels of the area nearer to `ink` than to `paper`: text drawn in `ink` over `paper`.
int InkPixels(const QImage& image, const QRect& area, QColor ink, QColor paper) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Antialiased edge pixels count for whichever colour is nearer, and a tie counts as
            // paper.
            count += ColourDistance(pixel, ink) < ColourDistance(pixel, paper) ? 1 : 0;
        }
    }
    return count;
}

// A 204 × 24 bar: a 200 × 20 inner area from (2, 2) inside the frame and the gap.
class TextProgressBarTest : public testing::Test {
protected:
    TextProgressBarTest() {
        // With a range of 0 to 4, each step of SetPos is a quarter of the bar.
        for (TextProgressBar* each : {&bar, &twin}) {
            each->resize(204, 24);
            each->SetRange(0, 4);
        }
        // Only the main bar gets a caption template; the twin shows text only through override
        // text or a copied title.
        bar.setWindowTitle(QStringLiteral("Upload %d"));
    }
    QColor Highlight() const { return bar.palette().color(QPalette::Highlight); }
    QColor Base() const { return bar.palette().color(QPalette::Base); }

    // The application before the widgets.
    const bool qtReady = [] {
        test::TestApp();
        return true;
    }();
    TextProgressBar bar;
    TextProgressBar twin;
    const QRect inner{2, 2, 200, 20};
};

TEST_F(TextProgressBarTest, QuarterOfTheBarAndTheWordWithItsPercentage) {
    bar.SetPos(1);
    const QImage image = Paint(bar);
    EXPECT_EQ(image.pixel(0, 0), bar.palette().color(QPalette::Dark).rgb());
    EXPECT_EQ(image.pixel(203, 23), bar.palette().color(QPalette::Midlight).rgb());
    EXPECT_EQ(image.pixel(1, 1), Base().rgb());
    // Position 1 of 4 fills a quarter of the 200-pixel inner width, 50 pixels, so x = 2 to 51 is
    // highlight.
    for (int x = 2; x < 202; ++x) { // the top row of the inner area, above the text
        EXPECT_EQ(image.pixel(x, 2), (x < 52 ? Highlight() : Base()).rgb()) << "x = " << x;
    }
    EXPECT_EQ(bar.Text(), QStringLiteral("Upload 25%"));
    // Starting at x = 52 covers only the unfilled part, where the caption is drawn in the
    // highlight colour on base.
    EXPECT_GT(InkPixels(image, inner.adjusted(50, 0, 0, 0), Highlight(), Base()), 0);

    twin.SetPos(1);
    twin.SetOverrideText(QStringLiteral("Upload 25%"));
    // The same text given as override text paints an identical image, so the caption is drawn
    // exactly as override text would be.
    EXPECT_EQ(image, Paint(twin));
    twin.SetOverrideText(QStringLiteral("Upload 24%"));
    EXPECT_NE(image, Paint(twin));
}

TEST_F(TextProgressBarTest, TextChangesColourWhereTheBarEnds) {
    bar.setWindowTitle(QStringLiteral("%d"));
    bar.SetPos(2); // "50%" centred on the end of the bar at x = 102
    const QImage image = Paint(bar);
    const QRect filled(2, 2, 100, 20);
    const QRect rest(102, 2, 100, 20);
    // Over the fill the text takes the base colour, and past it the highlight colour.
    EXPECT_GT(InkPixels(image, filled, Base(), Highlight()), 0);
    EXPECT_GT(InkPixels(image, rest, Highlight(), Base()), 0);
}

TEST_F(TextProgressBarTest, NoTextAtZero) {
    bar.SetPos(0);
    EXPECT_TRUE(bar.Text().isEmpty());
    const QImage image = Paint(bar);
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            ASSERT_EQ(image.pixel(x, y), Base().rgb()) << x << "," << y;
        }
    }
}

TEST_F(TextProgressBarTest, OverrideTextShowsUntilTheNextSetPos) {
    bar.SetPos(1);
    const QImage percentage = Paint(bar);
    bar.SetOverrideText(QStringLiteral("Verifying"));
    EXPECT_NE(Paint(bar), percentage);

    bar.SetPos(1);
    EXPECT_TRUE(bar.OverrideText().isEmpty());
    EXPECT_EQ(Paint(bar), percentage);
}

TEST_F(TextProgressBarTest, OverrideTextShowsEvenAtZero) {
    bar.SetOverrideText(QStringLiteral("Erasing"));
    const QImage image = Paint(bar);
    EXPECT_GT(InkPixels(image, inner, Highlight(), Base()), 0);
}

// Without a range (no package loaded) the bar is an empty frame: every pixel painted, so nothing of
// what was on the screen before shows through, and no bar or text.
TEST_F(TextProgressBarTest, EqualLimitsPaintAnEmptyFrame) {
    bar.SetRange(5, 5);
    // With equal limits, SetPos returns the previous position, and Percent stays 0 even with
    // override text set.
    EXPECT_EQ(bar.SetPos(5), 0);
    bar.SetOverrideText(QStringLiteral("Erasing"));
    EXPECT_EQ(bar.Percent(), 0);
    const QImage image = Paint(bar);
    // No magenta remains anywhere, so the paint covered every pixel of the widget.
    EXPECT_EQ(InkPixels(image, QRect(QPoint(), bar.size()), kUnpainted, Base()), 0);
    EXPECT_EQ(InkPixels(image, inner, Highlight(), Base()), 0);
}

TEST_F(TextProgressBarTest, TextFontIsACopyWithNormalWeight) {
    QFont bold = bar.font();
    bold.setPointSize(14);
    bold.setBold(true);
    QFont normal = bold;
    normal.setBold(false);
    bar.SetPos(2);
    twin.SetPos(2);
    twin.setWindowTitle(bar.windowTitle());
    bar.SetTextFont(bold);
    twin.SetTextFont(normal);
    const QImage image = Paint(bar);
    // A bold text font paints like its normal-weight copy, so the weight is dropped.
    EXPECT_EQ(image, Paint(twin));
    twin.SetTextFont(bar.font());
    EXPECT_NE(image, Paint(twin)); // the text font is really used
}

TEST_F(TextProgressBarTest, SetPosReturnsThePreviousPositionAndKeepsTheBarWidth) {
    EXPECT_EQ(bar.SetPos(3), 0);
    EXPECT_EQ(bar.SetPos(1), 3);
    // 204 × 1 / 4 = 51, taken from the full widget width, not the 200-pixel inner area.
    EXPECT_EQ(bar.LastBarWidth(), 51); // a quarter of the client width
}

// Counts paints of a shown bar, to see which SetPos calls repaint at once.
class CountingBar : public TextProgressBar {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        TextProgressBar::paintEvent(event);
    }
};

TEST(TextProgressBar, SetPosRepaintsAtOnceOnlyWhenSomethingShows) {
    test::TestApp();
    CountingBar bar;
    // 50 × 500 / 1000 = 25 pixels; 501 still gives 25 pixels and 50 %, and 510 gives 25 pixels but
    // 51 %.
    bar.resize(50, 24); // narrower than 100 pixels: the percentage can change without the width
    bar.setWindowTitle(QStringLiteral("%d"));
    bar.SetRange(0, 1000);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QCoreApplication::processEvents();

    int before = bar.paints;
    bar.SetPos(500);
    EXPECT_EQ(bar.paints, before + 1) << "new width";
    before = bar.paints;
    bar.SetPos(500);
    bar.SetPos(501); // 25 pixels and 50 % as before
    EXPECT_EQ(bar.paints, before) << "same width, same text";
    bar.SetPos(510); // 25 pixels still, but 51 %
    EXPECT_EQ(bar.paints, before + 1) << "new percentage";
    bar.SetOverrideText(QStringLiteral("Verifying"));
    // The repaint shows the override text, so clearing it on the next SetPos is a visible change.
    bar.repaint();
    before = bar.paints;
    bar.SetPos(510);
    EXPECT_EQ(bar.paints, before + 1) << "override text cleared";
    bar.resize(60, 24);
    QCoreApplication::processEvents();
    // A resize drops the remembered width to -1, so the next SetPos repaints whatever it computes.
    EXPECT_EQ(bar.LastBarWidth(), -1);
    before = bar.paints;
    bar.SetPos(510); // 30 pixels now
    EXPECT_EQ(bar.paints, before + 1) << "resized";
    before = bar.paints;
    bar.SetPos(0);
    bar.SetPos(0);
    EXPECT_EQ(bar.paints, before + 2) << "always at 0 %";
}

struct CaptionCase {
    const char* name;
    const char* captionTemplate;
    int percent;
    const char* caption;
};
// gtest prints each case by its name alone.
void PrintTo(const CaptionCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgressCaptionTest : public testing::TestWithParam<CaptionCase> {};

TEST_P(ProgressCaptionTest, Text) {
    const CaptionCase& c = GetParam();
    // Only %d becomes the number followed by %; %% becomes a single %, other conversions and a
    // lone trailing % stay as they are, and a template without %d is returned unchanged.
    EXPECT_EQ(ProgressCaption(QString::fromUtf8(c.captionTemplate), c.percent), QString::fromUtf8(c.caption));
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressCaptionTest,
                         testing::Values(CaptionCase{"WordAndPercent", "Upload %d", 25, "Upload 25%"},
                                         CaptionCase{"PercentOnly", "%d", 100, "100%"},
                                         CaptionCase{"EveryPlaceholder", "%d / %d", 7, "7% / 7%"},
                                         CaptionCase{"EscapedPercent", "%%d is %d", 3, "%d is 3%"},
                                         CaptionCase{"OtherConversionsStayText", "%s %n %d", 9, "%s %n 9%"},
                                         CaptionCase{"TrailingPercent", "50%", 1, "50%"},
                                         CaptionCase{"NoPlaceholder", "업로드", 40, "업로드"}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(TextProgressBarTest, PercentIsExactWholeNumbers) {
    bar.SetRange(0, 100);
    // Integer arithmetic gives 29 × 100 / 100 = 29, which a floating-point product could round
    // down to 28.
    bar.SetPos(29); // 0.29 × 100 is 28.999… in floating point
    EXPECT_EQ(bar.Percent(), 29);
    bar.SetRange(-50, 50);
    bar.SetPos(0);
    // (0 − (−50)) × 100 / (50 − (−50)) = 50, so the percentage is measured from the lower limit.
    EXPECT_EQ(bar.Percent(), 50);
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
