#pragma once
// The platform's style with room beside a push button's text: Fusion leaves about three pixels on
// each side, so longer captions (Korean ones most) touched the button's border.

#include <QProxyStyle>

namespace zep {

class RoomyButtonStyle : public QProxyStyle {
public:
    static constexpr int kExtraWidth = 10; // five pixels more on each side of the text

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override;
};

// The whole application draws with it from here on (the utility's start and its window tests).
void UseRoomyButtonStyle();

} // namespace zep
