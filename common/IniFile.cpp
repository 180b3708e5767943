/*
 * Reads INI text into sections of key/value entries and answers reads, name lists and writes, each
 * reading the whole file again. Reads go ReadWholeFile → ParseIniText (SplitLines, Trim,
 * SectionHeader, KeyLine) → FindIniSection or FindIniValue. Names are matched with SameName, and
 * the first match always wins. WriteString does not rebuild the file from the parsed sections. It
 * uses the byte offsets SplitLines records to splice one line into the original text, so every
 * other byte stays as it was, and then hands the result to ReplaceFileContents.
 */
#include "common/IniFile.h"

#include "common/FileContents.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unordered_set>

namespace zep {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Only space, tab, CR and LF count as blanks; other white space stays part of the text.
std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               // Uses std::tolower on unsigned bytes, so in the default C locale only ASCII
               // letters fold and the bytes of multi-byte UTF-8 characters must match exactly.
               return std::tolower(x) == std::tolower(y);
           });
}

// One physical line of the file, without its line end.
struct Line {
    std::string_view text;
    size_t begin; // offset of the line in the file
    size_t end;   // offset after the line end
};

// Example: "a\r\nb" gives {"a", 0, 3} and {"b", 3, 4}. A final "\n" adds no empty last line, and
// empty text gives no lines.
std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t feed = text.find('\n', start);
        size_t stop = feed == std::string_view::npos ? text.size() : feed;
        size_t next = feed == std::string_view::npos ? text.size() : feed + 1;
        std::string_view line = text.substr(start, stop - start);
        // Dropping the CR lets CR LF files parse like LF files. begin + text.size() then points
        // before the CR, so a replaced line keeps its original line end.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back({line, start, next});
        start = next;
    }
    return lines;
}

bool IsComment(std::string_view trimmed) {
    // Only a first non-blank ';' or '#' makes a comment; a ';' after a value stays part of the
    // value.
    return !trimmed.empty() && (trimmed.front() == ';' || trimmed.front() == '#');
}

// "[name]" → name; anything else → false.
bool SectionHeader(std::string_view trimmed, std::string_view& name) {
    // Text after the first ']' is ignored, so "[Net] ;x" names "Net". "[]" gives an empty name,
    // and a lone "[" is not a header.
    if (trimmed.size() < 2 || trimmed.front() != '[') return false;
    size_t close = trimmed.find(']');
    if (close == std::string_view::npos) return false;
    name = Trim(trimmed.substr(1, close - 1));
    return true;
}

bool KeyLine(std::string_view trimmed, std::string_view& key, std::string_view& value) {
    // Splits at the first '=', so the value may itself hold '='. A line like "=x" yields an empty
    // key.
    size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos || IsComment(trimmed)) return false;
    key = Trim(trimmed.substr(0, equals));
    value = Trim(trimmed.substr(equals + 1));
    // Only matching quotes at both ends are removed. Example: name = "x y" gives the value x y,
    // while a lone quote character is kept.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return true;
}

std::string_view WithoutByteOrderMark(std::string_view text) {
    // substr copes with text shorter than the mark.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    return text;
}

bool ReadWholeFile(const std::string& path, std::string& text) {
    // Binary mode keeps CR bytes for SplitLines. An existing empty file reads as true with empty
    // text, and only a failure to open or a bad stream gives false.
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

} // namespace

const IniSection* FindIniSection(const std::vector<IniSection>& sections, std::string_view name) {
    for (const IniSection& section : sections) {
        if (SameName(section.name, name)) return &section;
    }
    return nullptr;
}

std::vector<IniSection> ParseIniText(std::string_view text) {
    std::vector<IniSection> sections;
    IniSection* current = nullptr;
    // The mark is removed first so that a header on the first line is still recognised.
    for (const Line& line : SplitLines(WithoutByteOrderMark(text))) {
        std::string_view trimmed = Trim(line.text);
        std::string_view name, key, value;
        // A repeated section name starts another section rather than merging; the lookups then
        // return the first one.
        if (SectionHeader(trimmed, name)) {
            sections.push_back({std::string(name), {}});
            // The pointer is used only until the next push_back, which sets it again. Lines before
            // the first header have no current section and are dropped.
            current = &sections.back();
        } else if (current != nullptr && KeyLine(trimmed, key, value)) {
            current->entries.push_back({std::string(key), std::string(value)});
        }
    }
    return sections;
}

std::optional<std::vector<IniSection>> ReadIniSections(const std::string& path) {
    std::string text;
    if (!ReadWholeFile(path, text)) return std::nullopt;
    return ParseIniText(text);
}

const std::string* FindIniValue(const std::vector<IniSection>& sections, std::string_view section,
                                std::string_view key) {
    if (const IniSection* found = FindIniSection(sections, section)) {
        for (const IniEntry& entry : found->entries) {
            if (SameName(entry.key, key)) return &entry.value;
        }
    }
    return nullptr;
}

std::string CutUtf8(std::string_view text, size_t maxChars) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character; every other byte starts one. The text
        // is cut at the start of character number maxChars + 1. Example: "héllo" with maxChars 2
        // returns the 3 bytes of "hé".
        bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (startsCharacter && chars++ == maxChars) return std::string(text.substr(0, i));
    }
    return std::string(text);
}

IniFile::IniFile(std::string path) : m_path(std::move(path)) {}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue, size_t maxChars) const {
    // Parses the whole file on every call. A missing file, section or key gives defaultValue,
    // which is shortened too.
    const std::optional<std::vector<IniSection>> sections = ReadIniSections(m_path);
    const std::string* value = sections ? FindIniValue(*sections, section, key) : nullptr;
    return CutUtf8(value != nullptr ? std::string_view(*value) : defaultValue, maxChars);
}

std::vector<std::string> IniFile::SectionNames() const {
    std::string text;
    std::vector<std::string> names;
    if (!ReadWholeFile(m_path, text)) return names;
    for (const IniSection& section : ParseIniText(text)) {
        // Duplicates are found by a linear SameName search, and the first spelling is kept.
        bool known = std::any_of(names.begin(), names.end(),
                                 [&](const std::string& name) { return SameName(name, section.name); });
        if (!known) names.push_back(section.name);
    }
    return names;
}

std::vector<std::string> IniFile::KeyNames(std::string_view sectionName) const {
    std::string text;
    std::vector<std::string> names;
    if (!ReadWholeFile(m_path, text)) return names;
    const std::vector<IniSection> sections = ParseIniText(text);
    if (const IniSection* section = FindIniSection(sections, sectionName)) {
        // Each name once, as SameName compares them: a language file has hundreds of keys, and
        // comparing each with every one before it took milliseconds at every start.
        std::unordered_set<std::string> seen;
        for (const IniEntry& entry : section->entries) {
            std::string folded(entry.key);
            // Lowercasing with the same std::tolower that SameName uses makes the set treat names
            // alike exactly as SameName does. Example: "Port" then "PORT" gives just "Port".
            std::transform(folded.begin(), folded.end(), folded.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (seen.insert(std::move(folded)).second) names.push_back(entry.key);
        }
    }
    return names;
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) const {
    // A line break, or a "=" in a key or "]" in a section name, would write other lines or keys than
    // the one asked for.
    const auto breaksLine = [](std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; };
    // A ']' in the section would end its header early. A '=' in the value is allowed, because
    // KeyLine splits at the first one.
    if (breaksLine(section) || breaksLine(key) || breaksLine(value) || Trim(key).empty() ||
        key.find('=') != std::string_view::npos || section.find(']') != std::string_view::npos) {
        return false;
    }
    std::string text;
    ReadWholeFile(m_path, text); // a missing file is an empty one
    // A new line gets CR LF when the file already holds any, and "\n" otherwise, including for an
    // empty or missing file.
    const std::string_view lineEnd = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    const std::string newLine = std::string(key) + "=" + std::string(value);

    // Find the first section of that name, the key line in it, and the end of its last entry.
    std::vector<Line> lines = SplitLines(text);
    size_t replaceBegin = std::string::npos, replaceEnd = 0, insertAt = std::string::npos;
    bool inSection = false;
    for (const Line& line : lines) {
        std::string_view trimmed = Trim(line.text);
        std::string_view name, lineKey, lineValue;
        if (SectionHeader(trimmed, name)) {
            // Only the first section of that name is searched, matching the readers, so later
            // sections of the same name are never changed.
            if (inSection) break;
            inSection = SameName(name, section);
            // Starts just after the header and moves past each key line, so a new key goes after
            // the last entry and ahead of any comment or blank lines that follow it.
            if (inSection) insertAt = line.end;
        } else if (inSection && KeyLine(trimmed, lineKey, lineValue)) {
            if (SameName(lineKey, key)) {
                replaceBegin = line.begin;
                // The end excludes the line end, so the old CR LF or LF stays. Example: in
                // "a=1\r\n", replaceEnd is 3 and the result is newLine followed by "\r\n".
                replaceEnd = line.begin + line.text.size();
                break;
            }
            insertAt = line.end;
        }
    }

    std::string result;
    if (replaceBegin != std::string::npos) {
        result = text.substr(0, replaceBegin) + newLine + text.substr(replaceEnd);
    } else if (insertAt != std::string::npos) {
        std::string before = text.substr(0, insertAt);
        // When the header or the last entry is the file's final line with no line end, insertAt
        // equals the text size. Example: "[S]\nk=1" gets a line end before the new key.
        if (!before.empty() && before.back() != '\n') before += lineEnd;
        result = before + newLine + std::string(lineEnd) + text.substr(insertAt);
    } else {
        result = text;
        if (!result.empty() && result.back() != '\n') result += lineEnd;
        // With no matching section, a new header and key are appended at the end, after any
        // unfinished last line is closed.
        result += "[" + std::string(section) + "]" + std::string(lineEnd) + newLine + std::string(lineEnd);
    }

    // Written beside the file and renamed: a failed write never leaves half a file.
    return ReplaceFileContents(m_path, result);
}

} // namespace zep
