#pragma once
// The backups of a building's consoles in one folder: "<site>-<room> <yyyy-MM-dd HH-mm-ss>.cfg"
// (common/DeviceList.h's ConsoleFileStem), a new name for every backup, never an old file overwritten.

#include <QDateTime>
#include <QString>

namespace zep {

struct ConsoleBackup {
    QString path;     // empty: none
    QDateTime taken;  // from the file name
};

// The newest backup of the console in the folder (by the time its name gives).
ConsoleBackup NewestBackup(const QString& folder, const QString& site, const QString& room);

// A file name in the folder for a backup taken now that no file has yet and that is not among
// `reserved` (names given to backups still being written): "... (2).cfg" and on when two are taken
// within a second, or two rows of the list share a site and room.
QString NewBackupPath(const QString& folder, const QString& site, const QString& room, const QDateTime& now,
                      const QStringList& reserved = {});

} // namespace zep
