/*
 * Turns the text of the device list file into port-list entries and takes the address back out of
 * an entry.
 */
#include "utility/DeviceList.h"

#include "common/TextConversion.h"

#include <QFile>

namespace zep {

QStringList ParseDeviceList(const QByteArray& fileContents) {
    QStringList entries;
    const QList<QByteArray> lines = fileContents.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) { // the first line is the heading
        QByteArray line = lines[i];
        // A trailing carriage return from CRLF lines is chopped before the narrow code-page text
        // is widened, so it does not end up in the last field.
        if (line.endsWith('\r')) line.chop(1);
        const std::u16string wide = FromAnsi(std::string_view(line.constData(), static_cast<size_t>(line.size())));
        const QStringList fields = QString::fromStdU16String(wide).split(QLatin1Char(','));
        if (fields.size() <= 2) continue;
        entries << QStringLiteral("[%1::%2] %3").arg(fields[0], fields[1], fields[2]);
    }
    return entries;
}

QStringList ReadDeviceList(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return ParseDeviceList(file.readAll());
}

QString AddressOfEntry(const QString& entry) {
    // Splitting at the last blank keeps the address whole even when the site or room contains
    // blanks.
    const qsizetype blank = entry.lastIndexOf(QLatin1Char(' '));
    return blank < 0 ? entry : entry.mid(blank + 1);
}

} // namespace zep
