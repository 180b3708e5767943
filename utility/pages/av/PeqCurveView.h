#pragma once
// The response graph of a microphone's parametric equaliser: the five bands' combined curve over a
// grid of 384 columns (10 Hz to 19.7 kHz) and 200 rows (+25 dB to -24.75 dB), with three handles per
// band. Dragging a centre handle moves its band in frequency and gain, dragging a side handle changes
// its width. The graph stores nothing: it tells its owner what the user asked for, and the owner
// hands the band back once it has taken the change. The arithmetic is protocol/PeqResponse.h.

#include "protocol/PeqResponse.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <optional>
#include <span>

namespace zep {

class PeqCurveView : public QWidget {
    Q_OBJECT
public:
    explicit PeqCurveView(QWidget* parent = nullptr);

    // All five bands: their curves and handles, then a repaint.
    void SetBands(std::span<const PeqBand, kPeqBandCount> bands);
    // One band changed: its curve and handles (the caller repaints).
    void UpdateBand(const PeqBand& band, int n);
    // The band selected in the owner's list: its centre handle stands out.
    void SetHighlightedBand(int n);
    int HighlightedBand() const { return highlighted_; }
    const PeqHandles& Handles(int n) const { return handles_[static_cast<size_t>(n)]; }
    bool Dragging() const { return drag_.has_value(); }

    // The graph as it is painted: grid, curve and handles.
    QImage Picture() const;

    QSize sizeHint() const override { return {kPeqColumns, kPeqRows}; }

signals:
    // A handle of band n was pressed.
    void bandSelected(int n);
    // The centre handle of band n was dragged to this frequency (Hz) and gain (dB).
    void bandMoved(int n, int frequency, int gain);
    // A side handle of band n was dragged to this width.
    void bandWidthChanged(int n, int q);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static QImage Grid();
    void ShowHoverCursor(PeqPoint mouse);

    const QImage grid_;
    std::array<PeqBandResponse, kPeqBandCount> responses_{}; // flat until bands are given
    std::array<PeqHandles, kPeqBandCount> handles_{};
    bool hasBands_ = false;
    int highlighted_ = 0;
    std::optional<PeqHit> drag_;
};

} // namespace zep
