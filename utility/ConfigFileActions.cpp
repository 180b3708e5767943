/*
 * Connects the main form's export, import, compare and factory-reset requests to the shared
 * configuration transfer, wrapping each in file dialogs and messages from the Dialogs set so tests
 * can answer instead of Qt. The dialogs start in the folder of the last file chosen, which
 * Remember records after each accepted choice. An import goes through ImportConfiguration with
 * hooks for the network question, the pause and, when asked, a comparison; a refused file is
 * explained through WhyRefused. A factory reset marks itself pending, so that only the next
 * carried-out notification triggers a full re-read.
 */
#include "utility/ConfigFileActions.h"

#include "protocol/ConsoleFunctions.h"
#include "utility/FileDialogFilter.h"
#include "utility/Language.h"
#include "utility/MainForm.h"
#include "utility/OfflineEditing.h"
#include "utility/PageScreenshots.h"

#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>

#include <filesystem>

namespace zep {
namespace {

// Runs a modal Qt file dialog and returns the first chosen path, or empty when the user cancels or
// nothing is selected; mode decides between an existing file to open and any name to save.
QString AskFileName(QWidget* parent, QFileDialog::AcceptMode mode, const QString& folder, const QString& filter,
                    const QString& suffix) {
    const QString start = FileDialogFolder({folder});
    QFileDialog dialog(parent, QString(), start, filter);
    dialog.setAcceptMode(mode);
    // A protocol file is opened from the user's protocol folder or from the read-only one shipped
    // with the program: every protocol folder is a place in the dialog's side bar.
    if (mode == QFileDialog::AcceptOpen) {
        const QStringList protocolFolders = ProtocolFolders();
        // The protocol folders are added to the side bar only when the dialog starts in one of
        // them, and a folder already listed is not added twice.
        if (protocolFolders.contains(start)) {
            QList<QUrl> places = dialog.sidebarUrls();
            for (const QString& place : protocolFolders)
                if (!places.contains(QUrl::fromLocalFile(place))) places.append(QUrl::fromLocalFile(place));
            dialog.setSidebarUrls(places);
        }
    }
    dialog.setDefaultSuffix(suffix);
    if (mode == QFileDialog::AcceptSave) {
        dialog.setFileMode(QFileDialog::AnyFile); // asks before overwriting
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

// The line under the import's error message: which file, and what is wrong with it.
QString WhyRefused(const QString& path, const ConfigReadResult& read) {
    // Each refusal status has its own language key; the extra arguments give the faulty line
    // number and text, the size limit in KiB, or the unit kinds of file and console.
    switch (read.status) {
    case ConfigReadStatus::WrongDevice: return LangFormat("IDS_MSG_ENVFILE_OTHERDEVICE", path);
    case ConfigReadStatus::Damaged:
        return LangFormat("IDS_MSG_ENVFILE_DAMAGED", path, static_cast<int>(read.badLine), read.badText);
    case ConfigReadStatus::NoSettings: return LangFormat("IDS_MSG_ENVFILE_NOSETTINGS", path);
    case ConfigReadStatus::NoEndRecord: return LangFormat("IDS_MSG_ENVFILE_NOEND", path);
    case ConfigReadStatus::Unreadable: return LangFormat("IDS_MSG_ENVFILE_UNREADABLE", path);
    case ConfigReadStatus::NotAFile: return LangFormat("IDS_MSG_ENVFILE_NOTAFILE", path);
    case ConfigReadStatus::TooLarge:
        return LangFormat("IDS_MSG_ENVFILE_TOOLARGE", path, static_cast<int>(kMaxConfigFileBytes / 1024));
    case ConfigReadStatus::OtherUnitKind:
        return LangFormat("IDS_MSG_ENVFILE_OTHERUNIT", path, int{read.fileUnitKind}, int{read.consoleUnitKind});
    case ConfigReadStatus::Applied: break;
    }
    return path;
}

// Handles the link's notifications for the duration, but no clicks or keys.
void PauseHandlingNotifications(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    // User input events are excluded, so the user cannot click or type into the form while the
    // import waits, yet other events such as timers are still delivered.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

// The production set of dialogs: message boxes take caption and text from the same language key,
// and errors add a non-empty detail under a blank line.
ConfigFileActions::Dialogs ConfigFileActions::StandardDialogs() {
    Dialogs dialogs;
    dialogs.saveFileName = [](QWidget* parent, const QString& folder, const QString& filter, const QString& suffix) {
        return AskFileName(parent, QFileDialog::AcceptSave, folder, filter, suffix);
    };
    dialogs.openFileName = [](QWidget* parent, const QString& folder, const QString& filter, const QString& suffix) {
        return AskFileName(parent, QFileDialog::AcceptOpen, folder, filter, suffix);
    };
    dialogs.question = [](QWidget* parent, const char* key) {
        return QMessageBox::question(parent, LangCaption(key), LangMessage(key), QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    dialogs.error = [](QWidget* parent, const char* key, const QString& detail) {
        QString text = LangMessage(key);
        if (!detail.isEmpty()) text += QStringLiteral("\n\n") + detail;
        QMessageBox::critical(parent, LangCaption(key), text);
    };
    dialogs.information = [](QWidget* parent, const char* key) {
        QMessageBox::information(parent, LangCaption(key), LangMessage(key));
    };
    dialogs.chooseModel = ChooseOfflineModel;
    dialogs.unsavedEdits = AskAboutUnsavedEdits;
    dialogs.differences = [](QWidget* parent, const std::vector<SettingDifference>& differences, const QString& path,
                             bool importQuestion) {
        using Purpose = SettingsComparisonDialog::Purpose;
        // The path is shown with the platform's separators; importQuestion picks between the
        // import's question and a plain comparison, and only acceptance of the dialog returns
        // true.
        SettingsComparisonDialog dialog(differences, QDir::toNativeSeparators(path),
                                         importQuestion ? Purpose::ImportQuestion : Purpose::Comparison, parent);
        return dialog.exec() == QDialog::Accepted;
    };
    return dialogs;
}

// The pause defaults to the event-loop wait above; SetPause replaces it, for instance in tests.
ConfigFileActions::ConfigFileActions(QWidget* parent, ConsoleFunctions& function, Dialogs dialogs)
    : QObject(parent), parent_(parent), function_(function), dialogs_(std::move(dialogs)),
      pause_(PauseHandlingNotifications) {}

ConfigFileActions* ConfigFileActions::AttachTo(MainForm& form, ConsoleFunctions& function, Dialogs dialogs) {
    // The form is the actions' QObject parent, so the form deletes them; the returned pointer
    // stays valid only as long as the form lives.
    auto* actions = new ConfigFileActions(&form, function, std::move(dialogs));
    connect(&form, &MainForm::exportRequested, actions, &ConfigFileActions::ExportConfiguration);
    connect(&form, &MainForm::importRequested, actions, &ConfigFileActions::ImportConfiguration);
    connect(&form, &MainForm::importFileRequested, actions, &ConfigFileActions::ImportFile);
    connect(&form, &MainForm::compareRequested, actions, &ConfigFileActions::CompareWithFile);
    connect(&form, &MainForm::factoryResetRequested, actions, &ConfigFileActions::FactoryReset);
    connect(&form, &MainForm::factoryDataCarriedOut, actions, &ConfigFileActions::OnFactoryDataCarriedOut);
    // Only an applied, uncancelled import emits settingsImported, which refreshes every page from
    // the image.
    connect(actions, &ConfigFileActions::settingsImported, &form.Pages(), &PageContainer::RefreshAllPages);
    // Whether the file could be written or not, a picture of every page goes beside it.
    connect(actions, &ConfigFileActions::configurationExported, &form,
            [&form](const QString& path) { SavePageScreenshots(form, ScreenshotBaseName(path)); });
    new OfflineEditing(form, *actions);
    return actions;
}

QString ConfigFileActions::StartFolder() const { return FileDialogFolder({lastFolder_}); }

void ConfigFileActions::Remember(const QString& path) { lastFolder_ = QFileInfo(path).absolutePath(); }

void ConfigFileActions::ExportConfiguration() {
    const FileDialogTexts texts = FileDialogTextsOf("IDS_FILTER");
    const QString path = dialogs_.saveFileName(parent_, StartFolder(), texts.filter, texts.defaultSuffix);
    if (path.isEmpty()) return;
    Remember(path);
    // The QString reaches std::filesystem through UTF-16, so file names outside the local code
    // page keep their characters.
    const ExportStatus status = zep::ExportConfiguration(function_, std::filesystem::path(path.toStdU16String()));
    // An installer who does not learn that the backup is missing loses it.
    if (status != ExportStatus::Written) dialogs_.error(parent_, "IDS_MSG_ENVFILE_CREATE_ERROR", path);
    // Emitted even after a failed write, with written false, so the page screenshots are still
    // saved beside the path.
    emit configurationExported(path, status == ExportStatus::Written);
}

void ConfigFileActions::ImportConfiguration() {
    const FileDialogTexts texts = FileDialogTextsOf("IDS_FILTER");
    const QString path = dialogs_.openFileName(parent_, StartFolder(), texts.filter, texts.defaultSuffix);
    if (path.isEmpty()) return;
    Remember(path);
    Import(path, true);
}

void ConfigFileActions::ImportFile(const QString& path) { Import(path, false); }

void ConfigFileActions::Import(const QString& path, bool compareFirst) {
    ImportHooks hooks;
    // The import calls this hook when it needs to know whether the network settings are applied
    // too; the answer is the user's Yes or No.
    hooks.askApplyNetwork = [this] { return dialogs_.question(parent_, "IDC_MSG_ENVFILE_ETH"); };
    hooks.sleep = pause_;
    if (compareFirst) {
        hooks.confirm = [this, &path](const SettingsImage& console, const SettingsImage& file) {
            const std::vector<SettingDifference> differences = DescribeDifferences(console.data(), file.data());
            // Identical settings end the import with a message: returning false tells the import
            // not to write.
            if (differences.empty()) {
                dialogs_.information(parent_, "IDS_MSG_ENVFILE_SAME");
                return false;
            }
            return dialogs_.differences(parent_, differences, path, true);
        };
    }
    lastImport_ = zep::ImportConfiguration(function_, std::filesystem::path(path.toStdU16String()), hooks);
    // A file that could not be applied is explained and nothing else happens; settingsImported is
    // not emitted, so the pages keep their values.
    if (lastImport_.read.status != ConfigReadStatus::Applied) {
        ShowRefused(path, lastImport_.read);
        return;
    }
    // The pages show the file's values, so that a later change or Apply writes from them. The power
    // page's refresh also brings the agent's file in step, where this PC's agent is to follow.
    if (!lastImport_.cancelled) emit settingsImported();
}

void ConfigFileActions::ShowRefused(const QString& path, const ConfigReadResult& read) {
    dialogs_.error(parent_, "IDC_MSG_ENVFILE_ERROR", WhyRefused(QDir::toNativeSeparators(path), read));
}

void ConfigFileActions::CompareWithFile() {
    // Without an active link there is no console image to compare with, so the request is ignored
    // without a message.
    const ConsoleLink* link = function_.ActiveLink();
    if (link == nullptr) return;
    const FileDialogTexts texts = FileDialogTextsOf("IDS_FILTER");
    const QString path = dialogs_.openFileName(parent_, StartFolder(), texts.filter, texts.defaultSuffix);
    if (path.isEmpty()) return;
    Remember(path);
    // The file laid over a copy of the console's settings, as an import would lay it: any unit's
    // file compares (room against room); nothing is written.
    SettingsImage file = link->image;
    const ConfigReadResult read = ApplyConfigurationFile(std::filesystem::path(path.toStdU16String()), "", &file);
    if (read.status != ConfigReadStatus::Applied) {
        ShowRefused(path, read);
        return;
    }
    const std::vector<SettingDifference> differences = DescribeDifferences(link->image.data(), file.data());
    if (differences.empty()) {
        dialogs_.information(parent_, "IDS_MSG_COMPARE_SAME");
        return;
    }
    dialogs_.differences(parent_, differences, path, false);
}

void ConfigFileActions::FactoryReset() {
    if (!dialogs_.question(parent_, "IDS_MSG_FACTORYRESET_ASK")) return;
    // Only a return value of 1 from the reset marks it pending; any other value leaves no re-read
    // due.
    resetPending_ = zep::FactoryReset(function_) == 1;
}

void ConfigFileActions::OnFactoryDataCarriedOut() {
    // A carried-out notification that this handler's reset did not cause is ignored, and the flag
    // is cleared before reading, so one reset triggers one re-read.
    if (!resetPending_) return;
    resetPending_ = false;
    ReadAllSettingsAgain(function_);
}

} // namespace zep
