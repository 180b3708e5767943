#include "utility/controls/RoomyButtonStyle.h"

#include <QApplication>

namespace zep {

QSize RoomyButtonStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                                         const QWidget* widget) const {
    QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
    if (type == CT_PushButton) size.rwidth() += kExtraWidth;
    return size;
}

void UseRoomyButtonStyle() {
    if (dynamic_cast<RoomyButtonStyle*>(QApplication::style()) == nullptr)
        QApplication::setStyle(new RoomyButtonStyle); // the application owns it
}

} // namespace zep
