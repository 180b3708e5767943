/*
 * Finds the newest backup of one console in a folder by reading the time and optional counter out
 * of each file name, and picks an unused name for a new one. Both use the same stem and time
 * format, so any name NewBackupPath gives is one NewestBackup parses back.
 */
#include "utility/building/ConsoleBackups.h"

#include "common/DeviceList.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace zep {
namespace {

constexpr const char* kTimeFormat = "yyyy-MM-dd HH-mm-ss";

QString Stem(const QString& site, const QString& room) {
    return QString::fromStdString(ConsoleFileStem(site.toStdString(), room.toStdString()));
}

} // namespace

ConsoleBackup NewestBackup(const QString& folder, const QString& site, const QString& room) {
    if (folder.isEmpty()) return {};
    const QString stem = Stem(site, room);
    // "<stem> 2026-12-14 09-30-00.cfg" or "<stem> 2026-12-14 09-30-00 (2).cfg"
    static const QRegularExpression kTail(
        QStringLiteral("^ (\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d)(?: \\((\\d+)\\))?\\.cfg$"));
    ConsoleBackup newest;
    int newestNumber = 0;
    const QStringList names =
        QDir(folder).entryList({stem + QStringLiteral(" *.cfg")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : names) {
        // The glob also lets through names like "<stem> notes.cfg"; the regex, run on what follows
        // the stem, keeps only a time and an optional counter.
        const QRegularExpressionMatch match = kTail.match(QStringView(name).mid(stem.size()));
        if (!match.hasMatch()) continue;
        const QDateTime taken = QDateTime::fromString(match.captured(1), QString::fromLatin1(kTimeFormat));
        // A name without a counter ranks as 1, so at the same time "(2)" wins over it, as
        // NewBackupPath hands them out.
        const int number = match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
        if (!taken.isValid()) continue;
        if (newest.path.isEmpty() || taken > newest.taken || (taken == newest.taken && number > newestNumber)) {
            newest = {QDir(folder).filePath(name), taken};
            newestNumber = number;
        }
    }
    return newest;
}

QString NewBackupPath(const QString& folder, const QString& site, const QString& room, const QDateTime& now,
                      const QStringList& reserved) {
    const QString base = Stem(site, room) + u' ' + now.toString(QString::fromLatin1(kTimeFormat));
    QString path = QDir(folder).filePath(base + QStringLiteral(".cfg"));
    // Numbering starts at 2: with the plain name on disk and "(2)" reserved, "(3)" is returned;
    // reserved entries are compared as full paths.
    for (int n = 2; QFileInfo::exists(path) || reserved.contains(path); ++n)
        path = QDir(folder).filePath(base + QStringLiteral(" (%1).cfg").arg(n));
    return path;
}

} // namespace zep
