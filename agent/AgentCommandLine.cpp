#include "agent/AgentCommandLine.h"

#include "common/CommandLineOption.h"

#include <QByteArray>
#include <QList>

namespace zep {

const char* const kAgentUsage =
    "Usage: kavro-wol [/debug]\n"
    "The agent that lets the classroom console switch this PC off. It reads KAVRO-WOL.ini in the\n"
    "data folder VELMOR (written by the configuration utility) and runs in the notification area.\n"
    "  /debug, --debug   write the debug log to standard error\n"
    "  --help            this text\n"
    "  --version         print the version\n"
    "Exit codes: 0 ended by a signal; 1 not set up by the configuration utility (the settings file\n"
    "is missing or incomplete, at start or on a reload) or no desktop to run in (no DISPLAY or\n"
    "WAYLAND_DISPLAY); 2 wrong command line; 3 another agent already runs for this user.\n";

std::string FirstUnknownAgentArgument(const std::vector<std::string>& arguments) {
    return FirstUnknownArgument(arguments, [](const std::string&) { return false; });
}

std::string MissingDisplay(const std::vector<std::string>& arguments,
                           const std::function<std::string(const char*)>& environment) {
    std::string platform = environment("QT_QPA_PLATFORM");
    bool xDisplay = !environment("DISPLAY").empty();
    for (size_t i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "-platform" || arguments[i] == "--platform") platform = arguments[i + 1];
        if (arguments[i] == "-display" || arguments[i] == "--display") xDisplay = true;
    }
    if (platform.empty()) {
        if (xDisplay || !environment("WAYLAND_DISPLAY").empty()) return {};
        return "no desktop to run in: neither DISPLAY nor WAYLAND_DISPLAY is set (start the agent in the "
               "user's desktop session, or choose a platform with QT_QPA_PLATFORM)";
    }
    // "xcb", or a list "wayland;xcb" tried in turn, each name with its options after a ':'.
    for (const QByteArray& entry : QByteArray::fromStdString(platform).split(';')) {
        if (entry.split(':').front().trimmed() != "xcb") return {}; // opens without DISPLAY, or may
    }
    if (xDisplay) return {};
    return "no desktop to run in: the platform \"" + platform + "\" is X11, and DISPLAY is not set";
}

} // namespace zep
