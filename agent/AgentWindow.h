#pragma once
// The agent's window: reads the settings, owns the link to the console, shows the status in the
// notification area, runs the shut-down countdown popup and switches the PC off when it runs out.
// Everything here runs on the user-interface thread; the link reaches it through its messages.

#include "agent/AgentSettings.h"
#include "agent/CountdownPopup.h"
#include "agent/PowerOff.h"
#include "agent/TrayIcon.h"
#include "common/AdapterSurvey.h"
#include "common/qt/QtNotifyTarget.h"
#include "transport/AgentConsoleLink.h"

#include <QFont>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <string>

namespace zep {

struct AgentWindowOptions {
    std::string settingsPath = AgentSettingsPath();
    std::string autostartFolder;            // empty: no autostart entry is made (tests)
    std::string programPath;                // what the autostart entry starts
    AgentLinkTiming linkTiming;
    std::chrono::milliseconds searchTimeout{10000}; // "searching" turns into "not found"
    std::chrono::milliseconds countdownTick{1000};
    PowerOff* powerOff = nullptr;           // required
    const NetworkSource* network = nullptr; // null: this machine
    QFont font;     // the program's normal font (the popup's lines)
    QFont boldFont; // its bold font (the tray menu's default item)
};

class AgentWindow : public QObject {
    Q_OBJECT
public:
    enum CountdownMode : int { kCountdownStop = 0, kCountdownStart = 1, kCountdownTick = 2 };

    explicit AgentWindow(AgentWindowOptions options, QObject* parent = nullptr);
    ~AgentWindow() override;

    // Re-reads the settings and restarts the link; false when the settings are incomplete.
    bool Reload();
    // The utility asked for a reload: ends the agent (closeRequested) when the settings are incomplete.
    void OnReloadRequest();

    // Shows the status; detail fills a %1 in the balloon and tip texts. The balloon shows only when
    // the status changes, so a state the console reports every two seconds is told once.
    void SetStatus(int balloonText, int icon, int tipText, const QString& detail = {});
    void Countdown(int mode, int seconds = 0);
    PowerOffResult ShutDownPc();
    void OpenUtility();
    bool HasAdapter(const HardwareAddress& address) const;

    int Status() const { return status_; }
    bool ShutDownRequested() const { return shutDownRequested_; }
    const AgentSettings& Settings() const { return settings_; }
    TrayIcon& Tray() { return tray_; }
    CountdownPopup& Popup() { return popup_; }
    AgentConsoleLink* Socket() { return sock_.get(); }

signals:
    void closeRequested();

private:
    int64_t OnMessage(MessageId message, uint64_t wParam, int64_t lParam);
    void OnRegistration(const uint8_t* frame);
    void OnPollAnswer(int value);
    void OnSearchTimeout();
    void OnPopupClicked();
    void OnBalloonClicked();
    void ShowAutostartFailure();
    void ReportSettings();

    AgentWindowOptions options_;
    AgentSettings settings_;
    std::unique_ptr<QtNotifyTarget> target_; // one per link, so a replaced link's messages are dropped
    TrayIcon tray_;
    CountdownPopup popup_;
    QTimer searchTimer_;    // 316
    QTimer countdownTimer_; // 310
    std::unique_ptr<AgentConsoleLink> sock_;
    int status_ = TrayIcon::kIconHidden;
    struct ShownStatus {
        int balloonText = 0;
        int icon = TrayIcon::kIconHidden;
        int tipText = 0;
        QString detail;
        bool operator==(const ShownStatus&) const = default;
    };
    ShownStatus shown_;
    int countdown_ = 0;
    bool shutDownRequested_ = false;
};

} // namespace zep
