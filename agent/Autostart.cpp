#include "agent/Autostart.h"

#include "common/DataPaths.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace zep {
namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A desktop-entry argument in double quotes, with its reserved characters escaped.
std::string QuotedArgument(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// The first argument of an Exec value: quoted (escapes undone) or up to the first space.
std::string FirstArgument(const std::string& exec) {
    std::string argument;
    if (!exec.empty() && exec.front() == '"') {
        for (size_t i = 1; i < exec.size() && exec[i] != '"'; ++i) {
            if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
            argument += exec[i];
        }
        return argument;
    }
    return exec.substr(0, exec.find(' '));
}

} // namespace

std::string AutostartFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return std::string(config) + "/autostart";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/autostart";
    return {};
}

std::string AutostartProgram(const std::string& desktopFilePath) {
    std::ifstream file(desktopFilePath, std::ios::binary);
    std::string line;
    bool inEntry = false;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inEntry = line == "[Desktop Entry]";
        } else if (inEntry && line.rfind("Exec=", 0) == 0) {
            return FirstArgument(line.substr(5));
        }
    }
    return {};
}

bool EnsureAutostart(const std::string& programPath, const std::string& folder) {
    if (programPath.empty() || folder.empty()) return false;
    const std::string path = folder + "/" + kAutostartFileName;
    if (Lower(AutostartProgram(path)) == Lower(programPath)) return true;

    if (!MakeDirectoryPath(folder)) return false;
    const std::string temporary = path + ".new";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << "[Desktop Entry]\n"
                "Type=Application\n"
                "Name=KAVRO-WOL\n"
                "Comment=Lets the classroom console switch this computer off\n"
                "Icon=kavro-wol\n" // installed by the kavro-wol package
                "Exec="
             << QuotedArgument(programPath)
             << "\n"
                "Terminal=false\n"
                "X-GNOME-Autostart-enabled=true\n";
        if (!file.flush()) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

} // namespace zep
