#pragma once
// Offline editing: without a console, "Open file…" loads a configuration file into the settings
// image behind the pages (the main form's offline link), "Save" and "Save as…" write it back in the
// same format. Edits that would be lost (Connect, closing, another file) are asked about first.
// Connecting afterwards offers to write the file to the console through the import with its
// comparison. Nothing is sent while offline.

#include "protocol/LinkInformation.h"
#include "utility/ConfigFileActions.h"

#include <QObject>
#include <QString>

class QWidget;

namespace zep {

class MainForm;

// The standard dialogs of offline editing (ConfigFileActions::StandardDialogs uses them).
int ChooseOfflineModel(QWidget* parent, const QString& path, int suggested);
ConfigFileActions::Dialogs::UnsavedEdits AskAboutUnsavedEdits(QWidget* parent, const QString& path);

class OfflineEditing : public QObject {
    Q_OBJECT
public:
    // Serves the form's file buttons with the dialogs of the file actions; owned by the form.
    OfflineEditing(MainForm& form, ConfigFileActions& fileActions);

    // The settings differ from what was last opened or saved.
    bool HasUnsavedEdits() const;

public slots:
    // Chooses a file and the console model, and opens it offline. A file that cannot be used is
    // refused with the import's message and changes nothing.
    void OpenFile();
    void Save();
    void SaveAs();

private:
    using Dialogs = ConfigFileActions::Dialogs;
    // Asked before the edits are lost: true when offline editing may end.
    bool MayLeave();
    bool SaveTo(const QString& path);
    void OfferImport();

    MainForm& form_;
    ConfigFileActions& fileActions_;
    SettingsImage savedImage_{};
    QString pendingImport_; // the file offered to the console that is being connected
};

} // namespace zep
