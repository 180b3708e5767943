#pragma once
// Reading the texts of a language file: section "STRING" of an INI file, where "\n" stands for a line
// feed and "\r" for a carriage return. The utility and zep-cli read their texts through this.

#include <string>
#include <string_view>

namespace zep {

// The section that holds every text.
inline constexpr const char* kLanguageSection = "STRING";

// The longest text a language value may hold.
inline constexpr size_t kLanguageValueMaxChars = 8191;

// The text of key, with "\n" turned into line feeds and then "\r" into carriage returns; empty when
// the file or the key is missing. A file is parsed once and again whenever it changes.
std::string ReadLanguageText(const std::string& file, std::string_view key);

// Whether the file holds a text at all. Parsed as ReadLanguageText parses it, so the file a
// program checks and then uses is read once.
bool LanguageFileHasTexts(const std::string& file);

// "<program folder>/language/utility/<language>.ini".
std::string LanguageFileIn(const std::string& programFolder, std::string_view language);

// The folder of the running program (empty when the system cannot say).
std::string RunningProgramFolder();

} // namespace zep
