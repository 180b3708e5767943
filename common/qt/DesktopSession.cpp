/*
 * Decides, from the arguments and the environment, whether Qt can open a desktop, and returns a
 * message for the user when it plainly cannot. Command-line options override QT_QPA_PLATFORM, and
 * either display variable is enough when no platform is chosen.
 */
#include "common/qt/DesktopSession.h"

#include <QByteArray>
#include <QList>

namespace zep {

std::string MissingDisplay(const std::vector<std::string>& arguments,
                           const std::function<std::string(const char*)>& environment) {
    std::string platform = environment("QT_QPA_PLATFORM");
    bool xDisplay = !environment("DISPLAY").empty();
    // Starts at 1 to skip the program name and stops before the last argument, since an option's
    // value is the next one; the last -platform seen wins.
    for (size_t i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "-platform" || arguments[i] == "--platform") platform = arguments[i + 1];
        if (arguments[i] == "-display" || arguments[i] == "--display") xDisplay = true;
    }
    if (platform.empty()) {
        if (xDisplay || !environment("WAYLAND_DISPLAY").empty()) return {};
        return "no desktop to run in: neither DISPLAY nor WAYLAND_DISPLAY is set (start it in the "
               "user's desktop session, or choose a platform with QT_QPA_PLATFORM)";
    }
    // "xcb", or a list "wayland;xcb" tried in turn, each name with its options after a ':'.
    for (const QByteArray& entry : QByteArray::fromStdString(platform).split(';')) {
        // The platform list fails only when every entry is xcb and no X display is known.
        if (entry.split(':').front().trimmed() != "xcb") return {}; // opens without DISPLAY, or may
    }
    if (xDisplay) return {};
    return "no desktop to run in: the platform \"" + platform + "\" is X11, and DISPLAY is not set";
}

} // namespace zep
