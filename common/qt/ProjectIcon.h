#pragma once
// The icons drawn for this project, compiled into the program in every size the build renders
// (resources/icons/*.svg, see cmake/Icons.cmake).

#include <QIcon>
#include <QString>

namespace zep {

// The icon of that name with each rendered size added, so a desktop asking for 16 or 22 pixels
// gets the picture drawn for that size; a null icon when the program does not embed it.
QIcon ProjectIcon(const QString& name);

} // namespace zep
