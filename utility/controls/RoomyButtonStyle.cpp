#include "utility/controls/RoomyButtonStyle.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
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

namespace {

// The property that keeps a message-box label's own text once it is shown as rich text.
constexpr const char* kPlainText = "zepPlainText";

} // namespace

void RoomyButtonStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    if (auto* box = qobject_cast<QMessageBox*>(widget)) {
        box->installEventFilter(this); // Ctrl+C copies the plain text
        return;
    }
    // The message and the informative text of a QMessageBox (Qt's names for its labels).
    auto* label = qobject_cast<QLabel*>(widget);
    if (label == nullptr || qobject_cast<QMessageBox*>(label->parentWidget()) == nullptr) return;
    const QString name = label->objectName();
    if (name != QLatin1String("qt_msgbox_label") && name != QLatin1String("qt_msgbox_informativelabel")) return;
    if (label->textFormat() == Qt::RichText || label->text().isEmpty()) return;
    if (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())) return;
    label->setProperty(kPlainText, label->text());
    label->setTextFormat(Qt::RichText);
    label->setText(WithLineSpacing(label->text()));
}

// Qt's own Ctrl+C would copy the spaced-out text's HTML: the box's title and texts as they were given.
bool RoomyButtonStyle::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (box == nullptr || event->type() != QEvent::KeyPress || !static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy))
        return QProxyStyle::eventFilter(watched, event);
    QStringList parts{box->windowTitle()};
    for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        const auto* label = box->findChild<QLabel*>(QLatin1String(name));
        if (label == nullptr || label->text().isEmpty()) continue;
        const QVariant plain = label->property(kPlainText);
        parts << (plain.isValid() ? plain.toString() : label->text());
    }
    QGuiApplication::clipboard()->setText(parts.join(QStringLiteral("\n\n")));
    return true;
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
