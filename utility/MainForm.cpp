#include "utility/MainForm.h"

#include "common/CommandLineOption.h"
#include "common/DebugLog.h"
#include "protocol/CommandCatalogue.h"
#include "transport/ConsoleAddress.h"
#include "transport/PortList.h"
#include "transport/SerialConsoleLink.h"
#include "transport/UdpConsoleLink.h"
#include "utility/AccessibleNames.h"
#include "utility/DeviceListEntries.h"
#include "utility/Language.h"
#include "utility/UtilityApp.h"
#include "utility/building/BuildingWindow.h"
#include "utility/building/ConsoleJobs.h"
#include "utility/pages/av/ProjectorPage.h"
#include "utility/pages/system/StartupPage.h"
#include "utility/pages/system/TouchLcdPage.h"
#include "utility/update/UpdatePage.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <ctime>
#include <utility>

namespace zep {
namespace {

constexpr int kMaxPortNumber = 255;
constexpr const char* kSerialEntry = "SERIAL";

// An option in its Windows form or its GNU form; empty when neither was given.
std::string StartOption(const char* windowsForm, const char* gnuForm) {
    const std::string value = GetCommandLineOption(windowsForm);
    return value.empty() ? GetCommandLineOption(gnuForm) : value;
}

} // namespace

MainForm::MainForm(UtilityApp& app, ConsoleFunctions& function, SerialConsoleLink& serial,
                   UdpConsoleLink& udp, QWidget* parent)
    : QWidget(parent), app_(app), function_(function), serial_(serial), udp_(udp),
      notify_([this](MessageId message, uint64_t wParam, int64_t lParam) {
          return HandleMessage(message, wParam, lParam);
      }),
      session_(function, *this) {
    setWindowTitle(QString::fromLatin1(kWindowTitle));

    statusTimer_ = new QTimer(this);
    statusTimer_->setSingleShot(true);
    connect(statusTimer_, &QTimer::timeout, this, [this] { SetStatusText(QString()); });
    searchTimer_ = new QTimer(this);
    searchTimer_->setSingleShot(true);
    connect(searchTimer_, &QTimer::timeout, this, [this] { serial_.OnSearchRetryTimer(); });
    clockTimer_ = new QTimer(this);
    clockTimer_->setInterval(1000);
    connect(clockTimer_, &QTimer::timeout, this, &MainForm::OnClockTick);
    goodbyeTimer_ = new QTimer(this);
    goodbyeTimer_->setSingleShot(true);
    goodbyeTimer_->setInterval(kGoodbyeWait);
    connect(goodbyeTimer_, &QTimer::timeout, this, &MainForm::FinishDisconnect);

    BuildLayout();
    version_->setText(QStringLiteral("V%1").arg(QString::fromLatin1(kProgramVersion)));

    // Both links report to this form.
    serial_.notifyTarget = &notify_;
    udp_.notifyTarget = &notify_;
    // The link starts the retry timer after a port could not be opened (or none was there).
    serial_.SetRetryTimer(
        [this](int, std::chrono::milliseconds interval) {
            NoteSerialPortRefused();
            searchTimer_->start(interval);
        },
        [this](int) { searchTimer_->stop(); });

    FillLanguageList();
    RefreshPortList();
    SetAvailability(PageAvailability::NotConnected);

    // Started with an address or a serial port: as if the user had chosen it and pressed Connect.
    const QString address = QString::fromStdString(StartOption("/ip=", "--ip="));
    const QString port = QString::fromStdString(StartOption("/port=", "--port="));
    if (!address.isEmpty()) {
        ports_->addItem(address);
        ports_->setCurrentIndex(ports_->count() - 1);
        QTimer::singleShot(0, this, &MainForm::OnConnectButton);
    } else if (!port.isEmpty()) {
        ChooseStartPort(port);
    }
}

MainForm::~MainForm() { Shutdown(); }

void MainForm::ChooseStartPort(const QString& port) {
    // SERIAL searches every port; COMn that one port, listed or not (a port plugged in later, or
    // one only the search can open, is still tried). Anything else is said and nothing starts.
    const QString entry = port.trimmed().toUpper();
    const bool serial = entry == QLatin1String(kSerialEntry);
    bool isNumber = false;
    const int number = entry.startsWith(QLatin1String("COM")) ? entry.mid(3).toInt(&isNumber, 10) : 0;
    if (!serial && !(isNumber && number >= 1 && number <= kMaxPortNumber)) {
        SetStatusText(LangFormat("IDS_MSG_PORT_OPTION_INVALID", port));
        return;
    }
    const QString text = serial ? QString::fromLatin1(kSerialEntry) : QStringLiteral("COM%1").arg(number);
    int index = ports_->findText(text, Qt::MatchFixedString);
    if (index < 0) {
        ports_->addItem(text, serial ? 0 : number);
        index = ports_->count() - 1;
    }
    ports_->setCurrentIndex(index);
    QTimer::singleShot(0, this, &MainForm::OnConnectButton);
}

void MainForm::BuildLayout() {
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(8, 8, 8, 8);

    // Top row: status line, port list and the connect button in a frame.
    auto* top = new QFrame(this);
    top->setObjectName(QStringLiteral("1011"));
    top->setFrameShape(QFrame::StyledPanel);
    auto* topRow = new QHBoxLayout(top);
    status_ = new QLabel(top);
    status_->setObjectName(QStringLiteral("1012"));
    status_->setMinimumWidth(280);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ports_ = new QComboBox(top);
    ports_->setObjectName(QStringLiteral("1135"));
    ports_->setEditable(true);
    ports_->setInsertPolicy(QComboBox::NoInsert);
    ports_->setMinimumWidth(260);
    ports_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    SetAccessibleNameKey(ports_, "IDS_ACC_PORT_LIST");
    connect_ = new QPushButton(top);
    connect_->setObjectName(QStringLiteral("1136"));
    connect_->setDefault(true);
    connect(connect_, &QPushButton::clicked, this, &MainForm::OnConnectButton);
    connect(ports_->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (ports_->isEnabled()) OnConnectButton();
    });
    topRow->addWidget(status_, 1);
    topRow->addWidget(ports_);
    topRow->addWidget(connect_);
    form->addWidget(top);

    pages_ = new PageContainer(function_, this);
    // Each page is built when it is first shown (or asked for): what the form connects to it then.
    connect(pages_, &PageContainer::pageBuilt, this, &MainForm::OnPageBuilt);
    form->addWidget(pages_, 1);

    // Bottom row: language, version, and the three buttons for the whole settings image.
    auto* bottom = new QHBoxLayout;
    languages_ = new QComboBox(this);
    languages_->setObjectName(QStringLiteral("10068"));
    SetAccessibleNameKey(languages_, "IDS_ACC_LANGUAGE");
    connect(languages_, &QComboBox::activated, this,
            [this](int index) { SelectLanguage(languages_->itemText(index)); });
    version_ = new QLabel(this);
    version_->setObjectName(QStringLiteral("10094"));
    QFont bold = version_->font();
    bold.setBold(true);
    version_->setFont(bold);
    export_ = new QPushButton(this);
    export_->setObjectName(QStringLiteral("1031"));
    import_ = new QPushButton(this);
    import_->setObjectName(QStringLiteral("1032"));
    factoryReset_ = new QPushButton(this);
    factoryReset_->setObjectName(QStringLiteral("1033"));
    compare_ = new QPushButton(this);
    compare_->setObjectName(QStringLiteral("1034"));
    connect(export_, &QPushButton::clicked, this, &MainForm::exportRequested);
    connect(import_, &QPushButton::clicked, this, &MainForm::importRequested);
    connect(compare_, &QPushButton::clicked, this, &MainForm::compareRequested);
    connect(factoryReset_, &QPushButton::clicked, this, &MainForm::factoryResetRequested);
    // The file of offline editing, apart from the buttons that need a console.
    openFile_ = new QPushButton(this);
    openFile_->setObjectName(QStringLiteral("1035"));
    save_ = new QPushButton(this);
    save_->setObjectName(QStringLiteral("1036"));
    saveAs_ = new QPushButton(this);
    saveAs_->setObjectName(QStringLiteral("1037"));
    connect(openFile_, &QPushButton::clicked, this, &MainForm::openFileRequested);
    connect(save_, &QPushButton::clicked, this, &MainForm::saveRequested);
    connect(saveAs_, &QPushButton::clicked, this, &MainForm::saveAsRequested);
    building_ = new QPushButton(this);
    building_->setObjectName(QStringLiteral("building"));
    connect(building_, &QPushButton::clicked, this, &MainForm::OpenBuildingWindow);
    bottom->addWidget(languages_);
    bottom->addSpacing(12);
    bottom->addWidget(version_);
    bottom->addStretch(1);
    bottom->addWidget(building_);
    bottom->addSpacing(12);
    bottom->addWidget(openFile_);
    bottom->addWidget(save_);
    bottom->addWidget(saveAs_);
    bottom->addSpacing(12);
    bottom->addWidget(export_);
    bottom->addWidget(compare_);
    bottom->addWidget(import_);
    bottom->addWidget(factoryReset_);
    form->addLayout(bottom);
}

BuildingWindow* MainForm::OpenBuildingWindow() {
    if (buildingWindow_ == nullptr) {
        buildingWindow_ = new BuildingWindow(this, ZepCliPath(), BuildingWindow::StandardDialogs(), this);
        // A first look: the installation's list, when this window has not been given another.
        if (buildingWindow_->ListPath().isEmpty()) {
            const QString list = DeviceListPath(app_.resourceFolder());
            if (QFileInfo(list).isFile()) buildingWindow_->OpenList(list);
        }
    }
    buildingWindow_->show();
    buildingWindow_->raise();
    buildingWindow_->activateWindow();
    return buildingWindow_;
}

void MainForm::OnPageBuilt(int tab) {
    switch (tab) {
    case PageContainer::kTabTouchLcd:
        pages_->BuiltAs<TouchLcdPage>(tab)->ShowRtcButtons(app_.RtcInitSetting() != 0);
        break;
    case PageContainer::kTabProjector1:
        // The projector 1 page's import, while the projector is controlled by infrared, is this import.
        connect(pages_->BuiltAs<ProjectorPage>(tab), &ProjectorPage::configurationImportRequested, this,
                &MainForm::importRequested);
        break;
    case PageContainer::kTabUpdate: {
        UpdatePage* update = pages_->BuiltAs<UpdatePage>(tab);
        // The console installs new firmware and restarts: the connection closes. The settings saved
        // before the update go back through the import, and a shipping-state reset reads them again.
        connect(update, &UpdatePage::disconnectRequested, this, &MainForm::OnConnectButton);
        connect(update, &UpdatePage::restoreRequested, this, &MainForm::importFileRequested);
        // While firmware goes to the console, the update page alone talks to it.
        connect(update, &UpdatePage::uploadRunning, this, [this](bool running) {
            pages_->LockForUpload(running);
            EnableConsoleButtons();
        });
        connect(this, &MainForm::factoryDataCarriedOut, update, &UpdatePage::OnFactoryDataCarriedOut);
        break;
    }
    default:
        break;
    }
}

UpdatePage* MainForm::BuiltUpdatePage() const { return pages_->BuiltAs<UpdatePage>(PageContainer::kTabUpdate); }

QWidget* MainForm::control(int id) const {
    if (id == PageContainer::kControlId) return pages_;
    return findChild<QWidget*>(QString::number(id));
}

// ---------------------------------------------------------------------------------------------
// Status line and languages

void MainForm::SetStatusText(const QString& text, const QColor& colour, int durationMs) {
    statusColour_ = text.isEmpty() ? QColor(Qt::black) : colour;
    statusTimer_->stop();
    QPalette palette = status_->palette();
    palette.setColor(QPalette::WindowText, statusColour_);
    status_->setPalette(palette);
    status_->setText(text);
    if (durationMs > 0) statusTimer_->start(durationMs);
    emit statusTextChanged(text, statusColour_);
}

QString MainForm::StatusText() const { return status_->text(); }

void MainForm::FillLanguageList() {
    languages_->clear();
    languages_->addItems(AvailableLanguages(app_.programFolder()));
    const QString remembered = app_.RememberedLanguage();
    const StartLanguage start = ChooseStartLanguage(app_.programFolder(), remembered, QLocale().language());
    if (start.language.isEmpty()) return;
    languages_->setCurrentText(start.language);
    if (!start.fellBack && start.language == remembered) {
        // The choice is remembered as it is: used without writing it again (a write waits for the disk).
        SetCurrentLanguageFile(LanguageFilePath(app_.programFolder(), start.language));
        ApplyLanguage();
        return;
    }
    if (!start.fellBack) {
        SelectLanguage(start.language);
        return;
    }
    // The remembered choice stays as it is, for when its file is back; this run uses the fallback.
    SetCurrentLanguageFile(LanguageFilePath(app_.programFolder(), start.language));
    ApplyLanguage();
    DebugLog(true, "language: \"%s\" has no usable file, %s is used\n", remembered.toUtf8().constData(),
             start.language.toUtf8().constData());
    SetStatusText(LangFormat(start.unusableFile ? "IDS_MSG_LANGUAGE_UNUSABLE" : "IDS_MSG_LANGUAGE_FALLBACK", remembered));
}

void MainForm::SelectLanguage(const QString& language) {
    UseLanguage(app_.programFolder(), app_.languageChoiceFile(), QString::fromLatin1(kApplicationTitle), language);
    languages_->setCurrentText(language); // also when chosen other than through the list
    ApplyLanguage();
}

void MainForm::ApplyLanguage() {
    // Qt's own dialogs and buttons (file dialogs, message boxes) in the same language.
    UseQtTranslations(QFileInfo(CurrentLanguageFile()).completeBaseName());
    pages_->ApplyLanguage();
    connect_->setText(LangText("IDC_BUTTON_CONNECT"));
    export_->setText(LangText("IDC_BUTTON_SAVE"));
    import_->setText(LangText("IDC_BUTTON_LOAD"));
    compare_->setText(LangText("IDC_BUTTON_COMPARE"));
    factoryReset_->setText(LangText("IDC_BUTTON_FACTORYRESET"));
    openFile_->setText(LangText("IDC_BUTTON_OPENFILE"));
    save_->setText(LangText("IDC_BUTTON_SAVEFILE"));
    saveAs_->setText(LangText("IDC_BUTTON_SAVEFILEAS"));
    building_->setText(LangText("IDC_BUTTON_BUILDING"));
    if (IsOffline()) {
        ShowTitle();
        SetStatusText(LangFormat("IDS_MSG_OFFLINE", QFileInfo(offlineFile_).fileName()));
    }
    // The names of the widgets built by hand, here and on the pages.
    RenameAccessibleWidgets(this);
    emit languageApplied();
}

// ---------------------------------------------------------------------------------------------
// Port list and connecting

void MainForm::RefreshPortList() {
    const QString remembered = ports_->currentText();
    const int rememberedPort = ports_->currentData().toInt();
    ports_->clear();
    ports_->addItem(QString::fromLatin1(kSerialEntry));
    const PortComboFill serialPorts = FillPortCombo(rememberedPort);
    for (const PortComboItem& item : serialPorts.items)
        ports_->addItem(QString::fromStdString(item.text), item.portNumber);
    // FillPortCombo keeps the serial port that was selected, or the first one.
    if (serialPorts.selectedIndex >= 0) ports_->setCurrentIndex(serialPorts.selectedIndex + 1);
    ports_->addItems(ReadDeviceList(DeviceListPath(app_.resourceFolder())));

    for (int i = 0; i < ports_->count(); ++i) {
        if (ports_->itemText(i).compare(remembered, Qt::CaseInsensitive) == 0) {
            ports_->setCurrentIndex(i);
            return;
        }
    }
    if (!remembered.isEmpty() && function_.UdpLink() != nullptr && udp_.linkInfo.address != 0) {
        ports_->addItem(remembered);
        ports_->setCurrentIndex(ports_->count() - 1);
    }
}

void MainForm::OnPortsChanged(const std::vector<uint8_t>& portsPresent) {
    RefreshPortList();
    const int inUse = function_.ConnectedPortNumber();
    if (!function_.IsDeviceReady() || inUse <= 0) return;
    if (std::find(portsPresent.begin(), portsPresent.end(), inUse) != portsPresent.end()) return;
    // No goodbye can reach a console whose port is gone: the link closes at once.
    if (UpdatePage* update = BuiltUpdatePage()) update->OnConnectionDropped();
    ports_->setEnabled(true);
    searchTimer_->stop();
    FinishDisconnect();
    SetAvailability(PageAvailability::NotConnected);
    // Said until the user acts: a connection that ends by itself needs its reason on screen.
    SetStatusText(LangFormat("IDS_MSG_COMREMOVED", QStringLiteral("COM%1").arg(inUse)));
}

void MainForm::SetSerialAccessCheck(std::function<SerialAccess(const std::string&)> check) {
    serialAccessCheck_ = std::move(check);
}

// A port the search could not open: when this user may not use it, say how to fix that. It is the
// most common first-use failure on Linux, and a search that only "finds nothing" hides it.
void MainForm::NoteSerialPortRefused() {
    if (!serial_.IsSearching() || serial_.IsOpen()) return;
    const int port = serial_.portNumber;
    const std::string device = DevicePathForPort(port);
    const SerialAccess access = serialAccessCheck_(device);
    if (!access.denied) return;
    serialPermissionDenied_ = true;
    const QString group = QString::fromStdString(access.group);
    SetStatusText(LangFormat("IDS_MSG_COMPERMISSION", QStringLiteral("COM%1").arg(port), device, group, group));
}

bool MainForm::LinkAttachedUnidentified() const {
    return function_.UdpLink() != nullptr || (function_.SerialLink() != nullptr && serial_.OpenPortNumber() > 0);
}

void MainForm::OnConnectButton() {
    if (IsOffline()) {
        if (offlineLeaveCheck_ && !offlineLeaveCheck_()) return;
        const QString file = offlineFile_;
        LeaveOffline();
        emit offlineLeftToConnect(file);
    }
    if (function_.IsDeviceReady()) {
        ports_->setEnabled(true);
        StartDisconnect();
        SetStatusText(LangText("IDS_MSG_DISCONNECT"), Qt::black, kStatusShortMs);
        SetAvailability(PageAvailability::NotConnected);
        return;
    }
    // A click while the goodbye still runs ends it now and goes on to connect.
    if (SayingGoodbye()) FinishDisconnect();
    if (serial_.IsSearching()) {
        ports_->setEnabled(true);
        serial_.StopSearch();
        SetStatusText(QString());
        CloseAttempt();
        return;
    }
    if (LinkAttachedUnidentified()) {
        ports_->setEnabled(true);
        SetStatusText(QString());
        CloseAttempt();
        return;
    }
    StartConnection(ports_->currentText());
}

void MainForm::ConnectTo(const QString& address) {
    if (IsOffline()) {
        if (offlineLeaveCheck_ && !offlineLeaveCheck_()) return;
        const QString file = offlineFile_;
        LeaveOffline();
        emit offlineLeftToConnect(file);
    }
    if (NetworkAddressInUse() == address.trimmed() && function_.IsDeviceReady()) return;
    ports_->setEditText(address.trimmed());
    if (function_.IsDeviceReady() || serial_.IsSearching() || LinkAttachedUnidentified() || SayingGoodbye()) {
        // The connection starts once the goodbye is done (FinishDisconnect).
        connectAfterGoodbye_ = address.trimmed();
        if (!SayingGoodbye()) CloseAttempt();
        return;
    }
    StartConnection(address.trimmed());
}

QString MainForm::NetworkAddressInUse() const {
    return function_.ActiveLink() == &udp_ && function_.IsDeviceReady() ? addressInUse_ : QString();
}

void MainForm::CloseAttempt() {
    ports_->setEnabled(true);
    StartDisconnect();
    SetAvailability(PageAvailability::NotConnected);
}

void MainForm::StartDisconnect() {
    // The upload's worker sends through the link: it stops before the goodbye.
    if (UpdatePage* update = BuiltUpdatePage()) update->ResetUpload(false);
    searchTimer_->stop();
    session_.Reset();
    if (function_.BeginDisconnect()) {
        goodbyeTimer_->start();
        return;
    }
    FinishDisconnect();
}

void MainForm::FinishDisconnect() {
    goodbyeTimer_->stop();
    if (UpdatePage* update = BuiltUpdatePage()) update->ResetUpload(false);
    function_.FinishDisconnect();
    session_.Reset();
    openFile_->setEnabled(MayGoOffline()); // the goodbye kept it disabled
    addressInUse_.clear();
    emit consoleDisconnected();
    if (!connectAfterGoodbye_.isEmpty() && !closeWhenDone_) {
        const QString next = std::exchange(connectAfterGoodbye_, QString());
        ports_->setEditText(next);
        // Not from inside the link's message that ended the goodbye.
        QMetaObject::invokeMethod(this, [this, next] { StartConnection(next); }, Qt::QueuedConnection);
    }
    if (closeWhenDone_) {
        closeWhenDone_ = false;
        // Not from inside the link's message that ended the goodbye: the window closes after it.
        QMetaObject::invokeMethod(window(), &QWidget::close, Qt::QueuedConnection);
    }
}

bool MainForm::SayingGoodbye() const { return goodbyeTimer_->isActive(); }

void MainForm::StartConnection(const QString& text) {
    if (text.compare(QLatin1String(kSerialEntry), Qt::CaseInsensitive) == 0) {
        StartSerialSearch(SerialConsoleLink::kSearchAllPorts);
        return;
    }
    // A serial port name is recognised in capitals only; "com3" is tried as a network address.
    if (text.startsWith(QLatin1String("COM"))) {
        QString digits = text;
        digits.remove(QLatin1String("COM"));
        bool isNumber = false;
        const int port = digits.toInt(&isNumber, 10);
        if (isNumber && port >= 1 && port <= kMaxPortNumber) StartSerialSearch(port);
        return;
    }

    QString address;
    const int selected = ports_->findText(text, Qt::MatchExactly);
    if (selected >= 0 && ports_->currentIndex() == selected) {
        address = AddressOfEntry(text);
    } else {
        // Typed: a known entry with that address becomes selected, else the text becomes an entry.
        address = text.trimmed();
        int match = -1;
        for (int i = 0; i < ports_->count() && match < 0; ++i)
            if (AddressOfEntry(ports_->itemText(i)).compare(address, Qt::CaseInsensitive) == 0) match = i;
        if (match < 0) {
            ports_->addItem(address);
            match = ports_->count() - 1;
        }
        ports_->setCurrentIndex(match);
    }
    // An address that cannot be used says why, until the user acts: it is what they must correct.
    const auto refuse = [this](const char* key, const QString& what) { SetStatusText(LangFormat(key, what)); };
    switch (CheckConsoleAddress(address.toStdString())) {
    case ConsoleAddressProblem::Malformed: return refuse("IDS_MSG_ADDRESS_INVALID", address);
    case ConsoleAddressProblem::PortOutOfRange: return refuse("IDS_MSG_ADDRESS_PORT", address);
    case ConsoleAddressProblem::HostNotFound: return refuse("IDS_MSG_ADDRESS_HOST", address);
    case ConsoleAddressProblem::None: break;
    }
    if (udp_.Connect(address.toStdString()) == 0) return refuse("IDS_MSG_ADDRESS_SOCKET", address);
    addressInUse_ = address;
    ports_->setEnabled(false);
    openFile_->setEnabled(false);
    SetStatusText(LangText("IDS_MSG_TCPSEARCH"));
    function_.SetSerialLink(nullptr);
    function_.SetUdpLink(&udp_);
    function_.SendHello();
}

void MainForm::StartSerialSearch(int port) {
    serialPermissionDenied_ = false;
    ports_->setEnabled(false);
    openFile_->setEnabled(false);
    function_.SetUdpLink(nullptr);
    function_.SetSerialLink(&serial_);
    if (serial_.Search(port, true) != 0) {
        SetStatusText(LangText("IDS_MSG_SEARCH"));
    } else {
        SetStatusText(LangText("IDS_MSG_COMNOTFOUND"));
    }
}

void MainForm::SetAvailability(PageAvailability mode) {
    const bool offline = IsOffline();
    EnableConsoleButtons();
    openFile_->setEnabled(MayGoOffline());
    save_->setEnabled(offline);
    saveAs_->setEnabled(offline);
    pages_->UpdatePageAvailability(offline ? PageAvailability::Offline : mode);
}

void MainForm::EnableConsoleButtons() {
    const bool offline = IsOffline();
    const bool connected = function_.IsDeviceReady() && !offline;
    // Import and factory reset write to the console: not between the blocks of a firmware upload.
    const bool writable = connected && !pages_->UploadRunning();
    export_->setEnabled(connected);
    import_->setEnabled(writable);
    // The offline settings compare with another file as a console's do.
    compare_->setEnabled(connected || offline);
    factoryReset_->setEnabled(writable);
}

// ---------------------------------------------------------------------------------------------
// Offline editing

bool MainForm::MayGoOffline() const {
    if (IsOffline()) return true;
    return function_.ActiveLink() == nullptr && !serial_.IsSearching() && !SayingGoodbye();
}

void MainForm::EnterOffline(const QString& path) {
    offlineFile_ = path;
    function_.SetUdpLink(nullptr);
    function_.SetSerialLink(&offline_);
    SetAvailability(PageAvailability::Offline);
    ShowTitle();
    // Said until the user acts: the window must not look connected.
    SetStatusText(LangFormat("IDS_MSG_OFFLINE", QFileInfo(path).fileName()));
}

void MainForm::RenameOfflineFile(const QString& path) {
    offlineFile_ = path;
    ShowTitle();
    SetStatusText(LangFormat("IDS_MSG_OFFLINE", QFileInfo(path).fileName()));
}

void MainForm::LeaveOffline() {
    if (!IsOffline()) return;
    function_.SetSerialLink(nullptr);
    offline_.ClearState();
    offlineFile_.clear();
    SetAvailability(PageAvailability::NotConnected);
    ShowTitle();
    SetStatusText(QString());
}

void MainForm::ShowTitle() {
    QWidget* top = window();
    if (programTitle_.isEmpty()) programTitle_ = top->windowTitle();
    if (!IsOffline()) {
        top->setWindowTitle(programTitle_);
        return;
    }
    top->setWindowTitle(LangFormat("IDS_TITLE_OFFLINE", QFileInfo(offlineFile_).fileName(), programTitle_));
}

bool MainForm::ReadyToClose() {
    if (IsOffline()) {
        if (offlineLeaveCheck_ && !offlineLeaveCheck_()) return false;
        LeaveOffline();
    }
    clockTimer_->stop();
    serial_.StopSearch();
    if (!SayingGoodbye() && function_.ActiveLink() != nullptr) StartDisconnect();
    if (!SayingGoodbye()) return true;
    closeWhenDone_ = true;
    return false;
}

void MainForm::Shutdown() {
    if (IsOffline()) {
        // No console to say goodbye to.
        function_.SetSerialLink(nullptr);
        offline_.ClearState();
    }
    clockTimer_->stop();
    serial_.StopSearch();
    searchTimer_->stop();
    closeWhenDone_ = false;
    if (!SayingGoodbye() && function_.ActiveLink() != nullptr) StartDisconnect();
    // The window's event loop may have ended already: wait here for the goodbye, still handling
    // the link's messages; the goodbye timer ends the wait at the latest.
    while (SayingGoodbye()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// ---------------------------------------------------------------------------------------------
// Notifications

int64_t MainForm::HandleMessage(MessageId message, uint64_t wParam, int64_t lParam) {
    if (!serial_.HandleHostMessage(message, wParam, lParam) && !udp_.HandleHostMessage(message, wParam, lParam))
        session_.HandleMessage(message, wParam, lParam);
    // The link's message may have been the goodbye's answer.
    if (SayingGoodbye() && function_.GoodbyeDone()) FinishDisconnect();
    return 0;
}

QString MainForm::ConnectingText() const {
    return LangText(function_.UdpLink() != nullptr ? "IDS_MSG_TCPCONNECTION" : "IDS_MSG_CONNECT");
}

void MainForm::OnConsoleAnswered() { SetStatusText(ConnectingText(), kProgressColour); }

void MainForm::OnReadProgress(int percent) {
    // A block that was on its way when the user disconnected says nothing more.
    if (SayingGoodbye()) return;
    SetStatusText(QStringLiteral("%1 [%2%]").arg(ConnectingText()).arg(percent), kProgressColour);
}

void MainForm::OnReady() {
    SetStatusText(QString());
    SetAvailability(PageAvailability::Connected);
    emit consoleReady();
}

void MainForm::OnFirmwareTooOld() {
    SetStatusText(QString());
    SetAvailability(PageAvailability::UpdateOnly);
}

void MainForm::OnNotFound() {
    // Stays until the user acts; a port this user may not open keeps its own explanation.
    if (function_.UdpLink() != nullptr) {
        SetStatusText(LangText("IDS_MSG_TCPNOTFOUND"));
    } else if (!serialPermissionDenied_) {
        SetStatusText(LangText("IDS_MSG_COMNOTFOUND"));
    }
    serial_.StopSearch();
    CloseAttempt();
}

void MainForm::OnGivenUp() {
    if (UpdatePage* update = BuiltUpdatePage()) update->OnConnectionDropped();
    OnConnectButton();
}

void MainForm::OnStoppedAnswering() {
    if (UpdatePage* update = BuiltUpdatePage()) update->OnConnectionDropped();
    ports_->setEnabled(true);
    StartDisconnect();
    SetAvailability(PageAvailability::NotConnected);
    SetStatusText(LangText("IDS_MSG_NOANSWER")); // stays until the user acts
}

void MainForm::OnRequestTimedOut(int64_t messageNumber) {
    if (messageNumber == kMsgFlashData) pages_->DispatchFirmwareTimeout();
}

void MainForm::OnReply(uint8_t messageNumber, int64_t value) {
    const bool connected = function_.IsDeviceReady();
    const LinkInformation* info = function_.GetLinkInfo();
    switch (messageNumber) {
    case kMsgSystemCommand:
        if (value & kFactoryDataResultBit) {
            // After the reset button every setting is read again: the pages wait for the new image
            // as after connecting, so that no old value is written back.
            emit factoryDataCarriedOut();
            if (!function_.IsDeviceReady()) SetAvailability(PageAvailability::NotConnected);
            QMessageBox::information(this, LangCaption("IDS_MSG_FACTORYDATA_SUCCESS"),
                                     LangMessage("IDS_MSG_FACTORYDATA_SUCCESS"));
        }
        return;
    case kMsgClock:
    case kMsgSetClock:
        clockTimer_->stop();
        pages_->DispatchReply(messageNumber, value, connected, true);
        if (function_.GetDeviceClock().month != 0) clockTimer_->start();
        return;
    case kMsgModuleData:
        // The pages take every whole record; one still being appended stays for its own notification.
        pages_->DispatchReply(messageNumber, value, connected, true);
        return;
    default:
        pages_->DispatchReply(messageNumber, value, connected, info && info->readAllComplete != 0);
        return;
    }
}

void MainForm::OnClockTick() {
    if (!function_.IsDeviceReady()) {
        clockTimer_->stop();
        return;
    }
    DeviceClock clock = function_.GetDeviceClock();
    if (clock.month == 0 || clock.day == 0) {
        clockTimer_->stop();
        if (auto* touchLcd = pages_->BuiltAs<TouchLcdPage>(PageContainer::kTabTouchLcd)) touchLcd->ShowClock(clock);
        return;
    }
    // Fields a calendar cannot hold mean the console's clock is off: set it from the PC instead (not
    // while firmware goes to the console).
    if (clock.month > 12 || clock.day > 31 || clock.hour > 23 || clock.minute > 59 || clock.second > 59) {
        if (!pages_->UploadRunning()) function_.SetClock();
        return;
    }
    std::tm local{};
    local.tm_year = clock.year - 1900;
    local.tm_mon = clock.month - 1;
    local.tm_mday = clock.day;
    local.tm_hour = clock.hour;
    local.tm_min = clock.minute;
    local.tm_sec = clock.second;
    local.tm_isdst = -1;
    const std::time_t next = std::mktime(&local) + 1;
    std::tm ticked{};
    localtime_r(&next, &ticked);
    clock.year = static_cast<uint16_t>(ticked.tm_year + 1900);
    clock.month = static_cast<uint16_t>(ticked.tm_mon + 1);
    clock.day = static_cast<uint16_t>(ticked.tm_mday);
    clock.dayOfWeek = static_cast<uint16_t>(ticked.tm_wday);
    clock.hour = static_cast<uint16_t>(ticked.tm_hour);
    clock.minute = static_cast<uint16_t>(ticked.tm_min);
    clock.second = static_cast<uint16_t>(ticked.tm_sec);
    function_.SetDeviceClock(clock);
    if (auto* touchLcd = pages_->BuiltAs<TouchLcdPage>(PageContainer::kTabTouchLcd)) touchLcd->ShowClock(clock);
}

} // namespace zep
