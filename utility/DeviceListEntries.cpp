/*
 * Builds the same port-list entries from the shared DeviceListEntry parser, and chooses which copy
 * of the device list file to read.
 */
#include "utility/DeviceListEntries.h"

#include "common/DataPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zep {

QStringList ParseDeviceList(const QByteArray& fileContents) {
    QStringList entries;
    for (const DeviceListEntry& console :
         ParseDeviceList(std::string_view(fileContents.constData(), static_cast<size_t>(fileContents.size())))) {
        entries << QStringLiteral("[%1::%2] %3")
                       .arg(QString::fromStdString(console.site), QString::fromStdString(console.room),
                            QString::fromStdString(console.address));
    }
    return entries;
}

QStringList ReadDeviceList(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return ParseDeviceList(file.readAll());
}

QString DeviceListPath(const QString& resourceFolder) {
    const std::string data = DataFolder();
    // A copy in the data folder wins over the one in the resource folder; the file name is
    // appended to the data folder's text without adding a separator.
    const QString own = data.empty() ? QString() : QString::fromStdString(data) + QLatin1String(kDeviceListFileName);
    if (!own.isEmpty() && QFileInfo(own).isFile()) return own;
    return QDir(resourceFolder).filePath(QString::fromLatin1(kDeviceListFileName));
}

QString AddressOfEntry(const QString& entry) {
    // As in the entry format built above, the address is the text after the last blank, or the
    // whole entry when it has none.
    const qsizetype blank = entry.lastIndexOf(QLatin1Char(' '));
    return blank < 0 ? entry : entry.mid(blank + 1);
}

} // namespace zep
