/*
 * Keeps one process-wide copy of the program's arguments under a mutex, set by
 * SetCommandLineArguments or, at the first lookup without that, read from /proc/self/cmdline.
 * GetCommandLineOption compares upper-cased copies. FirstUnknownArgument skips the debug option,
 * help, version, the caller's own options and Qt's options with their values. Setting the
 * arguments after the first lookup replaces the list.
 */
#include "common/CommandLineOption.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string_view>

namespace zep {
namespace {

std::mutex argumentsLock;
std::vector<std::string> programArguments;
bool argumentsKnown = false;

std::vector<std::string> ReadProcessArguments() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::string current;
    for (char c : all) {
        // Each NUL ends one argument, so two NULs in a row keep an empty argument as an empty
        // text.
        if (c == '\0') {
            arguments.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    // A last argument without its closing NUL is still taken.
    if (!current.empty()) arguments.push_back(current);
    return arguments;
}

// The cast to unsigned char keeps toupper defined for bytes above 127.
std::string UpperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Returns a copy made under the lock, so a caller can walk it while another thread sets new
// arguments.
std::vector<std::string> Arguments() {
    std::lock_guard guard(argumentsLock);
    if (!argumentsKnown) {
        programArguments = ReadProcessArguments();
        argumentsKnown = true;
    }
    return programArguments;
}

// Qt's own options, given with one dash or two.
// clang-format off
constexpr std::array<std::string_view, 15> kQtValuedOptions{
    "platform", "platformpluginpath", "platformtheme", "plugin", "style", "stylesheet", "session",
    "display", "geometry", "qwindowgeometry", "qwindowicon", "qwindowtitle", "title", "name", "font"};
// clang-format on
constexpr std::array<std::string_view, 5> kQtFlags{"reverse", "nograb", "dograb", "sync", "widgetcount"};

// "-platform" or "--platform" → "platform"; anything else → "".
std::string_view QtOptionName(std::string_view argument) {
    // A lone "-" gives an empty name, so it is no Qt option; "---style" gives "-style", which
    // neither list holds.
    if (!argument.starts_with('-')) return {};
    argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
    return argument;
}

bool Contains(const auto& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

size_t QtOptionArguments(const std::vector<std::string>& arguments, size_t index) {
    if (index >= arguments.size()) return 0;
    const std::string_view name = QtOptionName(arguments[index]);
    if (name.empty()) return 0;
    if (Contains(kQtFlags, name)) return 1;
    // A valued option in last place has no value, so it counts as none and FirstUnknownArgument
    // reports it.
    if (Contains(kQtValuedOptions, name) && index + 1 < arguments.size()) return 2;
    return 0;
}

bool IsDebugOption(const std::string& argument) {
    const std::string upper = UpperCase(argument);
    return upper == "/DEBUG" || upper == "--DEBUG";
}

void SetCommandLineArguments(std::vector<std::string> arguments) {
    std::lock_guard guard(argumentsLock);
    programArguments = std::move(arguments);
    argumentsKnown = true;
}

void SetCommandLineArguments(int argc, const char* const* argv) {
    SetCommandLineArguments(std::vector<std::string>(argv, argv + argc));
}

std::string GetCommandLineOption(const std::string& name) {
    if (name.empty()) return {};
    const std::string upperName = UpperCase(name);
    // The trailing "=" decides the kind: "/ip=" is valued, "/debug" plain.
    const bool valued = upperName.back() == '=';
    const std::vector<std::string> arguments = Arguments();
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string upperArgument = UpperCase(arguments[i]);
        if (valued) {
            const size_t at = upperArgument.find(upperName);
            if (at != std::string::npos) return arguments[i].substr(at + upperName.size());
        } else if (upperArgument == upperName) {
            return name;
        }
    }
    return {};
}

std::string FirstUnknownArgument(const std::vector<std::string>& arguments,
                                 const std::function<bool(const std::string&)>& ownOption) {
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (IsDebugOption(argument) || argument == "--help" || argument == "--version" || ownOption(argument)) continue;
        if (const size_t qt = QtOptionArguments(arguments, i); qt > 0) {
            // qt is 1 or 2, so with the loop's ++i a valued option and its value are both passed:
            // "-style fusion" at 3 makes the next check at 5.
            i += qt - 1; // and its value
            continue;
        }
        return argument;
    }
    return {};
}

} // namespace zep
