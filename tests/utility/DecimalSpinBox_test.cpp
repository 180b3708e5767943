/*
 * Tests for a spin control that steps a decimal value held as text in a QLineEdit buddy. Each
 * fixture test sets a 0.5 to 2.0 range in tenths and only then attaches the buddy. The tests then
 * drive the control through its "up" and "down" child buttons, arrow keys typed into the buddy, or
 * direct calls. They check the buddy's text, the integer position and the valueChanged signal. The
 * last two tests use a control with no buddy, or one whose buddy is destroyed first.
 */
#include "utility/controls/DecimalSpinBox.h"

#include "support/QtApp.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <clocale>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

// A QApplication, and numbers written with a '.' whatever the developer's locale (QApplication
// takes the user's locale when it is made).
bool QtAppInCLocale() {
    test::TestApp();
    // The locale is set after the QApplication exists, because making it would otherwise replace
    // the C numeric locale; a null from setlocale makes the result false.
    return std::setlocale(LC_NUMERIC, "C") != nullptr;
}

// A spin control for 0.5 … 2.0 in tenths with its buddy edit, as the settings pages use it.
class DecimalSpinBoxTest : public testing::Test {
protected:
    void SetUp() override {
        // With these limits the range count is 14, not 15, because the model truncates the step
        // count (see the range cases of the model's tests).
        spin.SetRangeAndDelta(0.5, 2.0, 0.1);
        spin.SetBuddy(&edit);
    }
    // ASSERT_NE in this void helper only returns from Click, so a missing button fails the test
    // while the calling test body keeps running.
    void Click(const char* button) {
        auto* arrow = spin.findChild<QToolButton*>(QString::fromLatin1(button));
        ASSERT_NE(arrow, nullptr);
        QTest::mouseClick(arrow, Qt::LeftButton);
    }

    // Members are built in declaration order, so this initializer makes the QApplication before
    // the edit and the spin box are constructed.
    const bool qtReady = QtAppInCLocale(); // before the widgets
    QLineEdit edit;
    DecimalSpinBox spin;
};

TEST_F(DecimalSpinBoxTest, AttachingTheBuddyUpdatesTheRangeAndPosition) {
    EXPECT_EQ(spin.RangeCount(), 14);
    edit.setText(QStringLiteral("1.25"));
    // The expected positions fit the value scaled across the 14 positions of the 1.5-wide span:
    // 1.25 gives 0.75 / 1.5 × 14 = 7.
    spin.UpdateRange();
    EXPECT_EQ(spin.Position(), 7);
}

TEST_F(DecimalSpinBoxTest, ButtonsStepAndClampAtTheMaximum) {
    // By the same scaling 1.9 gives 1.4 / 1.5 × 14 ≈ 13.07, rounded to 13.
    spin.SetPos(1.9);
    ASSERT_EQ(spin.Position(), 13);
    Click("up");
    // Automatic places with trimmed zeros write 2.0 as "2".
    EXPECT_EQ(edit.text(), QStringLiteral("2"));
    EXPECT_EQ(spin.Position(), 14);
    Click("up");
    EXPECT_EQ(edit.text(), QStringLiteral("2"));
    EXPECT_EQ(spin.Position(), 14);
    Click("down");
    EXPECT_EQ(edit.text(), QStringLiteral("1.9"));
    EXPECT_EQ(spin.Position(), 13);
}

TEST_F(DecimalSpinBoxTest, WrapStyleGoesRoundBothWays) {
    spin.SetWrap(true);
    spin.SetPos(2.0);
    Click("up");
    EXPECT_EQ(edit.text(), QStringLiteral("0.5"));
    EXPECT_EQ(spin.Position(), 0);
    Click("down");
    EXPECT_EQ(edit.text(), QStringLiteral("2"));
    EXPECT_EQ(spin.Position(), 14);
}

TEST_F(DecimalSpinBoxTest, FifteenClicksUpFromTheMinimumEndExactlyAtTheMaximum) {
    spin.SetWrap(true);
    spin.SetPos(0.5);
    // Fifteen tenths from 0.5 accumulate rounding error; the step's tolerance keeps the last one
    // from counting as beyond 2.0 and wrapping.
    for (int click = 0; click < 15; ++click) {
        Click("up");
    }
    EXPECT_EQ(edit.text(), QStringLiteral("2"));
}

TEST_F(DecimalSpinBoxTest, ArrowKeysInTheBuddyStep) {
    spin.SetPos(1.0);
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.text(), QStringLiteral("1.1"));
    QTest::keyClick(&edit, Qt::Key_Down);
    QTest::keyClick(&edit, Qt::Key_Down);
    EXPECT_EQ(edit.text(), QStringLiteral("0.9"));
}

TEST_F(DecimalSpinBoxTest, SetPosFormatsWithTheDecimalPlaces) {
    spin.SetDecimalPlaces(2);
    spin.SetTrimTrailingZeros(false);
    spin.SetPos(1.5);
    EXPECT_EQ(edit.text(), QStringLiteral("1.50"));
    EXPECT_DOUBLE_EQ(spin.GetPos(), 1.5);
    spin.SetTrimTrailingZeros(true);
    spin.SetPos(1.5);
    EXPECT_EQ(edit.text(), QStringLiteral("1.5"));
}

TEST_F(DecimalSpinBoxTest, ValueChangedReportsStepsSetPosAndTyping) {
    QSignalSpy spy(&spin, &DecimalSpinBox::valueChanged);
    spin.SetPos(1.0);
    Click("up");
    edit.clear();
    // keyClicks types one character at a time, so the signal may fire for intermediate text such
    // as "0" or "0."; hence only a minimum count and the last value are checked.
    QTest::keyClicks(&edit, QStringLiteral("0.7"));
    ASSERT_GE(spy.count(), 3);
    EXPECT_DOUBLE_EQ(spy.at(0).at(0).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(spy.at(1).at(0).toDouble(), 1.1);
    EXPECT_DOUBLE_EQ(spy.last().at(0).toDouble(), 0.7);
}

TEST_F(DecimalSpinBoxTest, TypedValueIsWhereTheNextStepStarts) {
    // The step starts from the typed 1.33, not from the nearest position on the tenths grid, which
    // gives 1.43.
    edit.setText(QStringLiteral("1.33"));
    Click("up");
    EXPECT_EQ(edit.text(), QStringLiteral("1.43"));
}

TEST_F(DecimalSpinBoxTest, DeltaZeroAtAttachLeavesTheRange) {
    DecimalSpinBox other;
    QLineEdit otherEdit;
    otherEdit.setText(QStringLiteral("50"));
    // A zero delta makes the range update refuse, so the count stays at the default 100 and the
    // position is not recomputed from the text "50".
    other.SetRangeAndDelta(0, 500, 0);
    other.SetBuddy(&otherEdit);
    EXPECT_EQ(other.RangeCount(), 100);
    EXPECT_EQ(other.Position(), 0);
}

TEST(DecimalSpinBox, WithoutABuddyReadsZeroAndWritesNothing) {
    QtAppInCLocale();
    DecimalSpinBox spin;
    // Without a buddy no value is written or read, yet the position follows the default 0 to 100
    // range of 100 steps, so 42 maps to position 42.
    spin.SetPos(42.0);
    EXPECT_EQ(spin.GetPos(), 0.0);
    EXPECT_EQ(spin.Position(), 42); // the position still follows
    spin.StepBy(1);
    EXPECT_EQ(spin.Position(), 43);
}

TEST(DecimalSpinBox, ABuddyDeletedFirstIsForgotten) {
    QtAppInCLocale();
    DecimalSpinBox spin;
    {
        QLineEdit edit;
        // The edit is destroyed at the end of this block while the spin box lives on; the spin box
        // must report no buddy and step without touching the freed edit.
        spin.SetBuddy(&edit);
    }
    EXPECT_EQ(spin.Buddy(), nullptr);
    spin.StepBy(1);
    EXPECT_EQ(spin.GetPos(), 0.0);
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
