#include "common/LanguageFile.h"

#include "common/IniFile.h"

#include <filesystem>
#include <system_error>

namespace zep {
namespace {

// "\n" → line feed, "\r" → carriage return. (All line feeds first, then all carriage returns, which
// reads the same as one pass: neither replacement makes a new backslash sequence.)
std::string Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == 'r')) {
            out.push_back(text[++i] == 'n' ? '\n' : '\r');
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

} // namespace

std::string ReadLanguageText(const std::string& file, std::string_view key) {
    if (file.empty() || key.empty()) return {};
    return Unescape(CIniFile(file).ReadString(kLanguageSection, key, "", kLanguageValueMaxChars));
}

std::string LanguageFileIn(const std::string& programFolder, std::string_view language) {
    return (std::filesystem::path(programFolder) / "language" / "utility" / (std::string(language) + ".ini"))
        .string();
}

std::string RunningProgramFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

} // namespace zep
