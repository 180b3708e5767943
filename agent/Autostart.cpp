#include "agent/Autostart.h"

#include "common/DataPaths.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>

namespace zep {
namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Characters that make a desktop-entry argument need quotes.
bool IsReserved(char c) {
    return std::string_view(" \t\n\"'\\><~|&;$*?#()`").find(c) != std::string_view::npos;
}

// A program path as the Exec key's value: "%" doubled (it starts field codes), the argument in double
// quotes with '"', '`', '$' and '\' escaped when it holds a reserved character, and then the escapes
// of every string value ('\' doubled once more, line breaks and tabs written as \n, \t, \r).
std::string ExecValue(const std::string& program) {
    std::string argument;
    for (char c : program) {
        argument += c;
        if (c == '%') argument += '%';
    }
    if (std::any_of(argument.begin(), argument.end(), IsReserved)) {
        std::string quoted = "\"";
        for (char c : argument) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
            quoted += c;
        }
        argument = quoted + "\"";
    }
    std::string value;
    for (char c : argument) {
        switch (c) {
        case '\\': value += "\\\\"; break;
        case '\n': value += "\\n"; break;
        case '\t': value += "\\t"; break;
        case '\r': value += "\\r"; break;
        default: value += c;
        }
    }
    return value;
}

// A string value with its escapes undone; an unknown escape stays as it is.
std::string UnescapedString(const std::string& value) {
    std::string text;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's': text += ' '; break;
        case 'n': text += '\n'; break;
        case 't': text += '\t'; break;
        case 'r': text += '\r'; break;
        case '\\': text += '\\'; break;
        default:
            text += '\\';
            text += value[i];
        }
    }
    return text;
}

// The first argument of an Exec command line: quoted (escapes undone) or up to the first space; "%%"
// is a "%".
std::string FirstArgument(const std::string& exec) {
    std::string argument;
    if (!exec.empty() && exec.front() == '"') {
        for (size_t i = 1; i < exec.size() && exec[i] != '"'; ++i) {
            if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
            argument += exec[i];
        }
    } else {
        argument = exec.substr(0, exec.find(' '));
    }
    std::string program;
    for (size_t i = 0; i < argument.size(); ++i) {
        program += argument[i];
        if (argument[i] == '%' && i + 1 < argument.size() && argument[i + 1] == '%') ++i;
    }
    return program;
}

// The Exec value of a desktop file's [Desktop Entry] as it is written; empty when there is none.
std::string ExecOf(const std::string& desktopFilePath) {
    std::ifstream file(desktopFilePath, std::ios::binary);
    std::string line;
    bool inEntry = false;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inEntry = line == "[Desktop Entry]";
        } else if (inEntry && line.rfind("Exec=", 0) == 0) {
            return line.substr(5);
        }
    }
    return {};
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
    return FirstArgument(UnescapedString(ExecOf(desktopFilePath)));
}

bool EnsureAutostart(const std::string& programPath, const std::string& folder) {
    if (programPath.empty() || folder.empty()) return false;
    const std::string path = folder + "/" + kAutostartFileName;
    // Present when the entry's command starts with this program, written as this entry writes it (an
    // entry without the escapes is rewritten), in any letter case; arguments after it are kept.
    const std::string exec = ExecOf(path);
    const std::string value = ExecValue(programPath);
    const bool sameProgram = Lower(exec.substr(0, value.size())) == Lower(value);
    if (sameProgram && (exec.size() == value.size() || exec[value.size()] == ' ')) return true;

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
             << ExecValue(programPath)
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
