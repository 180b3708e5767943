#include "utility/update/UpdatePage.h"

#include "common/DataPaths.h"
#include "protocol/CommandCatalogue.h"
#include "protocol/ConfigFile.h"
#include "protocol/ConsoleFunctions.h"
#include "protocol/FirmwarePackage.h"
#include "protocol/FrameCodec.h"
#include "protocol/SettingsBackup.h"
#include "protocol/schema/Schema.h"
#include "utility/FileDialogFilter.h"
#include "utility/Language.h"
#include "utility/controls/TextProgressBar.h"
#include "utility/update/ConsoleSerialPortsPanel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

#include <ctime>

namespace zep {
namespace {

using schema::Ref;

constexpr int kUpdateHeader = 2012;
constexpr int kInformationFrame = 10001;
constexpr int kInformation = 10003;
constexpr int kUpdateCheck = 10011;
constexpr int kHdmiFrame = 10013;
constexpr int kHdmiReset = 10015;
constexpr int kHdmiNote = 5615;
constexpr int kFactorySave = 10016;
constexpr int kFactoryClear = 10017;
constexpr int kFactoryShipping = 10018;
constexpr int kFactoryState = 10020; // what the indicator shows, in words


std::vector<ControlDef> UpdateControls() {
    return {
        PageHeader(kUpdateHeader, "IDC_PAGEUPDATE_HEADER"),
        Caption(10002, "IDC_STATIC_SYSINFO1", TextRole::SectionTitle),
        Caption(kInformation, {}, TextRole::Instruction),
        LampControl(UpdatePage::kFactoryIndicator),
        Caption(kFactoryState, {}, TextRole::Normal),
        Button(kFactorySave, "IDC_BUTTON_FACTORYDATA_SAVE"),
        Button(kFactoryClear, "IDC_BUTTON_FACTORYDATA_CLEAR"),
        Button(kFactoryShipping, "IDC_BUTTON_FACTORYDATA_RESET"),
        Caption(10005, "IDC_STATIC_FWUPDATE1", TextRole::SectionTitle),
        Caption(10006, "IDC_STATIC_FWUPDATE2", TextRole::Instruction),
        Caption(10007, "IDC_STATIC_FWUPDATE3", TextRole::Instruction),
        ControlDef{.id = UpdatePage::kPathEdit, .kind = ControlKind::TextEdit, .timing = WriteTiming::ByPage},
        Button(UpdatePage::kBrowse, "IDC_BUTTON_FWFILE"),
        Button(UpdatePage::kUpgrade, "IDC_BUTTON_FWUPDATE"),
        Button(kUpdateCheck, "IDC_BUTTON_FWUPDATE_CHECK"),
        Caption(UpdatePage::kBackupNote, {}, TextRole::Note),
        Caption(10014, "IDC_STATIC_HDMIFRESET", TextRole::SectionTitle),
        Button(kHdmiReset, "IDC_BUTTON_HDMIFRESET"),
        Caption(kHdmiNote, "IDC_STATIC_HDMIFRESET1", TextRole::Note),
    };
}

QString MessageWithDetail(const char* key, const QString& detail) {
    QString text = LangMessage(key);
    if (!detail.isEmpty()) text += QStringLiteral("\n\n") + detail;
    return text;
}

// Where the browse dialog opens: "firmware" beside the program.
QString FirmwareFolder() { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("firmware")); }

// The message that says why a package cannot be used.
const char* PackageRefusalKey(FirmwarePackageStatus status) {
    switch (status) {
    case FirmwarePackageStatus::UnsupportedMethod: return "IDS_FWMSG_FILE_METHOD";
    case FirmwarePackageStatus::ChecksumMismatch: return "IDS_FWMSG_FILE_CHECKSUM";
    case FirmwarePackageStatus::SymbolicLink: return "IDS_FWMSG_FILE_SYMLINK";
    case FirmwarePackageStatus::ImageInFolder: return "IDS_FWMSG_FILE_FOLDER";
    case FirmwarePackageStatus::NameTooLong: return "IDS_FWMSG_FILE_NAMETOOLONG";
    default: return "IDS_FWMSG_FILE_ERROR";
    }
}

} // namespace

UpdatePage::Dialogs UpdatePage::StandardDialogs() {
    Dialogs dialogs;
    dialogs.openPackage = [](QWidget* parent, const QString& folder, const QString& filter) {
        QFileDialog dialog(parent, QString(), FileDialogFolder({folder}), filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::ReadOnly);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().constFirst();
    };
    dialogs.error = [](QWidget* parent, const char* key, const QString& detail) {
        QMessageBox::critical(parent, LangCaption(key), MessageWithDetail(key, detail));
    };
    dialogs.information = [](QWidget* parent, const char* key, const QString& detail) {
        QMessageBox::information(parent, LangCaption(key), MessageWithDetail(key, detail));
    };
    dialogs.question = [](QWidget* parent, const char* key, const QString& detail) {
        return QMessageBox::question(parent, LangCaption(key), MessageWithDetail(key, detail),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
    return dialogs;
}

UpdatePage::UpdatePage(ConsoleFunctions& function, QWidget* parent)
    : SettingsPage(function, UpdateControls(), parent), upload_(function) {
    progress_ = new TextProgressBar(this);
    progress_->setObjectName(QString::number(kProgress));
    RegisterWidget(kProgress, progress_);
    serialPorts_ = new ConsoleSerialPortsPanel(function, this);
    AddPanel(serialPorts_);
    controlAs<QLineEdit>(kPathEdit)->setReadOnly(true);
    BuildLayout();
    // The update-information download has no use on this page.
    Show(kUpdateCheck, false);
    SetLamp(kFactoryIndicator, LampState::Off, QString());
    ShowBackupNote();
    OnNoConsole();
}

UpdatePage::~UpdatePage() { upload_.Stop(); }

void UpdatePage::BuildLayout() {
    auto* page = new QVBoxLayout(this);
    page->setSpacing(6);
    page->addWidget(control(kUpdateHeader));

    // The unit, its firmware and its stored factory set.
    page->addWidget(control(10002));
    {
        QFrame* frame = GroupFrame(this);
        RegisterWidget(kInformationFrame, frame);
        auto* box = new QVBoxLayout(frame);
        box->addWidget(control(kInformation));
        auto* state = new QHBoxLayout;
        state->addWidget(control(kFactoryIndicator));
        state->addWidget(control(kFactoryState), 1);
        box->addLayout(state);
        auto* buttons = new QHBoxLayout;
        for (int id : {kFactorySave, kFactoryClear, kFactoryShipping}) buttons->addWidget(control(id));
        buttons->addStretch();
        box->addLayout(buttons);
        page->addWidget(frame);
    }

    // The upload.
    page->addWidget(control(10005));
    {
        QFrame* frame = GroupFrame(this);
        auto* box = new QVBoxLayout(frame);
        box->addWidget(control(10006));
        box->addWidget(control(10007));
        auto* file = new QHBoxLayout;
        file->addWidget(control(kPathEdit), 1);
        for (int id : {kBrowse, kUpgrade, kUpdateCheck}) file->addWidget(control(id));
        box->addLayout(file);
        progress_->setMinimumHeight(22);
        box->addWidget(progress_);
        box->addWidget(control(kBackupNote));
        page->addWidget(frame);
    }

    // The HDMI chipset reset, for the models that have one.
    {
        QFrame* frame = GroupFrame(this);
        RegisterWidget(kHdmiFrame, frame);
        auto* box = new QVBoxLayout(frame);
        auto* row = new QHBoxLayout;
        row->addWidget(control(10014), 1);
        row->addWidget(control(kHdmiReset));
        box->addLayout(row);
        box->addWidget(control(kHdmiNote));
        page->addWidget(frame);
    }

    page->addWidget(serialPorts_);
    page->addStretch();
}

void UpdatePage::LoadCaptions() {
    SettingsPage::LoadCaptions();
    if (IsUploading(upload_.State())) progress_->setWindowTitle(LangText("IDC_PROGRESS_FWPROC2"));
    ShowFirmwareInformation();
    ShowBackupNote();
}

// ---------------------------------------------------------------------------------------------
// Refresh

void UpdatePage::OnRefresh(int) {
    Show(kHdmiFrame, false);
    ShowFirmwareInformation();
    serialPorts_->Refresh();
    ShowUnitControls();
    ResetUpload(true);
    // Back after an update: the settings saved before it may be imported again.
    if (!restorePath_.isEmpty()) QTimer::singleShot(0, this, &UpdatePage::OfferRestore);
}

void UpdatePage::OnNoConsole() {
    Show(kHdmiFrame, false);
    SetText(kInformation, QString());
    SetText(kPathEdit, QString());
    Enable(kUpgrade, false);
    serialPorts_->Refresh();
    ResetUpload(true);
}

void UpdatePage::ShowUnitControls() {
    const int64_t unit = FieldValue(Ref("status.unit_kind"));
    const ConsoleFacts console = Function().Facts();
    if (unit == kUnitFirst) {
        // The HDMI board's firmware, on the models that have one that takes updates.
        const std::optional<FirmwareVersion> hdmiFrom = console.Model().hdmiFirmwareFrom;
        Show(kHdmiFrame, hdmiFrom && console.HasFirmware(*hdmiFrom));
    }
    // The main unit keeps a user factory set from a firmware on (a console too old for settings,
    // whose unit byte is never read, has none either).
    const bool factorySet = unit != kUnitSecond && console.HasFirmware(firmware::kUserFactorySet);
    for (int id : {kFactoryIndicator, kFactoryState, kFactorySave, kFactoryClear, kFactoryShipping}) Show(id, factorySet);
    // The serial-port panel exists only for a unit that says which kind it is.
    Show(ConsoleSerialPortsPanel::kFrame, unit != 0);
    ShowRange(ConsoleSerialPortsPanel::kFrame + 1, ConsoleSerialPortsPanel::kLastControl, unit != 0);
}

QString UpdatePage::FirmwareInformation() const {
    const LinkInformation* info = Function().GetLinkInfo();
    if (info == nullptr || !Function().IsDeviceReady()) return {};
    const QString name = QString::fromStdString(FirstUnitNameUtf8(*info));
    const int status = info->status;
    const int major = info->version1[0], minor = info->version1[1], build = info->version1[2],
              revision = info->version1[3];
    const ConsoleModel& model = Model();
    if (model.statusLine.empty()) return LangFormat("IDC_STATIC_SYSINFO2", name, major, minor, build, revision);
    return LangFormat(std::string(model.statusLine).c_str(), name, status + model.shownStatusOffset, major, minor,
                      build, revision);
}

void UpdatePage::ShowFirmwareInformation() {
    if (!Function().IsDeviceReady()) return;
    SetText(kInformation, FirmwareInformation());
    // Bit 0 of status byte 10: the console holds a user factory set.
    const bool stored = FieldValue(Ref("status.factory_set")) != 0;
    Enable(kFactoryClear, stored);
    Enable(kFactoryShipping, stored);
    const char* key = stored ? "IDC_MSG_FACTORYDATA_SAVED" : "IDC_MSG_FACTORYDATA_UNUSED";
    SetLamp(kFactoryIndicator, stored ? LampState::On : LampState::Off, LangText(key));
    SetText(kFactoryState, LangText(key));
}

// ---------------------------------------------------------------------------------------------
// The package

uint32_t UpdatePage::LoadPackage(const QString& path) {
    target_ = 0;
    image_.Clear();
    packageStatus_ = FirmwarePackageStatus::NotAZipArchive;
    if (!path.isEmpty()) {
        const FirmwarePackage package = LoadFirmwarePackage(path.toStdString(), image_);
        packageStatus_ = package.status;
        if (package.status == FirmwarePackageStatus::Loaded) target_ = package.targetUnit;
    }
    const uint32_t blocks = target_ != 0 ? image_.BlockCount() : 0;
    QFont bold = progress_->font();
    bold.setBold(true);
    progress_->SetTextFont(bold);
    progress_->SetRange(0, static_cast<int>(blocks));
    progress_->SetPos(0);
    if (blocks != 0) {
        SetText(kPathEdit, path);
        // Shown until the upload starts.
        progress_->SetOverrideText(LangText("IDC_PROGRESS_FWPROC1"));
    } else {
        SetText(kPathEdit, QString());
        progress_->SetOverrideText(QString());
    }
    progress_->update();
    Enable(kPathEdit, true);
    Enable(kBrowse, true);
    Enable(kUpgrade, blocks != 0 && Function().IsDeviceReady());
    return blocks;
}

void UpdatePage::ResetUpload(bool reload) {
    upload_.Stop();
    if (reload) LoadPackage(controlAs<QLineEdit>(kPathEdit)->text());
    EnableConsoleCommands();
}

void UpdatePage::EnableConsoleCommands() {
    // No other request goes to the console while it takes firmware: its frames would go to the
    // unit being updated, between the blocks.
    const bool idle = !IsUploading(upload_.State());
    for (int id : {kInformationFrame, kHdmiFrame, ConsoleSerialPortsPanel::kFrame}) Enable(id, idle);
    if (uploadShownRunning_ == !idle) return;
    uploadShownRunning_ = !idle;
    emit uploadRunning(!idle);
}

// The package's path is named for what it holds, not after the instruction printed above it.
QString UpdatePage::AccessibleNameOf(const ControlDef& def) const {
    return def.id == kPathEdit ? LangText("IDS_ACC_FIRMWARE_PACKAGE") : QString();
}

void UpdatePage::Browse() {
    const FileDialogTexts texts = FileDialogTextsOf("IDS_FILTER_FWFILE");
    const QString path = dialogs.openPackage(this, FileDialogFolder({FirmwareFolder()}), texts.filter);
    if (path.isEmpty()) return;
    if (LoadPackage(path) == 0) {
        dialogs.error(this, PackageRefusalKey(packageStatus_), QDir::toNativeSeparators(path));
        return;
    }
    const LinkInformation* info = Function().GetLinkInfo();
    if (info != nullptr && NeedsDataResetNotice(VersionNumber(info->version1), image_.version()))
        dialogs.information(this, "IDS_MSG_UPDATE_DATARESET", QString());
}

// ---------------------------------------------------------------------------------------------
// The upload

void UpdatePage::OnClicked(int id) {
    if (id == kBrowse) {
        Browse();
        return;
    }
    if (!MayWrite()) return;
    switch (id) {
    case kUpgrade: StartUpgrade(); break;
    case kHdmiReset: Function().SendSystemCommand(kSysReset); break;
    case kFactorySave: Function().SendSystemCommand(kSysSaveAsFactorySet); break;
    case kFactoryClear: Function().SendSystemCommand(kSysRemoveUserFactorySet); break;
    case kFactoryShipping:
        // Every setting of the classroom goes: asked first, and read again once it is done.
        if (!dialogs.question(this, "IDS_MSG_FACTORYDATA_RESET_ASK", QString())) return;
        shippingResetSent_ = Function().SendSystemCommand(kSysFactoryShippingState) == 1;
        break;
    default: break;
    }
}

void UpdatePage::OnFactoryDataCarriedOut() {
    if (!shippingResetSent_) return;
    shippingResetSent_ = false;
    ReadAllSettingsAgain(Function());
}

void UpdatePage::ShowBackupNote() {
    QString text;
    if (backupStatus_ == ExportStatus::Written) {
        text = LangFormat("IDS_FWMSG_BACKUP_SAVED", QDir::toNativeSeparators(backupPath_));
    } else if (backupStatus_ == ExportStatus::NoSettings) {
        text = LangText("IDS_FWMSG_BACKUP_NONE");
    }
    SetText(kBackupNote, text);
    Show(kBackupNote, !text.isEmpty());
}

bool UpdatePage::BackUpBeforeUpload() {
    backupPath_.clear();
    backupStatus_ = std::nullopt;
    const SettingsBackup backup = BackUpSettings(Function(), DataFolder(), std::time(nullptr));
    const QString path = QDir::toNativeSeparators(QString::fromStdString(backup.path.string()));
    backupStatus_ = backup.status;
    switch (backup.status) {
    case ExportStatus::Written:
        backupPath_ = QString::fromStdString(backup.path.string());
        ShowBackupNote();
        return true;
    case ExportStatus::NoSettings: // a console too old for settings has none to save
        ShowBackupNote();
        return true;
    case ExportStatus::CannotCreate:
        ShowBackupNote();
        return dialogs.question(this, "IDS_FWMSG_BACKUP_FAILED", path);
    }
    return false;
}

void UpdatePage::StartUpgrade() {
    if (image_.empty() || target_ == 0 || IsUploading(upload_.State())) return;
    if (!BackUpBeforeUpload()) return;
    const LinkInformation* info = Function().GetLinkInfo();
    dataResetExpected_ = info != nullptr && NeedsDataResetNotice(VersionNumber(info->version1), image_.version());
    restorePath_.clear();
    Enable(kPathEdit, false);
    Enable(kBrowse, false);
    Enable(kUpgrade, false);
    progress_->setWindowTitle(LangText("IDC_PROGRESS_FWPROC2"));
    ResetUpload(false);
    if (!upload_.Start(image_, target_)) {
        ResetUpload(true);
        return;
    }
    progress_->SetRange(0, static_cast<int>(upload_.BlockCount()));
    progress_->SetPos(0);
    EnableConsoleCommands();
}

void UpdatePage::OnFirmwareAcknowledged(int64_t nextOffset) {
    upload_.OnAcknowledged(nextOffset);
    ShowUploadProgress();
}

void UpdatePage::OnFirmwareBlockTimedOut() {
    upload_.OnTimedOut();
    ShowUploadProgress();
}

void UpdatePage::ShowUploadProgress() {
    switch (upload_.State()) {
    case UploadState::Sending:
    case UploadState::Finishing:
        progress_->SetPos(static_cast<int>(upload_.BlocksDone()));
        break;
    case UploadState::Repeated:
    case UploadState::TimedOut:
    case UploadState::OutsideImage:
        AfterFailedUpload("IDS_FWMSG_UPLOAD_ABANDONED");
        break;
    case UploadState::Overlong:
        AfterFailedUpload("IDS_FWMSG_UPLOAD_TOO_LONG");
        break;
    default:
        break;
    }
}

void UpdatePage::OnUploadResult(int64_t value) {
    if (!upload_.OnResult(value)) return;
    if (upload_.State() != UploadState::Installed) {
        AfterFailedUpload("IDS_FWMSG_UPLOAD_FAILED");
        return;
    }
    progress_->SetPos(static_cast<int>(upload_.BlockCount()));
    EnableConsoleCommands();
    // The new firmware starts with factory settings: the backup is offered once the console is back.
    if (dataResetExpected_ && !backupPath_.isEmpty()) {
        restorePath_ = backupPath_;
        restoreUnit_ = FirstUnitNameUtf8(*Function().GetLinkInfo());
    }
    emit disconnectRequested();
    dialogs.information(this, "IDS_FWMSG_UPLOAD_COMPLETED", QString());
}

void UpdatePage::AfterFailedUpload(const char* messageKey) {
    // The page is ready for another try; the console may have lost its settings halfway.
    KeepBackupForRestore();
    ResetUpload(true);
    dialogs.information(this, messageKey, QString());
    OfferRestore();
}

void UpdatePage::KeepBackupForRestore() {
    if (!backupPath_.isEmpty() && Function().GetLinkInfo() != nullptr) {
        restorePath_ = backupPath_;
        restoreUnit_ = FirstUnitNameUtf8(*Function().GetLinkInfo());
    }
}

void UpdatePage::OnConnectionDropped() {
    if (!IsUploading(upload_.State())) return;
    KeepBackupForRestore(); // while the link still knows the unit
    ResetUpload(false);
    // Said once the disconnect is through: a message box must not hold up closing the link. The
    // restore is offered when the console is connected again.
    QTimer::singleShot(0, this, [this] { dialogs.information(this, "IDS_FWMSG_UPLOAD_DISCONNECTED", QString()); });
}

void UpdatePage::OfferRestore() {
    const LinkInformation* info = Function().GetLinkInfo();
    if (restorePath_.isEmpty() || !Function().IsDeviceReady() || info == nullptr || info->readAllComplete == 0 ||
        FirstUnitNameUtf8(*info) != restoreUnit_)
        return;
    const QString path = restorePath_;
    restorePath_.clear();
    if (dialogs.question(this, "IDS_FWMSG_RESTORE_ASK", QDir::toNativeSeparators(path))) emit restoreRequested(path);
}

} // namespace zep
