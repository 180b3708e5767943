#pragma once
// The language files keep file-dialog filters the way the utility always had them:
// "Description (*.cfg)|*.cfg|All files (*.*)|*.*||", a line feed, then the default extension.
// Qt's file dialogs want "Description (*.cfg);;All files (*.*)". And where file dialogs open, and
// the folders of protocol files.

#include <QString>
#include <QStringList>

namespace zep {

// The Qt filter of a "text|pattern|text|pattern||" filter. A description that does not show its
// patterns gets them appended in parentheses, so Qt filters by them.
QString QtFileDialogFilter(const QString& languageFilter);

// Filter and default extension of a file-dialog key of the language file ("IDS_FILTER").
struct FileDialogTexts {
    QString filter;        // for QFileDialog
    QString defaultSuffix; // without the dot
};
FileDialogTexts FileDialogTextsOf(const char* key);

// The folder a file dialog opens in: the first of `wanted` that is a folder, else the data folder,
// else the home folder. Never a path that is no folder: the dialog would open
// in its parent with its last part filled in as the file name.
QString FileDialogFolder(const QStringList& wanted);

// Where projector and external-protocol files are found: the user's protocol folder first (made
// when missing; the dialogs open and save there), then the one shipped read-only with the program
// in programFolder (ShippedProtocolFolder) when it is there. No folder twice, none empty.
QStringList ProtocolFolders(const QString& programFolder);
// The same for this program (QCoreApplication::applicationDirPath()).
QStringList ProtocolFolders();

} // namespace zep
