#include "utility/CommandLine.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace zep {

const char* const kUtilityUsage =
    "Usage: zep [/ip=HOST[:PORT]] [/debug]\n"
    "  /ip=HOST[:PORT], --ip=HOST[:PORT]  connect to the console at that address at once\n"
    "  /debug, --debug                    write the debug log to standard error\n"
    "  --screenshot=FILE                  once connected (or after 30 s), save the window\n"
    "                                     as a PNG, disconnect and end (exit 1 when it cannot be saved)\n"
    "  --version                          print the version\n"
    "A second start brings the running utility to the front instead.\n";

namespace {

std::string Upper(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    return upper;
}

// Qt's own options, which QApplication takes off the command line; given with one dash or two.
// clang-format off
constexpr std::array<std::string_view, 15> kQtValuedOptions{
    "platform", "platformpluginpath", "platformtheme", "plugin", "style", "stylesheet", "session",
    "display", "geometry", "qwindowgeometry", "qwindowicon", "qwindowtitle", "title", "name", "font"};
// clang-format on
constexpr std::array<std::string_view, 5> kQtFlags{"reverse", "nograb", "dograb", "sync", "widgetcount"};

// "-platform" or "--platform" → "platform"; anything else → "".
std::string_view QtOptionName(std::string_view argument) {
    if (!argument.starts_with('-')) return {};
    argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
    return argument;
}

bool Contains(const auto& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

std::string FirstUnknownArgument(const std::vector<std::string>& arguments) {
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const std::string upper = Upper(argument);
        if (upper.find("/IP=") != std::string::npos || upper.find("--IP=") != std::string::npos) continue;
        if (upper == "/DEBUG" || upper == "--DEBUG" || argument == "--help" || argument == "--version")
            continue;
        if (argument.starts_with("--screenshot=")) continue;
        const std::string_view qtOption = QtOptionName(argument);
        if (Contains(kQtFlags, qtOption)) continue;
        if (Contains(kQtValuedOptions, qtOption) && i + 1 < arguments.size()) {
            ++i; // its value
            continue;
        }
        return argument;
    }
    return {};
}

} // namespace zep
