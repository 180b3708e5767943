#pragma once
// Conversions between the utility's wide (UTF-16) texts, UTF-8, and the console's narrow texts.

#include <string>
#include <string_view>

namespace zep {

// Wide text to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view wide);

// UTF-8 to wide text; bytes that are not UTF-8 become U+FFFD.
std::u16string FromUtf8(std::string_view utf8);

// A narrow text from the console (unit names, old configuration files) to wide text.
// Valid UTF-8 is taken as UTF-8. Anything else is read in the locale's code set when that is a
// legacy one, else in CP949: the console's Korean names were written on Korean Windows, whose
// ANSI code page is 949, and the usual Linux locale is UTF-8, which cannot read them.
// Bytes that the chosen code set cannot read become U+FFFD.
std::u16string FromAnsi(std::string_view narrow);

// UTF-8 text in the legacy code set FromAnsi reads non-UTF-8 text with (a device list first written
// on Korean Windows keeps its code page). False when a character has no place in that code set.
bool Utf8ToAnsi(std::string_view utf8, std::string& narrow);

// The longest start of UTF-8 text that fits in maxBytes bytes without splitting a character.
std::string_view CutUtf8Bytes(std::string_view text, size_t maxBytes);

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view text);

} // namespace zep
