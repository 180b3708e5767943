/*
 * Tests for the widget-free model behind the decimal spin control. They cover its defaults and how
 * range and delta become an integer range count. They also cover how a value steps, with clamping
 * or wrapping and a relative tolerance at the limits, and how a value maps to an integer position.
 * The rest check how values are formatted to text and parsed back. Table-driven suites pair each
 * case struct with a PrintTo overload and a naming lambda so that failures show the case name.
 */
#include "utility/controls/DecimalSpinModel.h"

#include <gtest/gtest.h>

#include <clocale>
#include <ostream>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

// Numbers are written and read in the run-time locale; these cases are written for the C locale,
// which a QApplication made by another test of this program may have replaced.
class DecimalSpinText : public testing::Test {
protected:
    // The assertion in SetUp stops the test before its body when the C locale cannot be set,
    // instead of comparing text written with another decimal point.
    void SetUp() override { ASSERT_NE(std::setlocale(LC_NUMERIC, "C"), nullptr); }
};

// SetRangeAndDelta only stores the limits; RangeCount changes only after UpdateRangeCount, as the
// zero-delta test shows, so the helper calls it last.
DecimalSpinModel Model(double minimum, double maximum, double delta, bool wrap = false) {
    DecimalSpinModel model;
    model.SetRangeAndDelta(minimum, maximum, delta);
    model.SetWrap(wrap);
    model.UpdateRangeCount();
    return model;
}

TEST_F(DecimalSpinText, DefaultsMatchAPlainUpDown) {
    const DecimalSpinModel model;
    EXPECT_EQ(model.Minimum(), 0.0);
    EXPECT_EQ(model.Maximum(), 100.0);
    EXPECT_EQ(model.Delta(), 1.0);
    EXPECT_EQ(model.RangeCount(), 100);
    // A value of -1 selects automatic places, which the automatic format cases below rely on.
    EXPECT_EQ(model.DecimalPlaces(), -1);
    EXPECT_TRUE(model.TrimTrailingZeros());
    EXPECT_TRUE(model.Format().empty());
    EXPECT_EQ(model.DecimalPoint(), '.');
}

struct RangeCase {
    const char* name;
    double minimum, maximum, delta;
    int rangeCount;
};
// Without this overload gtest would print the struct's raw bytes; printing the name makes failures
// readable.
void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.name;
}

class DecimalSpinRangeCount : public testing::TestWithParam<RangeCase> {};

// The expected counts are |maximum − minimum| / delta, truncated and capped. 1.5 / 0.1 comes out
// just below 15 in doubles and gives 14, and reversed limits give the same 14. 1e6 / 1 and 1 /
// 1e-300 both stop at 32767 instead of overflowing an int.
TEST_P(DecimalSpinRangeCount, IsTheTruncatedNumberOfSteps) {
    const RangeCase& c = GetParam();
    EXPECT_EQ(Model(c.minimum, c.maximum, c.delta).RangeCount(), c.rangeCount);
}

// The lambda names each instance after its case, so the names must stay unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DecimalSpinRangeCount,
                         testing::Values(RangeCase{"TenthsJustBelowFifteen", 0.5, 2.0, 0.1, 14},
                                         RangeCase{"Whole", 0, 100, 1, 100},
                                         RangeCase{"HalfSteps", -10, 10, 0.5, 40},
                                         RangeCase{"ReversedLimits", 2.0, 0.5, 0.1, 14},
                                         RangeCase{"CappedAt32767", 0, 1e6, 1, 32767},
                                         RangeCase{"TinyDeltaCapped", 0, 1, 1e-300, 32767}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(DecimalSpinModel, DeltaZeroLeavesTheRangeCount) {
    DecimalSpinModel model = Model(0, 10, 1);
    ASSERT_EQ(model.RangeCount(), 10);
    model.SetRangeAndDelta(0, 50, 0);
    // A zero delta makes UpdateRangeCount return false and keep the previous count of 10 rather
    // than divide by zero.
    EXPECT_FALSE(model.UpdateRangeCount());
    EXPECT_EQ(model.RangeCount(), 10);
}

struct StepCase {
    const char* name;
    bool wrap;
    double current;
    int steps;
    double expected;
};
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

class DecimalSpinStep : public testing::TestWithParam<StepCase> {};

// Range 0.5 … 2.0 in steps of 0.1.
TEST_P(DecimalSpinStep, ClampsOrWrapsBeyondTheLimits) {
    const StepCase& c = GetParam();
    EXPECT_DOUBLE_EQ(Model(0.5, 2.0, 0.1, c.wrap).Step(c.current, c.steps), c.expected);
}

// A step adds steps × delta to the value. A result past a limit by more than the tolerance clamps
// to that limit or, with wrap, goes to the other end. For example, 1.90001 + 0.1 exceeds 2.0 by
// 1e-5 and wraps to 0.5, while 1.9000000001 + 0.1 exceeds it by about 1e-10 and is returned as
// computed. Only the limit in the step's direction is checked, so 5.0 stepped down to 4.9 is kept
// above the maximum.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalSpinStep,
    testing::Values(StepCase{"UpInside", false, 1.0, 1, 1.1}, StepCase{"DownInside", false, 1.0, -1, 0.9},
                    StepCase{"SeveralClicks", false, 1.0, 3, 1.3},
                    StepCase{"UpAtMaximumStays", false, 2.0, 1, 2.0},
                    StepCase{"UpAtMaximumWraps", true, 2.0, 1, 0.5},
                    StepCase{"DownAtMinimumStays", false, 0.5, -1, 0.5},
                    StepCase{"DownAtMinimumWraps", true, 0.5, -1, 2.0},
                    StepCase{"UpPastMaximumClamps", false, 1.95, 1, 2.0},
                    StepCase{"RemainderAboveMaximumIsNotBeyond", true, 1.9000000001, 1, 2.0000000001},
                    StepCase{"RemainderBelowMinimumIsNotBeyond", true, 0.5999999999, -1, 0.4999999999},
                    StepCase{"ClearlyBeyondWraps", true, 1.90001, 1, 0.5},
                    StepCase{"TypedAboveMaximumGoingDownIsKept", false, 5.0, -1, 4.9}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(DecimalSpinModel, ToleranceIsRelativeToTheLimit) {
    const DecimalSpinModel model = Model(0, 1e6, 1, true);
    // The tolerance scales with the limit, so an excess that would count as beyond a limit of 2
    // stays within it at 1e6.
    EXPECT_DOUBLE_EQ(model.Step(1e6 - 1 + 1e-4, 1), 1e6 + 1e-4); // 1e-10 relative: not beyond
    EXPECT_DOUBLE_EQ(model.Step(1e6 - 1 + 1e-2, 1), 0.0);        // 1e-8 relative: beyond, wraps
}

TEST(DecimalSpinModel, RepeatedTenthsReachTheMaximumWithoutWrappingEarly) {
    const DecimalSpinModel model = Model(0.5, 2.0, 0.1, true);
    double value = 0.5;
    for (int click = 0; click < 15; ++click) {
        // After 15 steps the sum sits within 1e-9 of 2.0 but not exactly on it; the tolerance
        // keeps it from wrapping, and only the 16th step wraps to 0.5.
        value = model.Step(value, 1);
    }
    EXPECT_NEAR(value, 2.0, 1e-9);
    EXPECT_DOUBLE_EQ(model.Step(value, 1), 0.5);
}

TEST(DecimalSpinModel, PositionIsTheNearestIntegerInsideTheRange) {
    // Expected positions fit (value − minimum) / (maximum − minimum) × RangeCount, rounded and
    // clamped to 0 … RangeCount: −3 clamps to 0 and 9 to 14. Equal limits leave no span to scale
    // by, so no position is returned.
    const DecimalSpinModel model = Model(0.5, 2.0, 0.1);
    EXPECT_EQ(model.PositionFor(0.5), 0);
    EXPECT_EQ(model.PositionFor(2.0), 14);
    EXPECT_EQ(model.PositionFor(1.25), 7);
    EXPECT_EQ(model.PositionFor(1.0), 5); // 4.67 rounds up
    EXPECT_EQ(model.PositionFor(-3.0), 0);
    EXPECT_EQ(model.PositionFor(9.0), 14);
    EXPECT_EQ(Model(1, 1, 1).PositionFor(1.0), std::nullopt);
}

TEST(DecimalSpinModel, PositionMovesByItselfClampedOrWrapped) {
    // StepPosition moves the integer position itself, bounded by 0 and the range count of 14,
    // without going through a value.
    const DecimalSpinModel clamped = Model(0.5, 2.0, 0.1);
    EXPECT_EQ(clamped.StepPosition(13, 1), 14);
    EXPECT_EQ(clamped.StepPosition(14, 1), 14);
    EXPECT_EQ(clamped.StepPosition(0, -1), 0);
    const DecimalSpinModel wrapping = Model(0.5, 2.0, 0.1, true);
    EXPECT_EQ(wrapping.StepPosition(14, 1), 0);
    EXPECT_EQ(wrapping.StepPosition(0, -1), 14);
}

struct FormatCase {
    const char* name;
    int decimalPlaces;
    bool trimZeros;
    const char* format;
    double value;
    const char* text;
};
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

// Deriving from DecimalSpinText gives every format case the C-locale SetUp.
class DecimalSpinFormat : public DecimalSpinText, public testing::WithParamInterface<FormatCase> {};

TEST_P(DecimalSpinFormat, Text) {
    const FormatCase& c = GetParam();
    DecimalSpinModel model;
    model.SetDecimalPlaces(c.decimalPlaces);
    model.SetTrimTrailingZeros(c.trimZeros);
    // An empty format is accepted and leaves the decimal-place settings in charge.
    ASSERT_TRUE(model.SetFormat(c.format));
    EXPECT_EQ(model.FormatValue(c.value), c.text);
}

// With -1 places tiny remainders are dropped, so 2.0000000001 prints "2". Fixed places round, and
// trimming drops trailing zeros and then a bare point, never integer zeros. Very large and very
// small magnitudes switch to exponent form, where trimming works on the digits before the
// exponent. A non-empty format overrides places and trimming, and "%%" prints a literal percent.
INSTANTIATE_TEST_SUITE_P(Cases, DecimalSpinFormat,
                         testing::Values(FormatCase{"AutomaticTenth", -1, true, "", 0.1, "0.1"},
                                         FormatCase{"AutomaticHalf", -1, true, "", 2.5, "2.5"},
                                         FormatCase{"AutomaticRemainder", -1, true, "", 2.0000000001, "2"},
                                         FormatCase{"OnePlaceKeepsZero", 1, false, "", 1.0, "1.0"},
                                         FormatCase{"OnePlaceTrimsZeroAndPoint", 1, true, "", 1.0, "1"},
                                         FormatCase{"TrimStopsAtADigit", 3, true, "", 1.25, "1.25"},
                                         FormatCase{"PlacesRound", 2, false, "", 0.125, "0.12"},
                                         FormatCase{"NoPlaces", 0, true, "", 2.6, "3"},
                                         FormatCase{"TrimKeepsIntegerZeros", 2, true, "", 100.0, "100"},
                                         FormatCase{"NegativeValue", 2, true, "", -0.5, "-0.5"},
                                         FormatCase{"ExponentForm", 3, false, "", 1.5e20, "1.500e+20"},
                                         FormatCase{"ExponentFormTrimmed", 3, true, "", 1.5e20, "1.5e+20"},
                                         FormatCase{"ExponentFormTrimmedToPoint", 2, true, "", 1e-7, "1e-07"},
                                         FormatCase{"FormatWins", 1, true, "%.3f V", 1.0, "1.000 V"},
                                         FormatCase{"FormatWithPercent", -1, true, "%.0f%%", 50.0, "50%"}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(DecimalSpinText, FormatTakesOnlyOneConversionOfADouble) {
    DecimalSpinModel model;
    // Each refused string lacks a single double conversion, has two, takes a width from an
    // argument, uses another length or type, or asks for a precision this large.
    for (const char* bad : {"%s", "%d", "%n", "%f %f", "%*f", "%Lf", "no conversion", "%", "%.9999f"}) {
        EXPECT_FALSE(model.SetFormat(bad)) << bad;
    }
    EXPECT_TRUE(model.Format().empty());
    ASSERT_TRUE(model.SetFormat("%+08.3lf"));
    EXPECT_FALSE(model.SetFormat("%s"));
    EXPECT_EQ(model.Format(), "%+08.3lf"); // a refused format keeps the previous one
    // An empty string clears the format, returning to automatic places.
    EXPECT_TRUE(model.SetFormat(""));
    EXPECT_EQ(model.FormatValue(1.5), "1.5");
}

TEST_F(DecimalSpinText, ParseReadsTheLeadingNumber) {
    // ParseValue skips leading spaces and ignores trailing text such as a unit; empty or
    // non-numeric text reads as 0.
    EXPECT_DOUBLE_EQ(DecimalSpinModel::ParseValue("1.5"), 1.5);
    EXPECT_DOUBLE_EQ(DecimalSpinModel::ParseValue("  -2.25 V"), -2.25);
    EXPECT_DOUBLE_EQ(DecimalSpinModel::ParseValue(""), 0.0);
    EXPECT_DOUBLE_EQ(DecimalSpinModel::ParseValue("abc"), 0.0);
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
