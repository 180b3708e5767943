#include "agent/AgentWindow.h"

#include "agent/AgentTexts.h"
#include "agent/Autostart.h"
#include "common/DebugLog.h"
#include "common/qt/LocalEndpoint.h"
#include "protocol/AgentFrame.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>

#include <algorithm>
#include <cstdio>

namespace zep {

AgentWindow::AgentWindow(AgentWindowOptions options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      popup_(options_.font) {
    searchTimer_.setSingleShot(true);
    connect(&searchTimer_, &QTimer::timeout, this, &AgentWindow::OnSearchTimeout);
    connect(&countdownTimer_, &QTimer::timeout, this, [this] { Countdown(kCountdownTick); });
    connect(&popup_, &CountdownPopup::clicked, this, &AgentWindow::OnPopupClicked);
    connect(&tray_, &TrayIcon::openRequested, this, &AgentWindow::OpenUtility);
    connect(&tray_, &TrayIcon::balloonClicked, this, &AgentWindow::OnBalloonClicked);
    popup_.SetLine(0, AgentText(kTextPopupRequested));
    popup_.SetLine(2, AgentText(kTextPopupClickToCancel));
    if (QAction* open = tray_.Menu()->defaultAction()) open->setFont(options_.boldFont);
}

AgentWindow::~AgentWindow() {
    // The link goes first: its threads may be waiting for this window.
    sock_.reset();
}

bool AgentWindow::Reload() {
    sock_.reset();
    target_ = std::make_unique<QtNotifyTarget>(
        [this](MessageId message, uint64_t wParam, int64_t lParam) { return OnMessage(message, wParam, lParam); });
    settings_ = ReadAgentSettings(options_.settingsPath);
    ReportSettings();
    if (!settings_.configured) {
        searchTimer_.stop();
        SetStatus(kTextNone, TrayIcon::kIconHidden, kTextNone);
        return false;
    }
    if (!options_.autostartFolder.empty() && !EnsureAutostart(options_.programPath, options_.autostartFolder)) {
        ShowAutostartFailure();
    }
    sock_ = std::make_unique<AgentConsoleLink>(settings_.sysHaid, target_.get(), settings_.target,
                                               options_.linkTiming);
    sock_->Open();
    SetStatus(kTextNone, TrayIcon::kIconSearching, kTextSearching);
    return true;
}

// What is wrong with the settings goes to standard error even without /debug: an agent that does not
// run must say why.
void AgentWindow::ReportSettings() {
    DebugLog(true, "KAVRO-WOL: settings %s: SYS_HAID %s WOL_HAID %s WOL_PORT %d OFF_TIME %d -> %s\n",
             options_.settingsPath.c_str(), FormatHaid(settings_.sysHaid).c_str(),
             FormatHaid(settings_.wolHaid).c_str(), settings_.wolPort, settings_.offTime,
             settings_.configured ? "configured" : "not configured");
    const auto report = [](const std::string& line) {
        if (DebugLogEnabled()) {
            DebugLog(true, "KAVRO-WOL: %s\n", line.c_str());
        } else {
            std::fprintf(stderr, "KAVRO-WOL: %s\n", line.c_str());
        }
    };
    for (const std::string& correction : settings_.corrections) report(correction);
    if (settings_.configured) return;
    for (const std::string& problem : settings_.problems) report(problem);
    report("the agent does not run until the configuration utility has set up wake-on-LAN for this PC");
}

void AgentWindow::OnReloadRequest() {
    if (!Reload()) emit closeRequested();
}

void AgentWindow::ShowAutostartFailure() {
    const QString text = AgentText(kTextAutostartFailed);
    const qsizetype lastBreak = text.lastIndexOf('\n');
    // Not modal: the agent keeps running unattended while the message waits for the user.
    auto* box = new QMessageBox(QMessageBox::Critical, text.mid(lastBreak + 1), text.left(lastBreak));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName("autostartFailure");
    box->open();
}

void AgentWindow::SetStatus(int balloonText, int icon, int tipText, const QString& detail) {
    searchTimer_.stop();
    status_ = icon;
    const ShownStatus next{balloonText, icon, tipText, detail};
    const bool changed = next != shown_;
    shown_ = next;
    if (icon == TrayIcon::kIconHidden) {
        tray_.Hide();
        return;
    }
    if (icon == TrayIcon::kIconSearching) searchTimer_.start(options_.searchTimeout);
    const auto text = [&detail](int id) {
        const QString value = AgentText(id);
        return value.contains(QLatin1String("%1")) ? value.arg(detail) : value;
    };
    tray_.SetIcon(icon);
    tray_.Show();
    if (const QString tip = text(tipText); !tip.isEmpty()) tray_.SetTooltip(tip);
    if (const QString balloon = text(balloonText); changed && !balloon.isEmpty()) tray_.ShowBalloon(balloon);
}

int64_t AgentWindow::OnMessage(MessageId message, uint64_t wParam, int64_t lParam) {
    if (message == Messages().agentReply) {
        if (wParam == AgentConsoleLink::kRxRegistration) {
            OnRegistration(reinterpret_cast<const uint8_t*>(static_cast<intptr_t>(lParam)));
        } else if (wParam == AgentConsoleLink::kRxPollAnswer) {
            OnPollAnswer(static_cast<int>(lParam));
        }
    } else if (message == Messages().agentTimeout && wParam == kAgentPoll) {
        SetStatus(kTextConnectionLost, TrayIcon::kIconWarning, kTextConnectionLost);
    } else if (message == Messages().agentReload) {
        OnReloadRequest();
    }
    return 0;
}

void AgentWindow::OnRegistration(const uint8_t* frame) {
    if (!sock_ || sock_->ConsoleAddress() != settings_.sysHaid) return;
    HardwareAddress pc{};
    std::copy_n(frame + kAgentRegistrationPcAddress, pc.size(), pc.begin());
    if (pc != settings_.wolHaid) return; // a frame for another PC
    const bool registered = HasAdapter(pc);
    sock_->SetRegistered(registered);
    if (registered) {
        SetStatus(kTextConnected, TrayIcon::kIconConnected, kTextConnected);
    } else {
        SetStatus(kTextAdapterMissing, TrayIcon::kIconWarning, kTextAdapterMissing);
    }
}

void AgentWindow::OnPollAnswer(int value) {
    if (value == 1 && !shutDownRequested_) {
        shutDownRequested_ = true;
        SetStatus(kTextShutDownRequested, TrayIcon::kIconShutDown, kTextShutDownRequested);
        Countdown(kCountdownStart, settings_.offTime);
        if (sock_) sock_->SendCountdown(settings_.offTime);
    } else if (value != 1 && shutDownRequested_) {
        shutDownRequested_ = false;
        SetStatus(kTextNone, TrayIcon::kIconConnected, kTextConnected);
        Countdown(kCountdownStop);
        popup_.hide();
    }
}

void AgentWindow::OnSearchTimeout() {
    if (sock_ && !IsZeroAddress(sock_->ConsoleAddress())) {
        SetStatus(kTextNotFound, TrayIcon::kIconWarning, kTextNotFound);
    }
}

void AgentWindow::OnPopupClicked() {
    countdownTimer_.stop();
    popup_.SetLine(1, QString());
    popup_.hide();
    // The request stays marked: the console must cancel before it can ask again.
    SetStatus(kTextCancelledByUser, TrayIcon::kIconConnected, kTextConnected);
}

void AgentWindow::OnBalloonClicked() {
    if (status_ == TrayIcon::kIconWarning) OpenUtility();
}

void AgentWindow::Countdown(int mode, int seconds) {
    switch (mode) {
    case kCountdownStop:
        countdownTimer_.stop();
        popup_.SetLine(1, QString());
        break;
    case kCountdownStart:
        countdownTimer_.stop();
        // The user always gets at least one second to cancel, whatever the settings say.
        countdown_ = std::max(seconds, 1);
        countdownTimer_.start(options_.countdownTick);
        popup_.ShowCentredOnTop();
        Countdown(kCountdownTick);
        break;
    case kCountdownTick: {
        const int shown = countdown_;
        if (countdown_ > 0) --countdown_;
        if (shown >= 1) {
            popup_.SetLine(1, CountdownText(shown));
            break;
        }
        const PowerOffResult result = ShutDownPc();
        if (result.accepted) {
            // logind is switching the PC off: asked once, never again.
            countdownTimer_.stop();
            popup_.SetLine(1, AgentText(kTextPowerOffAccepted));
            break;
        }
        // Refused (an inhibitor held for a moment, a policy): the timer keeps running, so the power-off
        // is asked for again every second until it goes, the user clicks the popup or the console
        // cancels. The popup says why, and the tray's tool tip too (where a long reason fits better).
        popup_.SetLine(1, AgentText(kTextPowerOffRefused).arg(result.reason));
        SetStatus(kTextNone, TrayIcon::kIconShutDown, kTextPowerOffRefused, result.reason);
        break;
    }
    default: break;
    }
}

PowerOffResult AgentWindow::ShutDownPc() {
    DebugLog(true, "KAVRO-WOL: switching the PC off\n");
    if (options_.powerOff == nullptr) return {false, QStringLiteral("no power-off action")};
    return options_.powerOff->ShutDownPc();
}

void AgentWindow::OpenUtility() {
    // A running utility listens under its title and raises its window when asked.
    if (!settings_.runHwnd.empty() && SendLocalRequest(QString::fromStdString(settings_.runHwnd), "SHOW", 500)) return;
    // A program with its arguments, never through a shell. The utility writes its path in quotes,
    // which the settings file gives back without them: a path that names a program as it stands is
    // that program, spaces and all.
    const QString command = QString::fromStdString(settings_.runProg);
    const QFileInfo whole(command);
    QStringList arguments =
        whole.isFile() && whole.isExecutable() ? QStringList{command} : QProcess::splitCommand(command);
    if (arguments.isEmpty()) return;
    const QString program = arguments.takeFirst();
    if (!QProcess::startDetached(program, arguments)) {
        DebugLog(true, "KAVRO-WOL: cannot start %s\n", program.toUtf8().constData());
    }
}

bool AgentWindow::HasAdapter(const HardwareAddress& address) const {
    AdapterRecord records[kMaxAdapterRecords];
    const int count = options_.network != nullptr ? SurveyNetworkAdapters(*options_.network, records)
                                                  : SurveyNetworkAdapters(records);
    for (int i = 0; i < count; ++i) {
        if (std::equal(address.begin(), address.end(), records[i].hardwareAddress)) return true;
    }
    return false;
}

} // namespace zep
