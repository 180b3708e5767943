/*
 * Builds an icon from every PNG in the resource folder named after it, one file per rendered size.
 */
#include "common/qt/ProjectIcon.h"

#include <QDir>

namespace zep {

QIcon ProjectIcon(const QString& name) {
    QIcon icon;
    const QDir folder(QStringLiteral(":/icons/") + name);
    for (const QString& file : folder.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        icon.addFile(folder.filePath(file));
    }
    return icon;
}

} // namespace zep
