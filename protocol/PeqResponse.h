#pragma once
// The response graph of a microphone's parametric equaliser, as arithmetic: five peaking bands drawn
// over 384 columns (10 Hz to 19.7 kHz, each column 2 % above the last) and 200 rows (+25 dB on row
// 0, 0 dB on row 100, a quarter dB a row). Every band has three handles: the centre one moves the
// band in frequency and gain, the two side ones change its width (Q). The graph widget paints what
// these functions give and turns mouse events into calls to them.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace zep {

constexpr int kPeqColumns = 384;
constexpr int kPeqRows = 200;
constexpr int kPeqZeroRow = 100;
constexpr int kPeqBandCount = 5;
constexpr double kPeqSampleRate = 44100.0; // the console's audio runs at 44.1 kHz

// A band as the console stores it: bytes 0-1 the centre frequency in Hz (little-endian), byte 2 Q
// (1 to 15 when set from the graph), byte 3 the gain in dB (signed).
struct PeqBand {
    uint16_t frequency = 0;
    uint8_t q = 0;
    int8_t gain = 0;
};
PeqBand PeqBandFromRecord(std::span<const uint8_t, 4> record);

// The frequency of a column (clamped into 0 ... 383): 10 × 1.02^column Hz, from a fixed table.
double PeqColumnFrequency(int column);

// The column nearest to a frequency (a tie goes to the lower column). Below 10 Hz gives column 0,
// above the last column's frequency gives the last column.
int PeqColumnOfFrequency(double hz);

// The row of a level in dB: 100 − 4 × dB, truncated toward zero. Not limited to the graph's rows;
// a level that is not a number lies on row 100.
int PeqRowOfLevel(double dB);

// The band's peaking filter (the Audio EQ Cookbook's), normalised so that a0 = 1. A Q of 0 cannot
// describe a band and is taken as 1, the widest the graph can set.
struct PeqCoefficients {
    double b0, b1, b2, a1, a2;
};
PeqCoefficients PeakingCoefficients(const PeqBand& band);

// The band's response in dB at every column, computed in double precision; never NaN or infinite.
using PeqBandResponse = std::array<double, kPeqColumns>;
PeqBandResponse ResponseOfBand(const PeqBand& band);

// The row of the combined curve at every column: the bands' responses summed, then PeqRowOfLevel.
// The curve is drawn as lines from (i, rows[i]) to (i + 1, rows[i + 1]).
std::array<int, kPeqColumns> PeqCurveRows(std::span<const PeqBandResponse> bands);

struct PeqPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const PeqPoint&, const PeqPoint&) = default;
};

// The handles of a band in graph pixels: the centre at (column of the frequency, row of the gain),
// the side ones 35 − 2·Q pixels left and right of it, at half the gain.
struct PeqHandles {
    PeqPoint centre, left, right;
};
PeqHandles HandlesOfBand(const PeqBand& band);

enum class PeqHandle { Centre = -1, Left = 0, Right = 1 };
struct PeqHit {
    int band;
    PeqHandle handle;
    friend bool operator==(const PeqHit&, const PeqHit&) = default;
};

// The handle under the mouse: bands in order, for each its centre, left and right handle; a handle
// at (x, y) takes the mouse from x − 3 to x + 5 and from y − 3 to y + 5.
std::optional<PeqHit> PeqHitTest(std::span<const PeqHandles> bands, PeqPoint mouse);

// The mouse kept inside the graph: a drag goes on when the mouse leaves the widget.
PeqPoint ClampToPeqGraph(PeqPoint mouse);

// Dragging a centre handle: the frequency of the mouse's column (whole Hz) and the gain of its row
// (quarter dB a row, truncated toward zero): +25 dB on the top row, −24 dB on the bottom one.
struct PeqCentreDrag {
    uint16_t frequency;
    int8_t gain;
};
PeqCentreDrag DragCentreHandle(PeqPoint mouse);

// Dragging a side handle (Left or Right) of a band whose centre is in column centreX: Q 15 within 5 pixels of the
// centre, one less every 2 pixels further out, never below 1. A side handle dragged back to where it
// was drawn gives the band's own Q.
uint8_t DragSideHandle(PeqHandle side, int centreX, int mouseX);

} // namespace zep
