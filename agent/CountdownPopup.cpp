/*
 * Draws the shut-down countdown as a borderless white window whose mask cuts off the rounded
 * corners, with three fixed text rows painted in their own colours. SetLine stores a row, repaints
 * and emits lineChanged. ShowCentredOnTop places and raises the window. A left-button release
 * emits clicked, and that signal is all the popup itself does toward cancelling.
 */
#include "agent/CountdownPopup.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>

namespace zep {
namespace {

// Where one row is drawn and in which colour; entry i here is paired with lines_[i] in paintEvent.
struct LineStyle {
    QRect rect;
    QColor colour;
};

// Each row is 340 x 20 pixels. Subtracting (1, 1) makes QRect's inclusive corner end at 349, 39,
// so the first row spans x 10..349 and y 20..39, and the rows start 30 pixels apart.
const std::array<LineStyle, 3> kLineStyles{{
    {QRect(QPoint(10, 20), QPoint(350, 40) - QPoint(1, 1)), QColor(0, 50, 150)},
    {QRect(QPoint(10, 50), QPoint(350, 70) - QPoint(1, 1)), QColor(255, 37, 37)},
    {QRect(QPoint(10, 80), QPoint(350, 100) - QPoint(1, 1)), QColor(0, 0, 220)},
}};

constexpr int kCornerRadius = 5; // 10 x 10 rounded corners

} // namespace

CountdownPopup::CountdownPopup(const QFont& font, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
    setFont(font);
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::ArrowCursor);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, kWidth, kHeight), kCornerRadius, kCornerRadius);
    // The mask keeps only the rounded shape, so the corners outside it are not part of the window.
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
    setWindowTitle("KAVRO-WOL");
}

void CountdownPopup::SetLine(int index, const QString& text) {
    // at() throws std::out_of_range for an index outside 0..2, before anything is stored,
    // repainted or emitted.
    lines_.at(static_cast<size_t>(index)) = text;
    update();
    emit lineChanged(index, text);
}

void CountdownPopup::ShowCentredOnTop() {
    QScreen* target = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    // Without any screen the popup is shown where it already is.
    if (target != nullptr) {
        const QRect area = target->availableGeometry();
        move(area.center() - QPoint(kWidth / 2, kHeight / 2));
    }
    show();
    raise();
}

void CountdownPopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    // The border is inset by 1.5 so the 1-pixel pen falls on pixel centres inside the mask; at 0,
    // half of the border would be cut off.
    painter.drawRoundedRect(QRectF(1.5, 1.5, kWidth - 3, kHeight - 3), kCornerRadius, kCornerRadius);
    for (size_t i = 0; i < kLineStyles.size(); ++i) {
        // A line longer than the popup is wide (a long translation) is drawn smaller; one that does not
        // fit even then (a long reason for a refused power-off) ends in "...", never cut off mid-letter.
        QFont lineFont = font();
        const int width = kLineStyles[i].rect.width();
        // The font shrinks in 0.5-point steps while the text is wider than the row. A 9-point font
        // stops at 6 points at the smallest, after six steps.
        while (lineFont.pointSizeF() > 6 && QFontMetrics(lineFont).horizontalAdvance(lines_[i]) > width) {
            lineFont.setPointSizeF(lineFont.pointSizeF() - 0.5);
        }
        painter.setFont(lineFont);
        painter.setPen(kLineStyles[i].colour);
        painter.drawText(kLineStyles[i].rect, Qt::AlignCenter | Qt::TextSingleLine,
                         QFontMetrics(lineFont).elidedText(lines_[i], Qt::ElideRight, width));
    }
}

void CountdownPopup::mouseReleaseEvent(QMouseEvent* event) {
    // Only the left button counts, and only on release.
    if (event->button() == Qt::LeftButton) emit clicked();
}

} // namespace zep
