#include "utility/controls/TextProgressBar.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace zep {

QString ProgressCaption(const QString& captionTemplate, int percent) {
    const QString percentText = QString::number(percent) + QLatin1Char('%');
    QString caption;
    for (qsizetype i = 0; i < captionTemplate.size(); ++i) {
        const QChar next = i + 1 < captionTemplate.size() ? captionTemplate[i + 1] : QChar();
        if (captionTemplate[i] == QLatin1Char('%') && next == QLatin1Char('d')) {
            caption += percentText;
            ++i;
        } else if (captionTemplate[i] == QLatin1Char('%') && next == QLatin1Char('%')) {
            caption += QLatin1Char('%');
            ++i;
        } else {
            caption += captionTemplate[i];
        }
    }
    return caption;
}

TextProgressBar::TextProgressBar(QWidget* parent)
    : QWidget(parent), barColour_(palette().color(QPalette::Highlight)),
      backgroundColour_(palette().color(QPalette::Base)),
      textOnBackgroundColour_(palette().color(QPalette::Highlight)),
      textOnBarColour_(palette().color(QPalette::Base)) {
    // The paint covers every pixel, so nothing is erased before it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int TextProgressBar::SetPos(int position) {
    const int previous = position_;
    overrideText_.clear();
    position_ = position;
    const int barWidth = FilledWidth(width());
    const QString text = Text();
    // Skipping an unchanged bar avoids flicker; a changed text (a narrow bar, or an override text
    // that has just been cleared) still has to show.
    if (barWidth != lastBarWidth_ || text != lastText_ || Percent() == 0) {
        lastBarWidth_ = barWidth;
        repaint();
    }
    return previous;
}

void TextProgressBar::SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

void TextProgressBar::SetOverrideText(const QString& text) {
    overrideText_ = text;
}

void TextProgressBar::SetTextFont(const QFont& font) {
    QFont copy(font);
    copy.setWeight(QFont::Normal);
    font_ = copy;
    repaint();
}

int TextProgressBar::Percent() const {
    if (maximum_ == minimum_) {
        return 0;
    }
    // Whole numbers, so 29 of 100 is 29 % and not 28 % from 0.29 × 100 in floating point.
    return static_cast<int>((static_cast<long long>(position_) - minimum_) * 100 /
                            (static_cast<long long>(maximum_) - minimum_));
}

QString TextProgressBar::Text() const {
    if (!overrideText_.isEmpty()) {
        return overrideText_;
    }
    const int percent = Percent();
    return percent == 0 ? QString() : ProgressCaption(windowTitle(), percent);
}

int TextProgressBar::FilledWidth(int width) const {
    if (maximum_ == minimum_) {
        return 0;
    }
    return static_cast<int>((static_cast<long long>(position_) - minimum_) * width /
                            (static_cast<long long>(maximum_) - minimum_));
}

QSize TextProgressBar::sizeHint() const {
    return {160, fontMetrics().height() + 8};
}

void TextProgressBar::paintEvent(QPaintEvent*) {
    // Every pixel is painted, also without a range (no package loaded yet): an opaque widget that
    // painted nothing would show what was on the screen before.
    QPainter painter(this);
    const QRect client = rect();
    painter.fillRect(client, palette().color(QPalette::Base));
    // Sunken frame: shadow on the top and left edges, light on the right and bottom edges.
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Midlight);
    painter.fillRect(QRect(client.left(), client.top(), client.width() - 1, 1), shadow);
    painter.fillRect(QRect(client.left(), client.top(), 1, client.height() - 1), shadow);
    painter.fillRect(QRect(client.right(), client.top(), 1, client.height()), light);
    painter.fillRect(QRect(client.left(), client.bottom(), client.width(), 1), light);

    const QRect inner = client.adjusted(2, 2, -2, -2);
    const int filled = std::clamp(FilledWidth(inner.width()), 0, std::max(inner.width(), 0));
    const QRect bar(inner.left(), inner.top(), filled, inner.height());
    const QRect rest(inner.left() + filled, inner.top(), inner.width() - filled, inner.height());
    painter.fillRect(bar, barColour_);
    painter.fillRect(rest, backgroundColour_);

    lastText_ = minimum_ < maximum_ ? Text() : QString();
    if (lastText_.isEmpty()) {
        return;
    }
    painter.setFont(font_.value_or(font()));
    const int flags = Qt::AlignCenter | Qt::TextSingleLine;
    painter.setClipRect(bar);
    painter.setPen(textOnBarColour_);
    painter.drawText(inner, flags, lastText_);
    painter.setClipRect(rest);
    painter.setPen(textOnBackgroundColour_);
    painter.drawText(inner, flags, lastText_);
}

void TextProgressBar::resizeEvent(QResizeEvent* event) {
    lastBarWidth_ = -1;
    QWidget::resizeEvent(event);
}

void TextProgressBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowTitleChange) {
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace zep
