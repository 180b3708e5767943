#pragma once
// The update page, the one tab shown for every console: the connected unit's name and firmware, the
// firmware upload (pick a package, upload it block by block with progress), the console's
// factory-set commands, the HDMI chipset reset, and the console serial-port panel.
//
// Before an upload the console's settings are saved to "backups/" of the data folder; when the new
// firmware resets the settings, or the upload fails, the page offers to import them again once the
// console is back.

#include "protocol/ConfigTransfer.h"
#include "protocol/FirmwareImage.h"
#include "protocol/FirmwarePackage.h"
#include "protocol/FirmwareUpload.h"
#include "utility/pages/SettingsPage.h"

#include <QString>

#include <functional>
#include <optional>

namespace zep {

class TextProgressBar;
class ConsoleSerialPortsPanel;

class UpdatePage : public SettingsPage {
    Q_OBJECT
public:
    // What the user is asked and told; the defaults show Qt's dialogs, tests answer themselves.
    struct Dialogs {
        // A package path, or empty when the user cancelled.
        std::function<QString(QWidget* parent, const QString& folder, const QString& filter)> openPackage;
        // Message boxes of a language key ("message\ncaption"); a detail goes under the message.
        std::function<void(QWidget* parent, const char* key, const QString& detail)> error;
        std::function<void(QWidget* parent, const char* key, const QString& detail)> information;
        std::function<bool(QWidget* parent, const char* key, const QString& detail)> question; // No is the default
    };
    static Dialogs StandardDialogs();

    static constexpr int kPathEdit = 10008;
    static constexpr int kBrowse = 10009;
    static constexpr int kUpgrade = 10010;
    static constexpr int kProgress = 10012;
    static constexpr int kBackupNote = 10019;
    static constexpr int kFactoryIndicator = 23054;

    explicit UpdatePage(ConsoleFunctions& function, QWidget* parent = nullptr);
    ~UpdatePage() override;

    void LoadCaptions() override;

    // Notifications 1 and 2: the unit's name and firmware, and the factory-set indicator.
    void ShowFirmwareInformation();
    // Notification 14: the console wants the block at nextOffset.
    void OnFirmwareAcknowledged(int64_t nextOffset);
    // The time-out of a firmware block.
    void OnFirmwareBlockTimedOut();
    // Notification 15: the console's answer to the end of the upload (0: it installs the image).
    void OnUploadResult(int64_t value);
    // The console has carried out a factory-data command (reply 0x80 with bit 0x10).
    void OnFactoryDataCarriedOut();
    // The connection ended by itself (the console stopped answering, its port went away): an upload
    // under way has failed. Called before the link is closed; the user is told once it is.
    void OnConnectionDropped();

    // Stops a running upload; with reload the package named in the path edit is loaded again.
    void ResetUpload(bool reload);
    // Loads a package for the upload: the number of blocks of its image, 0 when it is unusable.
    uint32_t LoadPackage(const QString& path);
    // Asks whether to import the settings saved before an update, when that is due and the console
    // they came from is connected.
    void OfferRestore();

    const FirmwareUpload& Upload() const { return upload_; }
    uint8_t TargetUnit() const { return target_; }
    const QString& BackupPath() const { return backupPath_; }

    Dialogs dialogs = StandardDialogs();

signals:
    // The console installs the new firmware: the connection is to be closed.
    void disconnectRequested();
    // The user wants the settings of this file imported into the console again.
    void restoreRequested(const QString& path);
    // An upload started (true) or ended (false): meanwhile nothing else may talk to the console.
    void uploadRunning(bool running);

protected:
    void OnRefresh(int section) override;
    QString AccessibleNameOf(const ControlDef& def) const override;
    void OnNoConsole() override;
    void OnClicked(int id) override;

private:
    void BuildLayout();
    void Browse();
    void StartUpgrade();
    // Takes the backup; false when the user would rather not upload without one.
    bool BackUpBeforeUpload();
    // Where the backup of the last upload went (a line under the progress bar, hidden without one).
    void ShowBackupNote();
    // After each answer of the console: progress, and the end of an upload that failed.
    void ShowUploadProgress();
    void AfterFailedUpload(const char* messageKey);
    // The backup of this upload is offered once the console it came from is connected again.
    void KeepBackupForRestore();
    void ShowUnitControls();
    void EnableConsoleCommands();
    QString FirmwareInformation() const;

    TextProgressBar* progress_ = nullptr;
    ConsoleSerialPortsPanel* serialPorts_ = nullptr;
    FirmwareImage image_;
    uint8_t target_ = 0;       // the unit the loaded package is for, 0 without one
    FirmwarePackageStatus packageStatus_ = FirmwarePackageStatus::NotAZipArchive; // how the last load went
    FirmwareUpload upload_;
    QString backupPath_;       // the backup of the upload in progress (empty without one)
    std::optional<ExportStatus> backupStatus_; // how taking it went (nothing before the first upload)
    bool dataResetExpected_ = false; // the new firmware returns every setting to its factory value
    QString restorePath_;      // a backup to offer for import ...
    std::string restoreUnit_;  // ... once this unit is connected again
    bool shippingResetSent_ = false;
    bool uploadShownRunning_ = false; // what uploadRunning last said
};

} // namespace zep
