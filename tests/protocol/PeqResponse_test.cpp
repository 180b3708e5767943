// The PEQ response graph's arithmetic: the column table, the peaking filter against a direct
// evaluation of its transfer function, the curve's rows, the handles, and what a drag sets.

#include "protocol/PeqResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

// |H(e^jw)| in dB straight from the transfer function b(z) / a(z).
double DirectResponse(const PeqCoefficients& c, double hz) {
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / kPeqSampleRate); // z^-1
    const std::complex<double> b = c.b0 + c.b1 * z1 + c.b2 * z1 * z1;
    const std::complex<double> a = 1.0 + c.a1 * z1 + c.a2 * z1 * z1;
    return 20.0 * std::log10(std::abs(b / a));
}

PeqBandResponse Flat() { return PeqBandResponse{}; }

TEST(PeqResponseTest, ColumnsRunFromTenHzInStepsOfTwoPercent) {
    EXPECT_EQ(PeqColumnFrequency(0), 10.0);
    EXPECT_EQ(PeqColumnFrequency(233), 1008.88118);
    EXPECT_EQ(PeqColumnFrequency(383), 19672.78224);
    for (int i = 0; i < kPeqColumns; ++i) {
        const double exact = 10.0 * std::pow(1.02, i);
        EXPECT_NEAR(PeqColumnFrequency(i), exact, exact * 1e-9) << "column " << i;
    }
    EXPECT_EQ(PeqColumnFrequency(-1), 10.0);
    EXPECT_EQ(PeqColumnFrequency(384), 19672.78224);
}

TEST(PeqResponseTest, AFrequencyGoesToTheNearestColumnWithinTheGraph) {
    struct Case {
        double hz;
        int column;
    } cases[] = {
        {0.0, 0}, {9.0, 0}, {10.0, 0}, {10.09, 0}, {10.11, 1}, {10.2, 1}, {1000.0, 233}, {1008.88118, 233}, {19672.78224, 383},
        {20000.0, 383}, {65535.0, 383}, {std::nan(""), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(PeqColumnOfFrequency(c.hz), c.column) << c.hz << " Hz";
}

TEST(PeqResponseTest, LevelsMapToRowsTruncatedTowardZero) {
    EXPECT_EQ(PeqRowOfLevel(0.0), 100);
    EXPECT_EQ(PeqRowOfLevel(25.0), 0);
    EXPECT_EQ(PeqRowOfLevel(-24.75), 199);
    EXPECT_EQ(PeqRowOfLevel(9.6), 62);
    EXPECT_EQ(PeqRowOfLevel(-9.6), 138);
    EXPECT_EQ(PeqRowOfLevel(0.2), 100);
    EXPECT_EQ(PeqRowOfLevel(-0.2), 100);
    EXPECT_EQ(PeqRowOfLevel(std::nan("")), 100);
    EXPECT_EQ(PeqRowOfLevel(INFINITY), 100 - 4000);
}

TEST(PeqResponseTest, BandRecordIsFrequencyQAndSignedGain) {
    const uint8_t record[4] = {0xE8, 0x03, 10, 0xF6};
    const PeqBand band = PeqBandFromRecord(record);
    EXPECT_EQ(band.frequency, 1000);
    EXPECT_EQ(band.q, 10);
    EXPECT_EQ(band.gain, -10);
}

// The formula the graph uses agrees with H(e^jw) of the same coefficients, over the whole range of
// settings, including narrow low bands where single precision loses the curve. In double precision
// it stays within a ten-thousandth of a dB; a row is a quarter dB.
TEST(PeqResponseTest, ResponseAgreesWithTheTransferFunction) {
    for (uint16_t frequency : {uint16_t{10}, uint16_t{30}, uint16_t{1000}, uint16_t{6000}, uint16_t{19000}}) {
        for (uint8_t q : {uint8_t{1}, uint8_t{10}, uint8_t{15}}) {
            for (int8_t gain : {int8_t{-24}, int8_t{-6}, int8_t{3}, int8_t{25}}) {
                const PeqBand band{frequency, q, gain};
                const PeqCoefficients c = PeakingCoefficients(band);
                const PeqBandResponse response = ResponseOfBand(band);
                for (int i = 0; i < kPeqColumns; ++i) {
                    ASSERT_NEAR(response[static_cast<size_t>(i)], DirectResponse(c, PeqColumnFrequency(i)), 1e-4)
                        << frequency << " Hz, Q " << int{q} << ", " << int{gain} << " dB, column " << i;
                }
            }
        }
    }
}

TEST(PeqResponseTest, TheFilterHasItsGainAtTheCentreAndNoneFarFromIt) {
    const PeqCoefficients c = PeakingCoefficients({1000, 4, 12});
    EXPECT_NEAR(DirectResponse(c, 1000.0), 12.0, 1e-9);
    EXPECT_NEAR(DirectResponse(c, 1e-3), 0.0, 1e-6);
}

TEST(PeqResponseTest, BandsAtZeroDecibelsDrawTheZeroRowWhateverTheirFrequencyAndQ) {
    const std::vector<PeqBandResponse> bands = {ResponseOfBand({30, 1, 0}), ResponseOfBand({100, 15, 0}),
                                                ResponseOfBand({1500, 7, 0}), ResponseOfBand({19999, 10, 0}),
                                                ResponseOfBand({0, 0, 0})};
    for (int row : PeqCurveRows(bands)) EXPECT_EQ(row, 100);
    for (int row : PeqCurveRows({})) EXPECT_EQ(row, 100);
}

TEST(PeqResponseTest, APeakAtOneKilohertzIsDrawnInItsColumn) {
    const PeqBand band{1000, 10, 10};
    const std::vector<PeqBandResponse> bands = {ResponseOfBand(band), Flat(), Flat(), Flat(), Flat()};
    const PeqBandResponse& response = bands[0];
    const auto peak = std::max_element(response.begin(), response.end());
    EXPECT_EQ(peak - response.begin(), 233);
    EXPECT_NEAR(*peak, 9.6, 0.05);
    EXPECT_EQ(PeqCurveRows(bands)[233], 62);
    EXPECT_EQ(HandlesOfBand(band).centre, (PeqPoint{233, 60}));

    // An octave either side the curve is back within 0.1 dB of flat.
    EXPECT_LT(std::abs(response[static_cast<size_t>(PeqColumnOfFrequency(500.0))]), 0.1);
    EXPECT_LT(std::abs(response[static_cast<size_t>(PeqColumnOfFrequency(2000.0))]), 0.1);
}

// Cutting is the exact inverse of boosting, so the curves mirror about row 100 - up to rounding: where
// the level is a whole quarter dB (a band on a column's own frequency, like 10 Hz, reaches exactly its
// gain there) the two curves can fall either side of the step, one row apart.
TEST(PeqResponseTest, CutAndBoostMirrorAboutTheZeroRowWithinOneRow) {
    for (const PeqBand band : {PeqBand{1000, 5, 6}, PeqBand{10, 1, 3}, PeqBand{10, 15, 19}, PeqBand{6000, 1, 25}}) {
        const PeqBandResponse boost = ResponseOfBand(band);
        const PeqBandResponse cut = ResponseOfBand({band.frequency, band.q, static_cast<int8_t>(-band.gain)});
        const auto up = PeqCurveRows(std::vector<PeqBandResponse>{boost});
        const auto down = PeqCurveRows(std::vector<PeqBandResponse>{cut});
        for (size_t i = 0; i < up.size(); ++i) {
            EXPECT_NEAR(boost[i], -cut[i], 1e-4) << band.frequency << " Hz, column " << i;
            EXPECT_LE(std::abs((up[i] - 100) + (down[i] - 100)), 1) << band.frequency << " Hz, column " << i;
        }
    }
    const auto up = PeqCurveRows(std::vector<PeqBandResponse>{ResponseOfBand({1000, 5, 6})});
    const auto down = PeqCurveRows(std::vector<PeqBandResponse>{ResponseOfBand({1000, 5, -6})});
    EXPECT_EQ(up[233], 77);
    EXPECT_EQ(down[233], 123);
}

// Whatever the console holds - no frequency, no Q, frequencies beyond half the sample rate, the
// extremes of the gain byte - every column has a number and a row.
TEST(PeqResponseTest, EveryStoredBandGivesFiniteLevels) {
    for (int frequency = 0; frequency <= 65535; frequency += 257) {
        for (int q : {0, 1, 15, 255}) {
            for (int gain : {-128, -12, 0, 127}) {
                const PeqBand band{static_cast<uint16_t>(frequency), static_cast<uint8_t>(q), static_cast<int8_t>(gain)};
                for (double level : ResponseOfBand(band)) ASSERT_TRUE(std::isfinite(level)) << frequency << " " << q << " " << gain;
            }
        }
    }
}

TEST(PeqResponseTest, HandlesSitAtTheCentreAndThirtyFiveMinusTwoQEitherSide) {
    const PeqHandles handles = HandlesOfBand({1000, 10, 10});
    EXPECT_EQ(handles.left, (PeqPoint{233 - 15, 80}));
    EXPECT_EQ(handles.right, (PeqPoint{233 + 15, 80}));

    const PeqHandles cut = HandlesOfBand({30, 1, -6});
    EXPECT_EQ(cut.centre, (PeqPoint{PeqColumnOfFrequency(30), 124}));
    EXPECT_EQ(cut.left.x, cut.centre.x - 33);
    EXPECT_EQ(cut.left.y, 112);

    // A band above the last column is drawn at the right edge, where its curve is.
    EXPECT_EQ(HandlesOfBand({22000, 10, 0}).centre.x, 383);
}

TEST(PeqResponseTest, HitTestTakesTheFirstHandleInBandOrderWithinItsArea) {
    const std::vector<PeqHandles> bands = {HandlesOfBand({100, 10, 0}), HandlesOfBand({1000, 10, 10}),
                                           HandlesOfBand({1000, 10, 10})};
    const PeqPoint centre = bands[1].centre;
    EXPECT_EQ(PeqHitTest(bands, centre), (PeqHit{1, PeqHandle::Centre})); // band 2 lies under band 1
    EXPECT_EQ(PeqHitTest(bands, {centre.x - 3, centre.y - 3}), (PeqHit{1, PeqHandle::Centre}));
    EXPECT_EQ(PeqHitTest(bands, {centre.x + 5, centre.y + 5}), (PeqHit{1, PeqHandle::Centre}));
    EXPECT_EQ(PeqHitTest(bands, {centre.x - 4, centre.y}), std::nullopt);
    EXPECT_EQ(PeqHitTest(bands, {centre.x + 6, centre.y}), std::nullopt);
    EXPECT_EQ(PeqHitTest(bands, {centre.x, centre.y + 6}), std::nullopt);
    EXPECT_EQ(PeqHitTest(bands, bands[0].left), (PeqHit{0, PeqHandle::Left}));
    EXPECT_EQ(PeqHitTest(bands, bands[1].right), (PeqHit{1, PeqHandle::Right}));
    EXPECT_EQ(PeqHitTest(bands, {0, 0}), std::nullopt);
}

TEST(PeqResponseTest, CentreDragSetsTheFrequencyAndGainOfTheMousePosition) {
    struct Case {
        PeqPoint mouse;
        uint16_t frequency;
        int gain;
    } cases[] = {
        {{233, 100}, 1008, 0}, {{0, 0}, 10, 25},     {{383, 199}, 19672, -24}, {{100, 3}, 72, 24},
        {{100, 197}, 72, -24}, {{100, 103}, 72, 0},  {{100, 96}, 72, 1},
        // Outside the widget the mouse is held at the graph's edge.
        {{-40, -10}, 10, 25},  {{900, 400}, 19672, -24},
    };
    for (const Case& c : cases) {
        const PeqCentreDrag drag = DragCentreHandle(c.mouse);
        EXPECT_EQ(drag.frequency, c.frequency) << c.mouse.x << "," << c.mouse.y;
        EXPECT_EQ(drag.gain, c.gain) << c.mouse.x << "," << c.mouse.y;
    }
}

TEST(PeqResponseTest, SideDragSetsQFromTheDistanceBeyondTheDeadZone) {
    EXPECT_EQ(DragSideHandle(PeqHandle::Left, 200, 195), 15);
    EXPECT_EQ(DragSideHandle(PeqHandle::Left, 200, 210), 15); // across the centre
    EXPECT_EQ(DragSideHandle(PeqHandle::Left, 200, 193), 14);
    EXPECT_EQ(DragSideHandle(PeqHandle::Right, 200, 207), 14);
    EXPECT_EQ(DragSideHandle(PeqHandle::Right, 200, 260), 1);
    EXPECT_EQ(DragSideHandle(PeqHandle::Left, 200, -500), 1);
    EXPECT_EQ(DragSideHandle(PeqHandle::Right, 380, 900), 15); // held at column 383: 3 beyond the centre

    // A side handle dragged back to where it is drawn keeps the band's Q.
    for (uint8_t q = 1; q <= 15; ++q) {
        const PeqHandles handles = HandlesOfBand({1000, q, 6});
        EXPECT_EQ(DragSideHandle(PeqHandle::Left, handles.centre.x, handles.left.x), q);
        EXPECT_EQ(DragSideHandle(PeqHandle::Right, handles.centre.x, handles.right.x), q);
    }
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
