#pragma once
// Paths between Qt's strings and the file system's bytes (the core takes std::string paths).

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>

namespace zep {

inline std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

inline QString FromLocalPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

} // namespace zep
