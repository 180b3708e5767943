#include "common/LanguageFile.h"

#include "common/IniFile.h"

#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <tuple>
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
    // The value of key; nullopt when the file or the key is missing.
    std::optional<std::string> Find(const std::string& file, std::string_view key) {
        std::lock_guard guard(lock_);
        if (!Parse(file)) return std::nullopt;
        const std::string* value = FindIniValue(sections_, kLanguageSection, key);
        return value != nullptr ? std::optional<std::string>(*value) : std::nullopt;
    }

    bool HasTexts(const std::string& file) {
        std::lock_guard guard(lock_);
        if (!Parse(file)) return false;
        const IniSection* texts = FindIniSection(sections_, kLanguageSection);
        return texts != nullptr && !texts->entries.empty();
    }

private:
    using Identity = std::tuple<std::string, dev_t, ino_t, off_t, time_t, long>;

    // The file's sections in sections_, parsed again only when it changed; false when unreadable.
    bool Parse(const std::string& file) {
        struct stat now {};
        if (::stat(file.c_str(), &now) != 0) return false;
        const Identity identity{file, now.st_dev, now.st_ino, now.st_size, now.st_mtim.tv_sec,
                                now.st_mtim.tv_nsec};
        if (identity == seen_) return true;
        std::optional<std::vector<IniSection>> sections = ReadIniSections(file);
        if (!sections) return false;
        sections_ = std::move(*sections);
        seen_ = identity;
        return true;
    }

    std::mutex lock_;
    Identity seen_;
    std::vector<IniSection> sections_;
};

ParsedLanguageFile& LastLanguageFile() {
    static ParsedLanguageFile lastFile;
    return lastFile;
}

} // namespace

std::string ReadLanguageText(const std::string& file, std::string_view key) {
    if (file.empty() || key.empty()) return {};
    const std::optional<std::string> value = LastLanguageFile().Find(file, key);
    return value ? Unescape(CutUtf8(*value, kLanguageValueMaxChars)) : std::string();
}

bool LanguageFileHasTexts(const std::string& file) { return !file.empty() && LastLanguageFile().HasTexts(file); }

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
