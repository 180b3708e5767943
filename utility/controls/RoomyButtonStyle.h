#pragma once
// The platform's style with room beside a push button's text: Fusion leaves about three pixels on
// each side, so longer captions (Korean ones most) touched the button's border. And room between the
// lines of a message box's text: every message box is polished by the application's style, which
// gives its plain text a line height of kMessageLineHeight percent (Korean lines touched).

#include <QProxyStyle>
#include <QString>

namespace zep {

class RoomyButtonStyle : public QProxyStyle {
public:
    static constexpr int kExtraWidth = 10;         // five pixels more on each side of the text
    static constexpr int kMessageLineHeight = 130; // percent of the font's line height

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Plain text as rich text whose lines (its own and wrapped ones) are kMessageLineHeight percent
// apart, HTML characters escaped. Rich text stays as it is.
QString WithLineSpacing(const QString& text);

// The whole application draws with it from here on (the utility's start and its window tests).
void UseRoomyButtonStyle();

} // namespace zep
