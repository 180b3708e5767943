#include "common/LanguageFile.h"

#include "common/IniFile.h"

#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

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

// Every caption, value name and message is a look-up, and the clock's text one every second: a file
// is parsed once, and again only when it changes (another size, time or file), as a translator
// editing it expects.
class ParsedLanguageFile {
public:
    // The value of key, or nullptr when the file or the key is missing. The caller holds `lock`
    // while it asks and while it uses the value.
    const std::string* Find(const std::string& file, std::string_view key) {
        struct stat now {};
        if (::stat(file.c_str(), &now) != 0) return nullptr;
        if (file != path_ || now.st_dev != seen_.st_dev || now.st_ino != seen_.st_ino ||
            now.st_size != seen_.st_size || now.st_mtim.tv_sec != seen_.st_mtim.tv_sec ||
            now.st_mtim.tv_nsec != seen_.st_mtim.tv_nsec) {
            std::optional<std::vector<IniSection>> sections = ReadIniSections(file);
            if (!sections) return nullptr;
            sections_ = std::move(*sections);
            path_ = file;
            seen_ = now;
        }
        return FindIniValue(sections_, kLanguageSection, key);
    }

    std::mutex lock;

private:
    std::string path_;
    struct stat seen_ {};
    std::vector<IniSection> sections_;
};

ParsedLanguageFile& LastLanguageFile() {
    static ParsedLanguageFile parsed;
    return parsed;
}

} // namespace

std::string ReadLanguageText(const std::string& file, std::string_view key) {
    if (file.empty() || key.empty()) return {};
    ParsedLanguageFile& parsed = LastLanguageFile();
    std::lock_guard guard(parsed.lock);
    const std::string* value = parsed.Find(file, key);
    return value != nullptr ? Unescape(CutUtf8(*value, kLanguageValueMaxChars)) : std::string();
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
