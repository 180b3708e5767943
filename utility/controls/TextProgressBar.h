#pragma once
// A progress bar that paints itself: a sunken frame, the filled part, the remainder and a centred
// text that changes colour where the filled part ends. The caption template is the widget's window
// title ("Upload %d" shows "Upload 25%"); an override text replaces it until the next SetPos.

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>

namespace zep {

// The bar's text for a percentage: every "%d" of the template becomes the percentage followed by a
// per-cent sign and "%%" becomes "%"; everything else stays as written (the template comes from a
// language file and is never used as a printf format).
QString ProgressCaption(const QString& captionTemplate, int percent);

class TextProgressBar : public QWidget {
    Q_OBJECT

public:
    explicit TextProgressBar(QWidget* parent = nullptr);

    // Clears the override text, stores the position and repaints at once when the filled width or the
    // text changed (and always at 0 %). Returns the previous position.
    int SetPos(int position);
    int GetPos() const { return position_; }

    // The bar is painted only while minimum < maximum.
    void SetRange(int minimum, int maximum);
    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }

    // Drawn instead of the percentage text; the caller repaints.
    void SetOverrideText(const QString& text);
    const QString& OverrideText() const { return overrideText_; }

    // The text is drawn in a copy of font with normal weight; repaints at once.
    void SetTextFont(const QFont& font);

    // (position − minimum) / (maximum − minimum) × 100, truncated; 0 for an empty range.
    int Percent() const;
    // What the bar shows now: the override text, else the caption for the percentage, else nothing
    // at 0 %.
    QString Text() const;
    // Width of the filled part of a bar `width` pixels wide.
    int FilledWidth(int width) const;
    int LastBarWidth() const { return lastBarWidth_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::optional<QFont> font_;
    int lastBarWidth_ = -1;
    QString lastText_;
    int position_ = 0;
    int minimum_ = 0;
    int maximum_ = 100;
    QString overrideText_;
    QColor barColour_;
    QColor backgroundColour_;
    QColor textOnBackgroundColour_;
    QColor textOnBarColour_;
};

} // namespace zep
