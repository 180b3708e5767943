/*
 * A fixed-size widget that paints a round lamp coloured by its LampState: green for on, yellow for
 * a fault, grey for off. SetState repaints only when the state changes. The size hint is a square
 * one text line high, and painting fits the disc into the smaller side.
 */
#include "utility/controls/Lamp.h"

#include <QPainter>
#include <QRadialGradient>

namespace zep {

Lamp::Lamp(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }

void Lamp::SetState(LampState state) {
    if (state_ == state) return;
    state_ = state;
    update();
}

QColor Lamp::Colour() const {
    switch (state_) {
    case LampState::On:
        return QColor(40, 190, 60);
    case LampState::Fault:
        return QColor(240, 200, 20);
    case LampState::Off:
        break;
    }
    // Off, and any value outside the listed cases, is grey.
    return QColor(160, 160, 160);
}

QSize Lamp::sizeHint() const {
    const int side = fontMetrics().height();
    return {side, side};
}

void Lamp::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Two pixels less leaves room for the one-pixel outline, so it is not clipped.
    const int side = std::min(width(), height()) - 2;
    const QRectF disc((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    // The bright centre sits up and left of the middle, which shades the disc like a lit dome.
    QRadialGradient shine(disc.center() - QPointF(side / 5.0, side / 5.0), side * 0.7);
    shine.setColorAt(0, Colour().lighter(160));
    shine.setColorAt(1, Colour());
    painter.setBrush(shine);
    painter.setPen(QPen(Colour().darker(150), 1));
    painter.drawEllipse(disc);
}

} // namespace zep
