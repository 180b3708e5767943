#pragma once
// The language files keep file-dialog filters the way the utility always had them:
// "Description (*.cfg)|*.cfg|All files (*.*)|*.*||", a line feed, then the default extension.
// Qt's file dialogs want "Description (*.cfg);;All files (*.*)".

#include <QString>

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

} // namespace zep
