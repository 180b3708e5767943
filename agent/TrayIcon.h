#pragma once
// The agent's notification-area icon: icon, tool tip and balloon on request, a menu with "Open",
// and a click or double click on the icon that opens. It remembers what it shows, so the agent
// works (and tests can look) where the desktop has no notification area.

#include <QElapsedTimer>
#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

#include <memory>

class QMenu;

namespace zep {

class TrayIcon : public QObject {
    Q_OBJECT
public:
    // The status icons.
    enum Icon : int { kIconHidden = 0, kIconWarning = 202, kIconConnected = 203, kIconShutDown = 206, kIconSearching = 207 };
    static constexpr int kTooltipMax = 127;
    static constexpr int kBalloonMax = 255;
    static constexpr int kBalloonTimeoutMs = 10000;

    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    void SetIcon(int iconId);
    void SetTooltip(const QString& text);
    void ShowBalloon(const QString& text);
    void Show();
    void Hide();

    int IconId() const { return iconId_; }
    QIcon Icon() const;
    QString Tooltip() const { return tooltip_; }
    QString LastBalloon() const { return lastBalloon_; }
    int BalloonCount() const { return balloonCount_; }
    bool IsShown() const { return shown_; }
    QMenu* Menu() const { return menu_.get(); }

signals:
    void openRequested();  // "Open" from the menu, or a click or double click on the icon
    void balloonClicked(); // the user clicked the balloon

private:
    void OnActivated(QSystemTrayIcon::ActivationReason reason);

    std::unique_ptr<QMenu> menu_;
    QSystemTrayIcon* icon_; // a child of this object
    QElapsedTimer openedByClick_; // since a single click opened; its double click opens nothing more
    int iconId_ = kIconHidden;
    QString tooltip_;
    QString lastBalloon_;
    int balloonCount_ = 0;
    bool shown_ = false;
};

} // namespace zep
