#pragma once
// Whether a Qt program can reach a desktop, asked before QApplication exists: Qt aborts the program
// when it cannot open its platform, and the user should read why instead.

#include <functional>
#include <string>
#include <vector>

namespace zep {

// Why no desktop can be reached, or empty when one may be: no platform chosen (-platform,
// QT_QPA_PLATFORM) and neither DISPLAY nor WAYLAND_DISPLAY set, or X11 (xcb) chosen without a display.
// Asked before Qt starts, which aborts the program when it cannot open its platform. `environment`
// gives a variable's value, empty when it is not set.
std::string MissingDisplay(const std::vector<std::string>& arguments,
                           const std::function<std::string(const char*)>& environment);

} // namespace zep
