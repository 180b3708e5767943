#include "utility/DeviceListEntries.h"

#include <QFile>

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

QString AddressOfEntry(const QString& entry) {
    const qsizetype blank = entry.lastIndexOf(QLatin1Char(' '));
    return blank < 0 ? entry : entry.mid(blank + 1);
}

} // namespace zep
