/*
 * Turns the filter values of the language file into Qt file-dialog filters and default suffixes,
 * and picks the folders file dialogs open in and the protocol folders. FileDialogTextsOf splits a
 * key's value with LangMessage and LangCaption, then passes the filter part through
 * QtFileDialogFilter. FileDialogFolder and ProtocolFolders only resolve paths and check which
 * folders exist.
 */
#include "utility/FileDialogFilter.h"

#include "common/DataPaths.h"
#include "common/qt/LocalPath.h"
#include "utility/Language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <QStringList>

namespace zep {

QString QtFileDialogFilter(const QString& languageFilter) {
    const QStringList parts = languageFilter.split(QLatin1Char('|'));
    QStringList entries;
    // Parts are taken in description/pattern pairs; an odd part left at the end is ignored.
    // "Config (*.cfg)|*.cfg|All files (*.*)|*.*||" splits into six parts, and the last pair, both
    // empty, ends the loop.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString patterns = parts[i + 1].trimmed();
        if (description.isEmpty() && patterns.isEmpty()) break; // the closing "||"
        if (patterns.isEmpty()) continue;
        // A pattern list such as "*.cfg;*.ini" is shown as "*.cfg *.ini", which is how Qt
        // separates patterns.
        const QString shown = QString(patterns).replace(QLatin1Char(';'), QLatin1Char(' '));
        if (description.contains(QLatin1Char('(') + shown + QLatin1Char(')'))) {
            entries << description;
        } else {
            // "Config" with "*.cfg" becomes "Config (*.cfg)"; an empty description becomes "*.cfg
            // (*.cfg)".
            entries << (description.isEmpty() ? shown : description) + QStringLiteral(" (") + shown +
                           QLatin1Char(')');
        }
    }
    return entries.join(QStringLiteral(";;"));
}

FileDialogTexts FileDialogTextsOf(const char* key) {
    QString suffix = LangCaption(key).trimmed();
    // ".cfg" and "cfg" both give "cfg".
    if (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
    return {QtFileDialogFilter(LangMessage(key)), suffix};
}

QString FileDialogFolder(const QStringList& wanted) {
    for (const QString& folder : wanted)
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) return QDir(folder).absolutePath();
    // Opening a dialog makes no folder: the program made the data folder at its start.
    const QString data = QString::fromStdString(DataFolder());
    if (!data.isEmpty() && QFileInfo(data).isDir()) return QDir(data).absolutePath();
    return QDir::homePath();
}

QStringList ProtocolFolders(const QString& programFolder) {
    QStringList folders;
    for (const std::string& folder : {ProtocolFolder(), ShippedProtocolFolder(LocalPath(programFolder))}) {
        if (folder.empty()) continue;
        const QString path = QDir(FromLocalPath(folder)).absolutePath();
        // Paths are compared after absolutePath, so one folder reached by two spellings is listed
        // once, at its first place.
        if (!folders.contains(path)) folders.append(path);
    }
    return folders;
}

QStringList ProtocolFolders() { return ProtocolFolders(QCoreApplication::applicationDirPath()); }

} // namespace zep
