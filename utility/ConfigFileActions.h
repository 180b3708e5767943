#pragma once
// The main form's export (1031), import (1032) and factory-reset (1033) buttons: the file dialogs,
// the questions and messages around the shared export and import of protocol/ConfigTransfer.h.
// The console's answer to a factory reset is shown by the main form with its other replies; once
// the console has carried the reset out, every setting is read again so the pages show what the
// console now holds.

#include "protocol/ConfigTransfer.h"
#include "utility/SettingsComparisonDialog.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <vector>

class QWidget;

namespace zep {

class ConsoleFunctions;
class MainForm;

class ConfigFileActions : public QObject {
    Q_OBJECT
public:
    // What the user is asked and told. The defaults show Qt's dialogs; tests answer themselves.
    struct Dialogs {
        // A file name, or empty when the user cancelled.
        std::function<QString(QWidget* parent, const QString& folder, const QString& filter, const QString& suffix)>
            saveFileName;
        std::function<QString(QWidget* parent, const QString& folder, const QString& filter, const QString& suffix)>
            openFileName;
        // A message box of a language key: question (yes/no, No the default) or error.
        std::function<bool(QWidget* parent, const char* key)> question;
        std::function<void(QWidget* parent, const char* key, const QString& detail)> error;
        std::function<void(QWidget* parent, const char* key)> information;
        // The settings a file would change. As the import's question: true to import.
        std::function<bool(QWidget* parent, const std::vector<SettingDifference>& differences, const QString& path,
                           bool importQuestion)>
            differences;
        // The console model of a file opened offline: an index into kOfflineModels (`suggested`
        // preselected), or -1 when the user cancelled.
        std::function<int(QWidget* parent, const QString& path, int suggested)> chooseModel;
        // Offline edits of the file at path are not saved: save them, let them go, or stay.
        enum class UnsavedEdits { Save, Discard, Cancel };
        std::function<UnsavedEdits(QWidget* parent, const QString& path)> unsavedEdits;
    };
    static Dialogs StandardDialogs();

    ConfigFileActions(QWidget* parent, ConsoleFunctions& function, Dialogs dialogs = StandardDialogs());

    // Handlers for the main form's buttons 1031, 1032 and 1033, for its import of a chosen file and
    // for the console's answer to a factory reset, owned by the form; and the form's offline editing
    // (utility/OfflineEditing.h) with the same dialogs.
    static ConfigFileActions* AttachTo(MainForm& form, ConsoleFunctions& function,
                                       Dialogs dialogs = StandardDialogs());

    // Where the dialogs open: the folder of the last file used, else the user's documents.
    QString StartFolder() const;
    // The pause before the import's closing command. By default the UI keeps handling the link's
    // notifications (not the user's input) while it waits.
    void SetPause(std::function<void(std::chrono::milliseconds)> pause) { pause_ = std::move(pause); }
    // What the last import did (for tests and the status line).
    const ImportReport& LastImport() const { return lastImport_; }
    // Imports the file into the connected console; compareFirst shows what it would change and
    // writes only when the user says so.
    void Import(const QString& path, bool compareFirst);
    // The dialogs the actions use (the offline editing asks with the same ones).
    const Dialogs& UsedDialogs() const { return dialogs_; }
    ConsoleFunctions& Function() const { return function_; }
    // The folder the next file dialog opens in.
    void Remember(const QString& path);
    // The import's error message for a file that cannot be used: which file, and what is wrong.
    void ShowRefused(const QString& path, const ConfigReadResult& read);

public slots:
    void ExportConfiguration();
    // Shows what the chosen file would change and imports it only when the user says so.
    void ImportConfiguration();
    // The import of a file the user has already chosen (the backup of a firmware update): no
    // comparison, the user has just said to restore it.
    void ImportFile(const QString& path);
    // What a chosen file would change, without writing anything.
    void CompareWithFile();
    // Asks first: one misclick would otherwise wipe a classroom.
    void FactoryReset();
    // The console has carried out a factory-data command: after this handler's reset, read every
    // setting again.
    void OnFactoryDataCarriedOut();

signals:
    // After every export that got a file name, written or not: the page screenshots follow it.
    void configurationExported(const QString& path, bool written);
    // An import has laid a file over the settings image.
    void settingsImported();

private:

    QWidget* parent_;
    ConsoleFunctions& function_;
    Dialogs dialogs_;
    QString lastFolder_;
    std::function<void(std::chrono::milliseconds)> pause_;
    ImportReport lastImport_;
    bool resetPending_ = false; // a factory reset was sent and its answer has not come
};

} // namespace zep
