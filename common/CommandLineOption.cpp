#include "common/CommandLineOption.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <mutex>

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
        if (c == '\0') {
            arguments.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) arguments.push_back(current);
    return arguments;
}

std::string UpperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::vector<std::string> Arguments() {
    std::lock_guard guard(argumentsLock);
    if (!argumentsKnown) {
        programArguments = ReadProcessArguments();
        argumentsKnown = true;
    }
    return programArguments;
}

} // namespace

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

} // namespace zep
