#pragma once
// The utility's one view: choose a console (serial search, a COM port, a known console or an
// address), connect and disconnect, show what is happening in the status line, hold the settings
// pages, and turn the links' and function layer's notifications into what the user sees.

#include "common/qt/QtNotifyTarget.h"
#include "protocol/ConnectionSession.h"
#include "protocol/ConsoleFunctions.h"
#include "protocol/OfflineLink.h"
#include "utility/PageContainer.h"
#include "utility/SerialAccess.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace zep {

class BuildingWindow;
class SerialConsoleLink;
class UdpConsoleLink;
class UpdatePage;
class UtilityApp;

class MainForm : public QWidget, private ConnectionObserver {
    Q_OBJECT
public:
    static constexpr const char* kWindowTitle = "VELMOR+ZEP+FORM";
    // Colour of the reading progress in the status line.
    static inline const QColor kProgressColour{0, 0, 153};
    static constexpr int kStatusShortMs = 2000;

    MainForm(UtilityApp& app, ConsoleFunctions& function, SerialConsoleLink& serial, UdpConsoleLink& udp,
              QWidget* parent = nullptr);
    ~MainForm() override;

    // The handler of button 1136: disconnects, stops a search, or starts a connection from the
    // text of the port list.
    void OnConnectButton();
    // Connects to the console at a network address as if it was typed and Connect pressed: a
    // console in use is told goodbye first, offline edits are asked about as Connect asks.
    void ConnectTo(const QString& address);
    // The network address of the console the window is connected to ("10.0.0.5:65535"), else empty.
    QString NetworkAddressInUse() const;
    ConsoleFunctions& Function() { return function_; }
    // The "Building…" button: the building's consoles in a window of their own, made on first use.
    BuildingWindow* OpenBuildingWindow();
    // Rebuilds the port list: SERIAL, the serial ports, the device list, and the address in use.
    void RefreshPortList();
    // The serial ports changed: refresh the list, and disconnect (saying why) when the port in use is gone.
    void OnPortsChanged(const std::vector<uint8_t>& portsPresent);
    void SetStatusText(const QString& text, const QColor& colour = Qt::black, int durationMs = 0);
    // Closing the window: true when nothing is connected any more. Otherwise the goodbye to the
    // console starts (the window stays responsive) and the form closes its window again once the
    // goodbye is done.
    bool ReadyToClose();
    // Disconnects before the program ends: the goodbye to an identified console, waited for here
    // (at most kGoodbyeWait) while the link's messages are still handled.
    void Shutdown();
    // True while the goodbye to a console runs (after a disconnect, before the link is closed).
    bool SayingGoodbye() const;

    // The language list: fills it and applies the remembered language.
    void FillLanguageList();
    void SelectLanguage(const QString& language);
    void ApplyLanguage();

    QWidget* control(int id) const;
    PageContainer& Pages() { return *pages_; }
    QString StatusText() const;
    QColor StatusColour() const { return statusColour_; }
    NotifyTarget& Target() { return notify_; }

    // Offline editing: the pages edit a configuration file in place of a console
    // (utility/OfflineEditing.h opens and saves it and asks the questions). Nothing is sent.
    bool IsOffline() const { return function_.ActiveLink() == &offline_; }
    // Without a console, a search or a goodbye under way: a file may be opened offline.
    bool MayGoOffline() const;
    OfflineLink& Offline() { return offline_; }
    QString OfflineFile() const { return offlineFile_; }
    // The offline link holds the file's settings: the pages fill from it, the title names it.
    void EnterOffline(const QString& path);
    // The same settings now belong to this file (after "Save as…").
    void RenameOfflineFile(const QString& path);
    // Ends offline editing without asking: the pages are disabled, the title is the program's again.
    void LeaveOffline();
    // Asked before offline editing ends on Connect or on closing; false keeps the file open.
    void SetOfflineLeaveCheck(std::function<bool()> check) { offlineLeaveCheck_ = std::move(check); }

    // The console clock tick (timer 1858); public so tests can tick it.
    void OnClockTick();

    // How a serial port that cannot be opened is checked for a permission refusal (tests replace it).
    void SetSerialAccessCheck(std::function<SerialAccess(const std::string& devicePath)> check);

signals:
    // Every change of the status line (tests and the screenshot tool follow the progress with it).
    void statusTextChanged(const QString& text, const QColor& colour);
    // The export, import and factory-reset buttons (1031, 1032, 1033) and the comparison with a
    // file (1034) were pressed.
    void exportRequested();
    void importRequested();
    void compareRequested();
    void factoryResetRequested();
    // The user wants a configuration file imported without choosing it (the backup of an update).
    void importFileRequested(const QString& path);
    // The console answered a factory-data command with success (before the message box shows it).
    void factoryDataCarriedOut();
    // The file buttons of offline editing (1035 "Open file…", 1036 "Save", 1037 "Save as…").
    void openFileRequested();
    void saveRequested();
    void saveAsRequested();
    // Connect was pressed while the file was open offline: offline editing has ended, the
    // connection starts.
    void offlineLeftToConnect(const QString& path);
    // Every setting of the connected console has been read and the pages show them.
    void consoleReady();
    // The connection to a console has ended (after its goodbye).
    void consoleDisconnected();
    // The texts are in the language just chosen (windows of their own follow it).
    void languageApplied();


private:
    int64_t HandleMessage(MessageId message, uint64_t wParam, int64_t lParam);
    void BuildLayout();
    // What the form connects to a page or sets on it when the page is built.
    void OnPageBuilt(int tab);
    // The update page if it was built (no upload runs without it), else null.
    UpdatePage* BuiltUpdatePage() const;
    void StartConnection(const QString& text);
    // The port of the command line's /port= (SERIAL or COMn) becomes the chosen entry, and Connect
    // is pressed once the window runs.
    void ChooseStartPort(const QString& port);
    void StartSerialSearch(int port);
    void NoteSerialPortRefused();
    void CloseAttempt();
    // Disconnecting without waiting: the goodbye goes out and FinishDisconnect follows when it was
    // answered or at the latest after kGoodbyeWait.
    void StartDisconnect();
    void FinishDisconnect();
    void SetAvailability(PageAvailability mode);
    // Export, import, compare and factory reset as far as the connection and an upload allow.
    void EnableConsoleButtons();
    void ShowTitle();
    bool LinkAttachedUnidentified() const;
    QString ConnectingText() const;

    // ConnectionObserver
    void OnConsoleAnswered() override;
    void OnReadProgress(int percent) override;
    void OnReady() override;
    void OnFirmwareTooOld() override;
    void OnNotFound() override;
    void OnGivenUp() override;
    void OnStoppedAnswering() override;
    void OnReply(uint8_t messageNumber, int64_t value) override;
    void OnRequestTimedOut(int64_t messageNumber) override;

    UtilityApp& app_;
    ConsoleFunctions& function_;
    SerialConsoleLink& serial_;
    UdpConsoleLink& udp_;
    QtNotifyTarget notify_;
    ConnectionSession session_;

    QLabel* status_ = nullptr;
    QComboBox* ports_ = nullptr;
    QPushButton* connect_ = nullptr;
    QComboBox* languages_ = nullptr;
    QLabel* version_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* import_ = nullptr;
    QPushButton* compare_ = nullptr;
    QPushButton* factoryReset_ = nullptr;
    QPushButton* openFile_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* saveAs_ = nullptr;
    QPushButton* building_ = nullptr;
    BuildingWindow* buildingWindow_ = nullptr;
    PageContainer* pages_ = nullptr;

    OfflineLink offline_;
    QString offlineFile_;
    QString programTitle_; // the window's title when no file is open offline
    std::function<bool()> offlineLeaveCheck_;

    std::function<SerialAccess(const std::string&)> serialAccessCheck_ = CheckSerialAccess;
    bool serialPermissionDenied_ = false; // the search met a port this user may not open

    QColor statusColour_ = Qt::black;
    QTimer* statusTimer_ = nullptr;  // 1012
    QTimer* searchTimer_ = nullptr;  // 1136
    QTimer* clockTimer_ = nullptr;   // 1858
    QTimer* goodbyeTimer_ = nullptr; // runs while the goodbye is awaited
    bool closeWhenDone_ = false;     // the window waits for the goodbye to close
    QString connectAfterGoodbye_;    // ConnectTo: the address to connect to once the goodbye is done
    QString addressInUse_;           // the network address connected to, while it is
};

} // namespace zep
