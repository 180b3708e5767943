#pragma once
// The list of known consoles beside the program as port-list entries: each console of the list
// (common/DeviceList.h) becomes "[site::room] address".

#include "common/DeviceList.h"

#include <QString>
#include <QStringList>

namespace zep {

// The entries of the file's text (a missing or empty file gives none).
QStringList ParseDeviceList(const QByteArray& fileContents);
QStringList ReadDeviceList(const QString& path);

// The device list the utility uses: the user's own copy in the data folder when there is one (what
// the building window saves), else the one installed with the program.
QString DeviceListPath(const QString& resourceFolder);

// The address an entry connects to: the text after its last blank (the whole text without one).
QString AddressOfEntry(const QString& entry);

} // namespace zep
