#include "utility/controls/RoomyButtonStyle.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>

namespace zep {

QSize RoomyButtonStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                                         const QWidget* widget) const {
    QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
    if (type == CT_PushButton) size.rwidth() += kExtraWidth;
    return size;
}

void RoomyButtonStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    // The message and the informative text of a QMessageBox (Qt's names for its labels).
    auto* label = qobject_cast<QLabel*>(widget);
    if (label == nullptr || qobject_cast<QMessageBox*>(label->parentWidget()) == nullptr) return;
    const QString name = label->objectName();
    if (name != QLatin1String("qt_msgbox_label") && name != QLatin1String("qt_msgbox_informativelabel")) return;
    if (label->textFormat() == Qt::RichText || label->text().isEmpty()) return;
    if (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())) return;
    label->setTextFormat(Qt::RichText);
    label->setText(WithLineSpacing(label->text()));
}

QString WithLineSpacing(const QString& text) {
    if (Qt::mightBeRichText(text)) return text;
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) lines << line.toHtmlEscaped();
    return QStringLiteral("<p style=\"margin:0; line-height:%1%;\">%2</p>")
        .arg(RoomyButtonStyle::kMessageLineHeight)
        .arg(lines.join(QStringLiteral("<br>")));
}

void UseRoomyButtonStyle() {
    if (dynamic_cast<RoomyButtonStyle*>(QApplication::style()) == nullptr)
        QApplication::setStyle(new RoomyButtonStyle); // the application owns it
}

} // namespace zep
