#pragma once
// INI files with private-profile semantics: sections and keys compared without regard to case,
// only the first section of a name and the first key of a name count, and a write replaces or adds
// one line and keeps every other line of the file as it was. Files are UTF-8; a byte-order mark and
// CR LF line ends are accepted and kept. Nothing is cached: every call reads the file again.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zep {

// One "key=value" line of a section, as read (key and value trimmed, one pair of enclosing
// quotes removed from the value).
struct IniEntry {
    std::string key;
    std::string value;
};

struct IniSection {
    std::string name;
    std::vector<IniEntry> entries;
};

// Parses INI text. Lines starting with ';' or '#' are comments; lines without '=' outside a
// section header are ignored; keys before the first section header belong to no section.
std::vector<IniSection> ParseIniText(std::string_view text);

// A whole file parsed; nullopt when it cannot be read.
std::optional<std::vector<IniSection>> ReadIniSections(const std::string& path);

// The first section of that name among parsed sections, with no regard to case; nullptr when none.
const IniSection* FindIniSection(const std::vector<IniSection>& sections, std::string_view name);

// The value of key in section among parsed sections, by the same rules as a read from the file (no
// regard to case, first section and first key of a name); nullptr when either is missing.
const std::string* FindIniValue(const std::vector<IniSection>& sections, std::string_view section,
                                std::string_view key);

class IniFile {
public:
    explicit IniFile(std::string path);

    const std::string& path() const { return m_path; }

    // The value of key in section, at most maxChars characters (cut at a character boundary);
    // defaultValue when the file, the section or the key is missing.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue, size_t maxChars) const;

    // Sets key in section to value. Creates the file and the section when needed; the folder must
    // exist. Returns false, leaving the file unchanged, when it cannot be written or when the
    // section, key or value would not stay one line (line breaks, "=" in the key, "]" in the section).
    bool WriteString(std::string_view section, std::string_view key, std::string_view value) const;

    // Names of all sections, and the keys of one section, in file order (first occurrences only).
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(std::string_view section) const;

private:
    std::string m_path;
};

// Shortens UTF-8 text to at most maxChars characters without splitting a character.
std::string CutUtf8(std::string_view text, size_t maxChars);

} // namespace zep
