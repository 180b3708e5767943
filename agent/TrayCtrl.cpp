/*
 * Keeps the agent's notification-area icon and records what it shows: icon id, tool tip, last
 * balloon, balloon count and visibility. Icons are painted at run time by StatusIcon. The menu
 * offers Open, and a double click or Open emits openRequested, while a click on a balloon emits
 * balloonClicked. Balloons fall back to the debug log where the desktop cannot show them.
 */
#include "agent/TrayCtrl.h"

#include "common/DebugLog.h"

#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace zep {
namespace {

// A round badge in the status colour with a sign on it, drawn so no image files are needed.
QIcon StatusIcon(int iconId) {
    // Unknown ids, kIconHidden among them, get a grey badge with "?".
    QColor colour(120, 120, 120);
    QString sign = "?";
    switch (iconId) {
    case CTrayCtrl::kIconWarning: colour = QColor(230, 140, 0), sign = "!"; break;
    case CTrayCtrl::kIconConnected: colour = QColor(30, 150, 60), sign = QString::fromUtf8("\u2713"); break;
    case CTrayCtrl::kIconShutDown: colour = QColor(210, 30, 30), sign = QString::fromUtf8("\u23FB"); break;
    case CTrayCtrl::kIconSearching: colour = QColor(30, 90, 200), sign = "..."; break;
    default: break;
    }
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 30, 30);
    QFont font = painter.font();
    font.setBold(true);
    // A sign longer than one character, such as "...", is drawn at 12 pixels so it fits the
    // 30-pixel badge; a single-character sign is drawn at 20.
    font.setPixelSize(sign.size() > 1 ? 12 : 20);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, sign);
    painter.end();
    return QIcon(pixmap);
}

} // namespace

CTrayCtrl::CTrayCtrl(QObject* parent) : QObject(parent), menu_(std::make_unique<QMenu>()) {
    QAction* open = menu_->addAction(tr("Open"));
    menu_->setDefaultAction(open);
    connect(open, &QAction::triggered, this, &CTrayCtrl::openRequested);

    icon_ = std::make_unique<QSystemTrayIcon>();
    icon_->setContextMenu(menu_.get());
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a double click opens; a single click does nothing here.
        if (reason == QSystemTrayIcon::DoubleClick) emit openRequested();
    });
    connect(icon_.get(), &QSystemTrayIcon::messageClicked, this, &CTrayCtrl::balloonClicked);
    // The tray icon registers itself again when the desktop's notification area restarts.
}

CTrayCtrl::~CTrayCtrl() { icon_->hide(); }

void CTrayCtrl::SetIcon(int iconId) {
    iconId_ = iconId;
    icon_->setIcon(StatusIcon(iconId));
}

void CTrayCtrl::SetTooltip(const QString& text) {
    // The stored text is the truncated one, the same text the icon shows.
    tooltip_ = text.left(kTooltipMax);
    icon_->setToolTip(tooltip_);
}

void CTrayCtrl::ShowBalloon(const QString& text) {
    lastBalloon_ = text.left(kBalloonMax);
    // Counted even when the balloon only reaches the log.
    ++balloonCount_;
    if (QSystemTrayIcon::supportsMessages() && QSystemTrayIcon::isSystemTrayAvailable()) {
        icon_->showMessage(QString(), lastBalloon_, QSystemTrayIcon::NoIcon, kBalloonTimeoutMs);
    } else {
        DebugLog(true, "KAVRO-WOL: %s\n", lastBalloon_.toUtf8().constData());
    }
}

void CTrayCtrl::Show() {
    shown_ = true;
    icon_->show();
}

void CTrayCtrl::Hide() {
    shown_ = false;
    icon_->hide();
}

} // namespace zep
