/*
 * Offline editing of a configuration file. Opening reads the file twice: first into a throwaway
 * link, to check it and suggest a model, then into the form's own link. Saving exports through the
 * function layer's active link. savedImage_ holds the settings image as last opened or saved, and
 * HasUnsavedEdits compares the form's offline image with it. MayLeave is installed as the form's
 * leave check. pendingImport_ is set when the form leaves offline editing to connect, and is used
 * once when the console is ready.
 */
#include "utility/OfflineEditing.h"

#include "protocol/ConfigTransfer.h"
#include "protocol/OfflineLink.h"
#include "utility/FileDialogFilter.h"
#include "utility/Language.h"
#include "utility/MainForm.h"

#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include <filesystem>

namespace zep {
namespace {

// Going through UTF-16 keeps non-ASCII file names intact on the way to std::filesystem.
std::filesystem::path FilePath(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

// A model that names itself in its unit name (the TLK-3300) is suggested for a file of such a unit;
// any other file starts at the first model.
int SuggestedModel(const OfflineLink& link) {
    // The models are tried in table order, and the first whose mark appears anywhere in the unit
    // name, ignoring case, wins. A model with an empty mark never matches.
    const QString unit = QString::fromStdString(FirstUnitNameUtf8(link.linkInfo));
    for (size_t i = 0; i < kOfflineModels.size(); ++i) {
        const std::string_view mark = ModelOf(ModelCodeOf(kOfflineModels[i].modelByte)).unitNameMark;
        if (!mark.empty() && unit.contains(QLatin1String(mark.data(), static_cast<qsizetype>(mark.size())),
                                           Qt::CaseInsensitive))
            return static_cast<int>(i);
    }
    return 0;
}

} // namespace

int ChooseOfflineModel(QWidget* parent, const QString& path, int suggested) {
    QStringList models;
    // The captions are listed in kOfflineModels order, so a caption's position in this list is the
    // model's index in that table.
    for (const OfflineModel& model : kOfflineModels) models << LangText(model.captionKey);
    bool chosen = false;
    const QString model = QInputDialog::getItem(parent, LangText("IDS_OFFLINE_MODEL_TITLE"),
                                                LangFormat("IDS_OFFLINE_MODEL_ASK", QFileInfo(path).fileName()),
                                                models, suggested, false, &chosen);
    // A cancelled dialog gives -1, which OpenFile rejects together with any index outside the
    // table.
    return chosen ? static_cast<int>(models.indexOf(model)) : -1;
}

ConfigFileActions::Dialogs::UnsavedEdits AskAboutUnsavedEdits(QWidget* parent, const QString& path) {
    using Answer = ConfigFileActions::Dialogs::UnsavedEdits;
    // The formatted text is cut to all of its lines but the last.
    QMessageBox box(QMessageBox::Warning, LangCaption("IDS_MSG_OFFLINE_UNSAVED"),
                    LangFormat("IDS_MSG_OFFLINE_UNSAVED", QDir::toNativeSeparators(path)).section(QLatin1Char('\n'), 0, -2),
                    QMessageBox::NoButton, parent);
    QPushButton* save = box.addButton(QMessageBox::Save);
    QPushButton* discard = box.addButton(QMessageBox::Discard);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    save->setText(LangText("IDC_BUTTON_SAVEFILE"));
    discard->setText(LangText("IDS_OFFLINE_DISCARD"));
    cancel->setText(LangText("IDS_COMPARE_CANCEL"));
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save) return Answer::Save;
    if (box.clickedButton() == discard) return Answer::Discard;
    // Escape, or closing the box any other way, counts as Cancel, since only the save and discard
    // buttons are matched.
    return Answer::Cancel;
}

OfflineEditing::OfflineEditing(MainForm& form, ConfigFileActions& fileActions)
    : QObject(&form), form_(form), fileActions_(fileActions) {
    connect(&form, &MainForm::openFileRequested, this, &OfflineEditing::OpenFile);
    connect(&form, &MainForm::saveRequested, this, &OfflineEditing::Save);
    connect(&form, &MainForm::saveAsRequested, this, &OfflineEditing::SaveAs);
    // The form asks this before it leaves offline editing, whether to connect, to close or to open
    // another file.
    form.SetOfflineLeaveCheck([this] { return MayLeave(); });
    connect(&form, &MainForm::offlineLeftToConnect, this,
            [this](const QString& path) { pendingImport_ = path; });
    // Not from inside the link's message that completed the read: the import waits on the link.
    connect(&form, &MainForm::consoleReady, this, &OfflineEditing::OfferImport, Qt::QueuedConnection);
}

bool OfflineEditing::HasUnsavedEdits() const {
    return form_.IsOffline() && form_.Offline().image != savedImage_;
}

bool OfflineEditing::MayLeave() {
    if (!HasUnsavedEdits()) return true;
    switch (fileActions_.UsedDialogs().unsavedEdits(&form_, form_.OfflineFile())) {
    // A failed save answers false, so the edits stay open rather than being lost.
    case Dialogs::UnsavedEdits::Save: return SaveTo(form_.OfflineFile());
    case Dialogs::UnsavedEdits::Discard: return true;
    case Dialogs::UnsavedEdits::Cancel: break;
    }
    return false;
}

void OfflineEditing::OpenFile() {
    // The form's own check comes before the question about unsaved edits, so the user is never
    // asked about edits when the form cannot go offline anyway.
    if (!form_.MayGoOffline() || !MayLeave()) return;
    const Dialogs& dialogs = fileActions_.UsedDialogs();
    const FileDialogTexts texts = FileDialogTextsOf("IDS_FILTER");
    const QString path = dialogs.openFileName(&form_, fileActions_.StartFolder(), texts.filter, texts.defaultSuffix);
    if (path.isEmpty()) return;
    fileActions_.Remember(path);
    // The whole file is checked before the model is asked for: a damaged one is refused at once.
    OfflineLink probe;
    // Model byte 0 is used only for the check; the real model is applied on the second read below.
    const ConfigReadResult read = probe.Open(FilePath(path), 0);
    if (read.status != ConfigReadStatus::Applied) {
        fileActions_.ShowRefused(path, read);
        return;
    }
    const int model = dialogs.chooseModel(&form_, path, SuggestedModel(probe));
    if (model < 0 || model >= static_cast<int>(kOfflineModels.size())) return;
    // Read again into the form's link: the file is small, and the link changes only when it is sound.
    const ConfigReadResult opened = form_.Offline().Open(FilePath(path), kOfflineModels[model].modelByte);
    if (opened.status != ConfigReadStatus::Applied) {
        fileActions_.ShowRefused(path, opened);
        return;
    }
    // A freshly opened file counts as saved. An import offered for an earlier file is dropped.
    savedImage_ = form_.Offline().image;
    pendingImport_.clear();
    form_.EnterOffline(path);
}

void OfflineEditing::Save() {
    if (form_.IsOffline()) SaveTo(form_.OfflineFile());
}

void OfflineEditing::SaveAs() {
    if (!form_.IsOffline()) return;
    const FileDialogTexts texts = FileDialogTextsOf("IDS_FILTER");
    const QString path = fileActions_.UsedDialogs().saveFileName(&form_, fileActions_.StartFolder(), texts.filter,
                                                                 texts.defaultSuffix);
    if (path.isEmpty()) return;
    fileActions_.Remember(path);
    // The form takes the new name only after the file was written; a failed write keeps the old
    // one.
    if (SaveTo(path)) form_.RenameOfflineFile(path);
}

bool OfflineEditing::SaveTo(const QString& path) {
    // The offline link is the function layer's active link: the export writes its unit and image.
    const ExportStatus status = ExportConfiguration(fileActions_.Function(), FilePath(path));
    if (status != ExportStatus::Written) {
        fileActions_.UsedDialogs().error(&form_, "IDS_MSG_OFFLINE_SAVE_ERROR", QDir::toNativeSeparators(path));
        return false;
    }
    // Recorded only after a successful export, so a failed save still leaves the edits unsaved.
    savedImage_ = form_.Offline().image;
    return true;
}

void OfflineEditing::OfferImport() {
    // Taken and cleared before any question, so each departure to connect offers its file at most
    // once. A form that is offline again by then offers nothing.
    const QString path = pendingImport_;
    pendingImport_.clear();
    if (path.isEmpty() || form_.IsOffline()) return;
    if (!fileActions_.UsedDialogs().question(&form_, "IDS_MSG_OFFLINE_WRITE")) return;
    fileActions_.Import(path, true);
}

} // namespace zep
