/*
 * Runs the agent's states between the link to the console, the tray icon and the countdown popup.
 * Reload reads the settings and, when they are complete, opens a CSockKavroWOL whose messages
 * reach OnMessage through a QtNotifyTarget. A registration frame for this PC turns the tray to
 * Connected or Warning. A poll answer of 1 starts the countdown, whose last tick calls the
 * power-off action, and any other answer withdraws it. SetStatus is the one place that sets the
 * tray icon and arms the single-shot search timer.
 */
#include "agent/KavroWolWnd.h"

#include "agent/AgentTexts.h"
#include "agent/Autostart.h"
#include "common/DebugLog.h"
#include "protocol/AgentFrame.h"

#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>

#include <algorithm>

namespace zep {

CKavroWolWnd::CKavroWolWnd(AgentWindowOptions options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      popup_(options_.font) {
    // Single shot: a search that runs out warns once, and only the next Searching status arms the
    // timer again.
    searchTimer_.setSingleShot(true);
    connect(&searchTimer_, &QTimer::timeout, this, &CKavroWolWnd::OnSearchTimeout);
    // Each tick of this repeating timer counts one second down on the popup.
    connect(&countdownTimer_, &QTimer::timeout, this, [this] { Countdown(kCountdownTick); });
    connect(&popup_, &CountdownPopup::clicked, this, &CKavroWolWnd::OnPopupClicked);
    connect(&tray_, &CTrayCtrl::openRequested, this, &CKavroWolWnd::OpenUtility);
    connect(&tray_, &CTrayCtrl::balloonClicked, this, &CKavroWolWnd::OnBalloonClicked);
    // Rows 0 and 2 never change; row 1 carries the seconds.
    popup_.SetLine(0, AgentText(kTextPopupRequested));
    popup_.SetLine(2, AgentText(kTextPopupClickToCancel));
}

CKavroWolWnd::~CKavroWolWnd() {
    // The link goes first: its threads may be waiting for this window.
    sock_.reset();
}

bool CKavroWolWnd::Reload() {
    // The old link holds a pointer to the old target, so the link is destroyed before that target
    // is replaced.
    sock_.reset();
    target_ = std::make_unique<QtNotifyTarget>(
        [this](MessageId message, uint64_t wParam, int64_t lParam) { return OnMessage(message, wParam, lParam); });
    settings_ = ReadAgentSettings(options_.settingsPath);
    DebugLog(true, "KAVRO-WOL: settings %s: SYS_HAID %s WOL_HAID %s WOL_PORT %d OFF_TIME %d -> %s\n",
             options_.settingsPath.c_str(), FormatHaid(settings_.sysHaid).c_str(),
             FormatHaid(settings_.wolHaid).c_str(), settings_.wolPort, settings_.offTime,
             settings_.configured ? "configured" : "not configured");
    // Incomplete settings hide the tray and leave no link; the caller decides whether that ends
    // the agent.
    if (!settings_.configured) {
        searchTimer_.stop();
        SetStatus(kTextNone, CTrayCtrl::kIconHidden, kTextNone);
        return false;
    }
    // An empty folder skips autostart. A failed write is reported, but the link still opens.
    if (!options_.autostartFolder.empty() && !EnsureAutostart(options_.programPath, options_.autostartFolder)) {
        ShowAutostartFailure();
    }
    sock_ = std::make_unique<CSockKavroWOL>(settings_.sysHaid, target_.get(), settings_.target, options_.linkTiming);
    sock_->Open();
    SetStatus(kTextNone, CTrayCtrl::kIconSearching, kTextSearching);
    return true;
}

void CKavroWolWnd::OnReloadRequest() {
    if (!Reload()) emit closeRequested();
}

void CKavroWolWnd::ShowAutostartFailure() {
    const QString text = AgentText(kTextAutostartFailed);
    // The text's last line becomes the title and the rest becomes the body: "A\nB" gives the title
    // "B" and the body "A".
    const qsizetype lastBreak = text.lastIndexOf('\n');
    // Not modal: the agent keeps running unattended while the message waits for the user.
    auto* box = new QMessageBox(QMessageBox::Critical, text.mid(lastBreak + 1), text.left(lastBreak));
    // Nothing else owns the box, so it deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName("autostartFailure");
    box->open();
}

void CKavroWolWnd::SetStatus(int balloonText, int icon, int tipText) {
    // Any status change ends a running search; only Searching starts it again.
    searchTimer_.stop();
    status_ = icon;
    if (icon == CTrayCtrl::kIconHidden) {
        tray_.Hide();
        return;
    }
    if (icon == CTrayCtrl::kIconSearching) searchTimer_.start(options_.searchTimeout);
    tray_.SetIcon(icon);
    tray_.Show();
    // An empty text keeps the previous tool tip and shows no balloon.
    if (const QString tip = AgentText(tipText); !tip.isEmpty()) tray_.SetTooltip(tip);
    if (const QString balloon = AgentText(balloonText); !balloon.isEmpty()) tray_.ShowBalloon(balloon);
}

int64_t CKavroWolWnd::OnMessage(MessageId message, uint64_t wParam, int64_t lParam) {
    if (message == Rwm().RWM_SOCKKAVROWOL__RXDATA) {
        if (wParam == CSockKavroWOL::kRxRegistration) {
            // For a registration, lParam carries the address of the received frame.
            OnRegistration(reinterpret_cast<const uint8_t*>(static_cast<intptr_t>(lParam)));
        } else if (wParam == CSockKavroWOL::kRxPollAnswer) {
            OnPollAnswer(static_cast<int>(lParam));
        }
    } else if (message == Rwm().RWM_SOCKKAVROWOL__RXTIMEOUT && wParam == kAgentPoll) {
        SetStatus(kTextConnectionLost, CTrayCtrl::kIconWarning, kTextConnectionLost);
    } else if (message == Rwm().RWM_KAVROWOL__RELOAD) {
        OnReloadRequest();
    }
    return 0;
}

void CKavroWolWnd::OnRegistration(const uint8_t* frame) {
    // Frames from any console other than the configured one are dropped.
    if (!sock_ || sock_->ConsoleAddress() != settings_.sysHaid) return;
    HardwareAddress pc{};
    std::copy_n(frame + kAgentRegistrationPcAddress, pc.size(), pc.begin());
    if (pc != settings_.wolHaid) return; // a frame for another PC
    // The PC counts as registered only when one of the surveyed adapters has this address.
    const bool registered = HasAdapter(pc);
    sock_->SetRegistered(registered);
    if (registered) {
        SetStatus(kTextConnected, CTrayCtrl::kIconConnected, kTextConnected);
    } else {
        SetStatus(kTextAdapterMissing, CTrayCtrl::kIconWarning, kTextAdapterMissing);
    }
}

void CKavroWolWnd::OnPollAnswer(int value) {
    // Acts only on a change: repeated answers of 1 during a running request neither restart the
    // countdown nor send it again.
    if (value == 1 && !shutDownRequested_) {
        shutDownRequested_ = true;
        SetStatus(kTextShutDownRequested, CTrayCtrl::kIconShutDown, kTextShutDownRequested);
        Countdown(kCountdownStart, settings_.offTime);
        // The console is told the configured seconds, not the one-second minimum the countdown may
        // use instead.
        if (sock_) sock_->SendCountdown(settings_.offTime);
    } else if (value != 1 && shutDownRequested_) {
        shutDownRequested_ = false;
        SetStatus(kTextNone, CTrayCtrl::kIconConnected, kTextConnected);
        Countdown(kCountdownStop);
        popup_.hide();
    }
}

void CKavroWolWnd::OnSearchTimeout() {
    // While the link has no console address (all zero), the status stays Searching, and the timer
    // is not armed again here.
    if (sock_ && !IsZeroAddress(sock_->ConsoleAddress())) {
        SetStatus(kTextNotFound, CTrayCtrl::kIconWarning, kTextNotFound);
    }
}

void CKavroWolWnd::OnPopupClicked() {
    countdownTimer_.stop();
    popup_.SetLine(1, QString());
    popup_.hide();
    // The request stays marked: the console must cancel before it can ask again.
    SetStatus(kTextCancelledByUser, CTrayCtrl::kIconConnected, kTextConnected);
}

void CKavroWolWnd::OnBalloonClicked() {
    // Only a warning balloon opens the utility.
    if (status_ == CTrayCtrl::kIconWarning) OpenUtility();
}

void CKavroWolWnd::Countdown(int mode, int seconds) {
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
        // With 3 seconds, the start tick shows 3, the timer ticks show 2 and then 1, and the
        // fourth tick finds 0 and calls the power-off.
        const int shown = countdown_--;
        if (shown < 1) {
            const int result = ShutDownPc();
            // Row 1 then shows the count left after the decrement and the power-off's return
            // value.
            popup_.SetLine(1, QString::asprintf("SYSTEM OFF %d = %d", countdown_, result));
        } else {
            popup_.SetLine(1, CountdownText(shown));
        }
        break;
    }
    default: break;
    }
}

int CKavroWolWnd::ShutDownPc() {
    DebugLog(true, "KAVRO-WOL: switching the PC off\n");
    // Without a power-off action nothing is switched off, and 0 is returned.
    return options_.powerOff != nullptr ? options_.powerOff->ShutDownPc() : 0;
}

void CKavroWolWnd::OpenUtility() {
    // A running utility listening on the local socket named in runHwnd is asked to show itself.
    // Each wait lasts at most 500 ms, and a failed connection falls through to starting runProg.
    if (!settings_.runHwnd.empty()) {
        QLocalSocket utility;
        utility.connectToServer(QString::fromStdString(settings_.runHwnd));
        if (utility.waitForConnected(500)) {
            utility.write("SHOW\n");
            utility.waitForBytesWritten(500);
            utility.disconnectFromServer();
            return;
        }
    }
    // A program with its arguments, never through a shell.
    QStringList arguments = QProcess::splitCommand(QString::fromStdString(settings_.runProg));
    // An empty command starts nothing.
    if (arguments.isEmpty()) return;
    const QString program = arguments.takeFirst();
    // A start that fails is only logged.
    if (!QProcess::startDetached(program, arguments)) {
        DebugLog(true, "KAVRO-WOL: cannot start %s\n", program.toUtf8().constData());
    }
}

bool CKavroWolWnd::HasAdapter(const HardwareAddress& address) const {
    AdapterRecord records[kMaxAdapterRecords];
    // options_.network, when set, is what gets surveyed; otherwise the one-argument survey is
    // used.
    const int count = options_.network != nullptr ? SurveyNetworkAdapters(*options_.network, records)
                                                  : SurveyNetworkAdapters(records);
    for (int i = 0; i < count; ++i) {
        // Compares the address byte for byte with the first address.size() bytes of each record.
        if (std::equal(address.begin(), address.end(), records[i].hardwareAddress)) return true;
    }
    return false;
}

} // namespace zep
