#include "agent/TrayIcon.h"

#include "common/DebugLog.h"
#include "common/qt/ProjectIcon.h"

#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QStyleHints>
#include <QSystemTrayIcon>

namespace zep {
namespace {

// The status icons drawn for the agent (resources/icons/tray-*.svg), numbered like the states.
QIcon StatusIcon(int iconId) {
    switch (iconId) {
    case TrayIcon::kIconWarning: return ProjectIcon(QStringLiteral("tray-202-warning"));
    case TrayIcon::kIconConnected: return ProjectIcon(QStringLiteral("tray-203-connected"));
    case TrayIcon::kIconShutDown: return ProjectIcon(QStringLiteral("tray-206-shutdown"));
    case TrayIcon::kIconSearching: return ProjectIcon(QStringLiteral("tray-207-searching"));
    default: return {};
    }
}

} // namespace

TrayIcon::TrayIcon(QObject* parent) : QObject(parent), menu_(std::make_unique<QMenu>()) {
    QAction* open = menu_->addAction(tr("Open"));
    menu_->setDefaultAction(open);
    connect(open, &QAction::triggered, this, &TrayIcon::openRequested);

    icon_ = new QSystemTrayIcon(this);
    icon_->setContextMenu(menu_.get());
    connect(icon_, &QSystemTrayIcon::activated, this, &TrayIcon::OnActivated);
    connect(icon_, &QSystemTrayIcon::messageClicked, this, &TrayIcon::balloonClicked);
    // The tray icon registers itself again when the desktop's notification area restarts.
}

TrayIcon::~TrayIcon() {
    icon_->hide();
    delete icon_; // before the menu it shows
}

void TrayIcon::OnActivated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        // A single click opens: a StatusNotifier tray reports nothing else.
        emit openRequested();
        openedByClick_.start(); // after the opening, however long that took
        break;
    case QSystemTrayIcon::DoubleClick: {
        // Where there are double clicks, their first click has come as a single click already.
        const bool sameGesture = openedByClick_.isValid() &&
                                 openedByClick_.elapsed() <= QGuiApplication::styleHints()->mouseDoubleClickInterval();
        openedByClick_.invalidate();
        if (!sameGesture) emit openRequested();
        break;
    }
    default: break;
    }
}

void TrayIcon::SetIcon(int iconId) {
    iconId_ = iconId;
    icon_->setIcon(StatusIcon(iconId));
}

QIcon TrayIcon::Icon() const { return icon_->icon(); }

void TrayIcon::SetTooltip(const QString& text) {
    tooltip_ = text.left(kTooltipMax);
    icon_->setToolTip(tooltip_);
}

void TrayIcon::ShowBalloon(const QString& text) {
    lastBalloon_ = text.left(kBalloonMax);
    ++balloonCount_;
    if (QSystemTrayIcon::supportsMessages() && QSystemTrayIcon::isSystemTrayAvailable()) {
        icon_->showMessage(QString(), lastBalloon_, QSystemTrayIcon::NoIcon, kBalloonTimeoutMs);
    } else {
        DebugLog(true, "KAVRO-WOL: %s\n", lastBalloon_.toUtf8().constData());
    }
}

void TrayIcon::Show() {
    shown_ = true;
    icon_->show();
}

void TrayIcon::Hide() {
    shown_ = false;
    icon_->hide();
}

} // namespace zep
