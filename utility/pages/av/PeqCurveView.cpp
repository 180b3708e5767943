/*
 * Paints the equaliser graph from a grid image built once, the curve summed from the bands'
 * responses, and rings for each band's handles, and turns presses and drags into signals. Band
 * values arrive only through SetBands and UpdateBand, which recompute responses_ and handles_.
 * Until SetBands runs, hasBands_ is false: the curve is flat and there are no handles to draw, hit
 * or hover. A press records the hit in drag_, moves emit the asked-for centre or width, and a
 * left-button release ends the drag.
 */
#include "utility/pages/av/PeqCurveView.h"

#include <QMouseEvent>
#include <QPainter>

namespace zep {
namespace {

const QColor kBackground(18, 26, 36);
const QColor kGridLine(48, 62, 78);
const QColor kZeroLine(104, 124, 146);
const QColor kScaleText(138, 152, 168);
const QColor kCurve(0, 255, 0);
const QColor kCentreHandle(255, 255, 255);
const QColor kHighlightedCentre(0, 255, 255);
const QColor kSideHandle(255, 255, 0);

constexpr int kDecibelsPerGridLine = 5;
constexpr int kRowsPerDecibel = 4;
constexpr double kGridFrequencies[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};

QString FrequencyText(double hz) {
    // 1000 Hz and up in kilohertz: 2000 gives "2k", 500 gives "500".
    return hz >= 1000 ? QStringLiteral("%1k").arg(hz / 1000) : QString::number(hz);
}

PeqPoint PointOf(const QMouseEvent* event) {
    // The fractional position is rounded to a whole pixel.
    const QPoint at = event->position().toPoint();
    return {at.x(), at.y()};
}

} // namespace

// grid_ is painted once here and copied for every picture.
PeqCurveView::PeqCurveView(QWidget* parent) : QWidget(parent), grid_(Grid()) {
    setFixedSize(kPeqColumns, kPeqRows);
    setAttribute(Qt::WA_OpaquePaintEvent); // every pixel is painted from the picture
    setMouseTracking(true);                 // the cursor shows what a handle does
}

QImage PeqCurveView::Grid() {
    QImage grid(kPeqColumns, kPeqRows, QImage::Format_RGB32);
    grid.fill(kBackground);
    QPainter painter(&grid);
    QFont small = painter.font();
    small.setPointSizeF(7);
    painter.setFont(small);
    const QFontMetrics metrics(small);

    // Lines every 5 dB from -20 to +25, the 0 dB line in its own colour.
    for (int dB = -20; dB <= 25; dB += kDecibelsPerGridLine) {
        const int row = PeqRowOfLevel(dB);
        painter.setPen(dB == 0 ? kZeroLine : kGridLine);
        painter.drawLine(0, row, kPeqColumns - 1, row);
    }
    for (const double hz : kGridFrequencies) {
        const int column = PeqColumnOfFrequency(hz);
        painter.setPen(kGridLine);
        painter.drawLine(column, 0, column, kPeqRows - 1);
        painter.setPen(kScaleText);
        // Each label sits 2 px right of its line, just above the bottom edge.
        painter.drawText(column + 2, kPeqRows - 3, FrequencyText(hz));
    }
    painter.setPen(kScaleText);
    // Every other line is labelled: -20, -10, 0, +10, +20, each 2 px above its line.
    for (int dB = -20; dB <= 20; dB += 2 * kDecibelsPerGridLine) {
        const QString text = dB > 0 ? QStringLiteral("+%1").arg(dB) : QString::number(dB);
        painter.drawText(2, PeqRowOfLevel(dB) - 2, text);
    }
    // Measured so "dB" ends 2 px from the right edge, its top one pixel down.
    painter.drawText(kPeqColumns - metrics.horizontalAdvance(QStringLiteral("dB")) - 2, metrics.ascent() + 1,
                     QStringLiteral("dB"));
    return grid;
}

void PeqCurveView::SetBands(std::span<const PeqBand, kPeqBandCount> bands) {
    for (int n = 0; n < kPeqBandCount; ++n) UpdateBand(bands[static_cast<size_t>(n)], n);
    hasBands_ = true;
    update();
}

void PeqCurveView::UpdateBand(const PeqBand& band, int n) {
    if (n < 0 || n >= kPeqBandCount) return;
    responses_[static_cast<size_t>(n)] = ResponseOfBand(band);
    handles_[static_cast<size_t>(n)] = HandlesOfBand(band);
}

void PeqCurveView::SetHighlightedBand(int n) {
    // An out-of-range or unchanged band causes no repaint.
    if (n < 0 || n >= kPeqBandCount || n == highlighted_) return;
    highlighted_ = n;
    update();
}

QImage PeqCurveView::Picture() const {
    // A copy, so grid_ itself is never drawn on.
    QImage picture = grid_;
    QPainter painter(&picture);

    // The curve: the bands' responses summed per column, one pixel wide.
    const std::array<int, kPeqColumns> rows = PeqCurveRows(responses_);
    painter.setPen(QPen(kCurve, 1));
    for (int i = 0; i + 1 < kPeqColumns; ++i)
        painter.drawLine(i, rows[static_cast<size_t>(i)], i + 1, rows[static_cast<size_t>(i) + 1]);

    if (!hasBands_) return picture;
    // Handles: small rings, drawn within the area a press takes them by.
    painter.setRenderHint(QPainter::Antialiasing);
    auto ring = [&painter](PeqPoint at, const QColor& colour) {
        painter.setPen(QPen(colour, 2));
        painter.setBrush(Qt::NoBrush);
        // The +0.5 centres the ring on the handle's pixel.
        painter.drawEllipse(QPointF(at.x + 0.5, at.y + 0.5), 2.0, 2.0);
    };
    for (int n = 0; n < kPeqBandCount; ++n) {
        const PeqHandles& band = handles_[static_cast<size_t>(n)];
        ring(band.left, kSideHandle);
        ring(band.right, kSideHandle);
    }
    // Centre handles last, the highlighted one on top.
    for (int n = 0; n < kPeqBandCount; ++n)
        if (n != highlighted_) ring(handles_[static_cast<size_t>(n)].centre, kCentreHandle);
    // highlighted_ starts at 0 and SetHighlightedBand accepts only 0 to kPeqBandCount - 1, so the
    // index stays in range.
    ring(handles_[static_cast<size_t>(highlighted_)].centre, kHighlightedCentre);
    return picture;
}

void PeqCurveView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The whole picture is rebuilt on each paint, as WA_OpaquePaintEvent requires.
    painter.drawImage(0, 0, Picture());
}

void PeqCurveView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !hasBands_) return;
    // A press away from every handle leaves drag_ empty, so later moves only set the hover cursor.
    drag_ = PeqHitTest(handles_, PointOf(event));
    if (drag_) emit bandSelected(drag_->band);
}

void PeqCurveView::mouseMoveEvent(QMouseEvent* event) {
    if (!drag_) {
        ShowHoverCursor(PointOf(event));
        return;
    }
    // Qt keeps reporting the mouse while the button is held outside the graph: it counts where the
    // graph ends.
    const PeqPoint mouse = ClampToPeqGraph(PointOf(event));
    const int n = drag_->band;
    if (drag_->handle == PeqHandle::Centre) {
        const PeqCentreDrag moved = DragCentreHandle(mouse);
        emit bandMoved(n, moved.frequency, moved.gain);
    } else {
        // The width is measured from the centre column last handed in; the handles move only when
        // the owner hands the band back.
        emit bandWidthChanged(n, DragSideHandle(drag_->handle, Handles(n).centre.x, mouse.x));
    }
}

void PeqCurveView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) drag_.reset(); // wherever the button comes up
}

void PeqCurveView::ShowHoverCursor(PeqPoint mouse) {
    const std::optional<PeqHit> over = hasBands_ ? PeqHitTest(handles_, mouse) : std::nullopt;
    if (!over) {
        unsetCursor();
    } else {
        // A centre moves both ways, a side handle only sideways.
        setCursor(over->handle == PeqHandle::Centre ? Qt::SizeAllCursor : Qt::SizeHorCursor);
    }
}

} // namespace zep
