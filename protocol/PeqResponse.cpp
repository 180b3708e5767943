/*
 * Turns parametric-EQ bands into the graph's curve and handles, and mouse drags back into band
 * settings. Each band's peaking biquad is evaluated at every column frequency. PeqCurveRows adds
 * the bands' dB levels per column and maps each sum to a row, four rows a dB, above kPeqZeroRow
 * for gain. HandlesOfBand places a centre and two side handles per band, and PeqHitTest finds the
 * handle under the mouse. DragCentreHandle and DragSideHandle turn a mouse position back into
 * frequency and gain, or into Q.
 */
#include "protocol/PeqResponse.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zep {
namespace {

// 10 × 1.02^i Hz for i = 0 ... 383, rounded to 10 significant digits: the graph's columns.
constexpr std::array<double, kPeqColumns> kColumnFrequency = {
    10.0, 10.2, 10.404, 10.61208, 10.8243216, 11.04080803,
    11.26162419, 11.48685668, 11.71659381, 11.95092569, 12.1899442, 12.43374308,
    12.68241795, 12.9360663, 13.19478763, 13.45868338, 13.72785705, 14.00241419,
    14.28246248, 14.56811173, 14.85947396, 15.15666344, 15.45979671, 15.76899264,
    16.08437249, 16.40605994, 16.73418114, 17.06886477, 17.41024206, 17.7584469,
    18.11361584, 18.47588816, 18.84540592, 19.22231404, 19.60676032, 19.99889553,
    20.39887344, 20.80685091, 21.22298792, 21.64744768, 22.08039664, 22.52200457,
    22.97244466, 23.43189355, 23.90053142, 24.37854205, 24.86611289, 25.36343515,
    25.87070385, 26.38811793, 26.91588029, 27.4541979, 28.00328185, 28.56334749,
    29.13461444, 29.71730673, 30.31165286, 30.91788592, 31.53624364, 32.16696851,
    32.81030788, 33.46651404, 34.13584432, 34.81856121, 35.51493243, 36.22523108,
    36.9497357, 37.68873042, 38.44250503, 39.21135513, 39.99558223, 40.79549387,
    41.61140375, 42.44363183, 43.29250446, 44.15835455, 45.04152164, 45.94235208,
    46.86119912, 47.7984231, 48.75439156, 49.72947939, 50.72406898, 51.73855036,
    52.77332137, 53.82878779, 54.90536355, 56.00347082, 57.12354024, 58.26601104,
    59.43133126, 60.61995789, 61.83235705, 63.06900419, 64.33038427, 65.61699196,
    66.9293318, 68.26791843, 69.6332768, 71.02594234, 72.44646118, 73.89539041,
    75.37329821, 76.88076418, 78.41837946, 79.98674705, 81.58648199, 83.21821163,
    84.88257586, 86.58022738, 88.31183193, 90.07806857, 91.87962994, 93.71722254,
    95.59156699, 97.50339833, 99.4534663, 101.4425356, 103.4713863, 105.5408141,
    107.6516303, 109.8046629, 112.0007562, 114.2407713, 116.5255868, 118.8560985,
    121.2332205, 123.6578849, 126.1310426, 128.6536634, 131.2267367, 133.8512714,
    136.5282969, 139.2588628, 142.04404, 144.8849208, 147.7826193, 150.7382716,
    153.7530371, 156.8280978, 159.9646598, 163.163953, 166.427232, 169.7557767,
    173.1508922, 176.6139101, 180.1461883, 183.749112, 187.4240943, 191.1725761,
    194.9960277, 198.8959482, 202.8738672, 206.9313445, 211.0699714, 215.2913708,
    219.5971983, 223.9891422, 228.4689251, 233.0383036, 237.6990696, 242.453051,
    247.3021121, 252.2481543, 257.2931174, 262.4389797, 267.6877593, 273.0415145,
    278.5023448, 284.0723917, 289.7538395, 295.5489163, 301.4598947, 307.4890925,
    313.6388744, 319.9116519, 326.3098849, 332.8360826, 339.4928043, 346.2826604,
    353.2083136, 360.2724798, 367.4779294, 374.827488, 382.3240378, 389.9705185,
    397.7699289, 405.7253275, 413.839834, 422.1166307, 430.5589633, 439.1701426,
    447.9535455, 456.9126164, 466.0508687, 475.3718861, 484.8793238, 494.5769103,
    504.4684485, 514.5578174, 524.8489738, 535.3459533, 546.0528723, 556.9739298,
    568.1134084, 579.4756765, 591.0651901, 602.8864939, 614.9442237, 627.2431082,
    639.7879704, 652.5837298, 665.6354044, 678.9481125, 692.5270747, 706.3776162,
    720.5051685, 734.9152719, 749.6135774, 764.6058489, 779.8979659, 795.4959252,
    811.4058437, 827.6339606, 844.1866398, 861.0703726, 878.29178, 895.8576156,
    913.7747679, 932.0502633, 950.6912686, 969.7050939, 989.0991958, 1008.88118,
    1029.058803, 1049.639979, 1070.632779, 1092.045435, 1113.886343, 1136.16407,
    1158.887352, 1182.065099, 1205.706401, 1229.820529, 1254.416939, 1279.505278,
    1305.095383, 1331.197291, 1357.821237, 1384.977662, 1412.677215, 1440.930759,
    1469.749374, 1499.144362, 1529.127249, 1559.709794, 1590.90399, 1622.72207,
    1655.176511, 1688.280041, 1722.045642, 1756.486555, 1791.616286, 1827.448612,
    1863.997584, 1901.277536, 1939.303087, 1978.089148, 2017.650931, 2058.00395,
    2099.164029, 2141.147309, 2183.970256, 2227.649661, 2272.202654, 2317.646707,
    2363.999641, 2411.279634, 2459.505227, 2508.695331, 2558.869238, 2610.046623,
    2662.247555, 2715.492506, 2769.802356, 2825.198403, 2881.702371, 2939.336419,
    2998.123147, 3058.08561, 3119.247322, 3181.632269, 3245.264914, 3310.170213,
    3376.373617, 3443.901089, 3512.779111, 3583.034693, 3654.695387, 3727.789295,
    3802.345081, 3878.391982, 3955.959822, 4035.079018, 4115.780599, 4198.096211,
    4282.058135, 4367.699298, 4455.053284, 4544.154349, 4635.037436, 4727.738185,
    4822.292949, 4918.738808, 5017.113584, 5117.455855, 5219.804972, 5324.201072,
    5430.685093, 5539.298795, 5650.084771, 5763.086467, 5878.348196, 5995.91516,
    6115.833463, 6238.150132, 6362.913135, 6490.171398, 6619.974826, 6752.374322,
    6887.421809, 7025.170245, 7165.67365, 7308.987123, 7455.166865, 7604.270202,
    7756.355606, 7911.482719, 8069.712373, 8231.10662, 8395.728753, 8563.643328,
    8734.916194, 8909.614518, 9087.806809, 9269.562945, 9454.954204, 9644.053288,
    9836.934354, 10033.67304, 10234.3465, 10439.03343, 10647.8141, 10860.77038,
    11077.98579, 11299.54551, 11525.53642, 11756.04714, 11991.16809, 12230.99145,
    12475.61128, 12725.1235, 12979.62597, 13239.21849, 13504.00286, 13774.08292,
    14049.56458, 14330.55587, 14617.16699, 14909.51033, 15207.70053, 15511.85454,
    15822.09163, 16138.53347, 16461.30414, 16790.53022, 17126.34082, 17468.86764,
    17818.24499, 18174.60989, 18538.10209, 18908.86413, 19287.04142, 19672.78224,
};

// Levels beyond this many dB are drawn at it: far off the graph, and far from overflowing a row.
constexpr double kLevelLimit = 1000.0;

constexpr int kHandleSlackBefore = 3; // a handle takes the mouse from 3 pixels before it ...
constexpr int kHandleSlackAfter = 6;  // ... to 5 pixels after it
constexpr int kSideDeadZone = 5;      // pixels beside the centre where a side handle means Q 15
constexpr uint8_t kMinQ = 1;
constexpr uint8_t kMaxQ = 15;

// Both axes use the same half-open range, so the target is a 9 × 9 pixel square shifted toward
// larger x and y.
bool Hits(PeqPoint handle, PeqPoint mouse) {
    return handle.x - kHandleSlackBefore <= mouse.x && mouse.x < handle.x + kHandleSlackAfter &&
           handle.y - kHandleSlackBefore <= mouse.y && mouse.y < handle.y + kHandleSlackAfter;
}

} // namespace

// Frequency comes little-endian, then Q, then gain as a signed byte: E8 03 0A FA gives 1000 Hz, Q
// 10, −6 dB.
PeqBand PeqBandFromRecord(std::span<const uint8_t, 4> record) {
    PeqBand band;
    band.frequency = static_cast<uint16_t>(record[0] | (record[1] << 8));
    band.q = record[2];
    band.gain = static_cast<int8_t>(record[3]);
    return band;
}

// An index outside the table reads the nearest end column.
double PeqColumnFrequency(int column) { return kColumnFrequency[static_cast<size_t>(std::clamp(column, 0, kPeqColumns - 1))]; }

int PeqColumnOfFrequency(double hz) {
    if (!(hz > kColumnFrequency.front())) return 0; // also a frequency that is not a number
    const auto above = std::upper_bound(kColumnFrequency.begin(), kColumnFrequency.end(), hz);
    // Above the last column frequency (19672.78 Hz) the last column is used.
    if (above == kColumnFrequency.end()) return kPeqColumns - 1;
    const auto below = above - 1;
    if (*below == hz) return static_cast<int>(below - kColumnFrequency.begin());
    // The nearer neighbour wins and an exact tie goes to the lower column: 10.15 Hz is 0.05 from
    // 10.2 and 0.15 from 10.0, so it gets column 1.
    return static_cast<int>((*above - hz < hz - *below ? above : below) - kColumnFrequency.begin());
}

int PeqRowOfLevel(double dB) {
    if (std::isnan(dB)) return kPeqZeroRow;
    // Four rows a dB, truncated toward zero, with higher levels on smaller rows: +1.1 dB gives
    // 4.4, so kPeqZeroRow − 4, and −0.3 dB gives kPeqZeroRow + 1. The clamp keeps 4 × dB well
    // inside int.
    return kPeqZeroRow - static_cast<int>(std::trunc(4.0 * std::clamp(dB, -kLevelLimit, kLevelLimit)));
}

PeqCoefficients PeakingCoefficients(const PeqBand& band) {
    // Q is raised to at least 1, so a Q byte of 0 does not divide by zero in alpha.
    const double q = std::max<double>(band.q, kMinQ);
    const double w0 = 2.0 * std::numbers::pi * band.frequency / kPeqSampleRate;
    // The standard peaking-filter biquad: A = 10^(gain/40) and alpha = sin w0 / 2Q, with every
    // coefficient divided by a0 so the leading denominator term is 1.
    const double a = std::pow(10.0, band.gain / 40.0);
    const double alpha = std::sin(w0) / (2.0 * q);
    const double a0 = 1.0 + alpha / a;
    PeqCoefficients c;
    c.b0 = (1.0 + alpha * a) / a0;
    c.b1 = -2.0 * std::cos(w0) / a0;
    c.b2 = (1.0 - alpha * a) / a0;
    // In this filter the z⁻¹ terms of numerator and denominator are both −2 cos w0 / a0.
    c.a1 = c.b1;
    c.a2 = (1.0 - alpha / a) / a0;
    return c;
}

PeqBandResponse ResponseOfBand(const PeqBand& band) {
    const PeqCoefficients c = PeakingCoefficients(band);
    PeqBandResponse response{};
    for (int i = 0; i < kPeqColumns; ++i) {
        // |H(e^jw)|² written with phi = sin²(w/2), numerator over denominator.
        const double s = std::sin(std::numbers::pi * kColumnFrequency[static_cast<size_t>(i)] / kPeqSampleRate);
        // At phi = 0 (0 Hz), both parts reduce to the squared coefficient sums. Both sums equal (2
        // − 2 cos w0) / a0 here, so the curve starts at 0 dB.
        const double phi = s * s;
        const double numerator = (c.b0 + c.b1 + c.b2) * (c.b0 + c.b1 + c.b2) -
                                 4.0 * phi * (c.b0 * c.b1 + c.b1 * c.b2 + 4.0 * c.b0 * c.b2) +
                                 16.0 * phi * phi * c.b0 * c.b2;
        const double denominator = (1.0 + c.a1 + c.a2) * (1.0 + c.a1 + c.a2) -
                                   4.0 * phi * (c.a1 + c.a1 * c.a2 + 4.0 * c.a2) + 16.0 * phi * phi * c.a2;
        const double dB = 10.0 * std::log10(numerator) - 10.0 * std::log10(denominator);
        // A band far above the audio range can put a zero of the filter on a column.
        response[static_cast<size_t>(i)] = std::isnan(dB) ? 0.0 : std::clamp(dB, -kLevelLimit, kLevelLimit);
    }
    return response;
}

std::array<int, kPeqColumns> PeqCurveRows(std::span<const PeqBandResponse> bands) {
    std::array<int, kPeqColumns> rows{};
    for (size_t i = 0; i < rows.size(); ++i) {
        double sum = 0.0;
        // Cascaded bands add in dB, so each column's level is the sum over the bands; an empty
        // span leaves every column on kPeqZeroRow.
        for (const PeqBandResponse& band : bands) sum += band[i];
        rows[i] = PeqRowOfLevel(sum);
    }
    return rows;
}

PeqHandles HandlesOfBand(const PeqBand& band) {
    const int x = PeqColumnOfFrequency(band.frequency);
    // Side handles lie 35 − 2q columns either side of the centre: Q 1 gives 33 and Q 15 gives 5,
    // so a narrower band draws them closer.
    const int halfWidth = 35 - 2 * band.q;
    // Side handles sit at half the centre's height, 2 rows a dB instead of 4: gain +6 puts the
    // centre 24 rows above the zero row and the sides 12.
    const int sideRow = kPeqZeroRow - 2 * band.gain;
    PeqHandles handles;
    handles.centre = {x, kPeqZeroRow - 4 * band.gain};
    handles.left = {x - halfWidth, sideRow};
    handles.right = {x + halfWidth, sideRow};
    return handles;
}

std::optional<PeqHit> PeqHitTest(std::span<const PeqHandles> bands, PeqPoint mouse) {
    // Bands are searched in order, each centre before its sides, so where targets overlap the
    // lowest-numbered band's centre wins.
    for (size_t n = 0; n < bands.size(); ++n) {
        const int band = static_cast<int>(n);
        if (Hits(bands[n].centre, mouse)) return PeqHit{band, PeqHandle::Centre};
        if (Hits(bands[n].left, mouse)) return PeqHit{band, PeqHandle::Left};
        if (Hits(bands[n].right, mouse)) return PeqHit{band, PeqHandle::Right};
    }
    return std::nullopt;
}

PeqPoint ClampToPeqGraph(PeqPoint mouse) {
    return {std::clamp(mouse.x, 0, kPeqColumns - 1), std::clamp(mouse.y, 0, kPeqRows - 1)};
}

PeqCentreDrag DragCentreHandle(PeqPoint mouse) {
    // The mouse is clamped first, so a drag beyond the graph gives the edge values. For example,
    // 10 rows below the zero row give −10 / 4 = −2 dB, and column 1 (10.2 Hz) gives 10 Hz.
    const PeqPoint at = ClampToPeqGraph(mouse);
    PeqCentreDrag drag;
    drag.frequency = static_cast<uint16_t>(PeqColumnFrequency(at.x)); // below 19673, truncated
    drag.gain = static_cast<int8_t>((kPeqZeroRow - at.y) / 4);         // integer division truncates toward zero
    return drag;
}

uint8_t DragSideHandle(PeqHandle side, int centreX, int mouseX) {
    const int x = std::clamp(mouseX, 0, kPeqColumns - 1);
    // beyond is how far the mouse has moved outward past the dead zone; on the inner side it is
    // negative and counts as 0.
    const int beyond = side == PeqHandle::Left ? (centreX - kSideDeadZone) - x : x - (centreX + kSideDeadZone);
    // Each 2 pixels outward lower Q by 1. A left handle with centreX 200 and the mouse at 180
    // gives beyond 195 − 180 = 15, so Q 15 − 7 = 8. From beyond 28 on, Q is 1.
    const int q = kMaxQ - std::max(beyond, 0) / 2;
    return static_cast<uint8_t>(std::clamp(q, int{kMinQ}, int{kMaxQ}));
}

} // namespace zep
