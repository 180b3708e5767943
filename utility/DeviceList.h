#pragma once
// The list of known consoles beside the program ("VELMOR-LIST.csv"): a heading line, then one line a
// console "site,room,address[:port],..." in the system's narrow code page. Each line with more than
// two fields becomes a port-list entry "[site::room] address".

#include <QString>
#include <QStringList>

namespace zep {

inline constexpr const char* kDeviceListFileName = "VELMOR-LIST.csv";

// The entries of the file's text (a missing or empty file gives none).
QStringList ParseDeviceList(const QByteArray& fileContents);
QStringList ReadDeviceList(const QString& path);

// The address an entry connects to: the text after its last blank (the whole text without one).
QString AddressOfEntry(const QString& entry);

} // namespace zep
