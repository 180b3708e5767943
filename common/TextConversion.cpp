/*
 * Converts text between UTF-8, UTF-16 and a legacy narrow code set. UTF-8 and UTF-16 are handled
 * by DecodeUtf8, AppendUtf16 and AppendUtf8, which turn bad input into U+FFFD. The legacy paths go
 * through iconv, with LegacyCodeSet taking the code set from the user's locale or falling back to
 * CP949. FromAnsi converts through the legacy code set only when the bytes are not valid UTF-8.
 */
#include "common/TextConversion.h"

#include <cerrno>
#include <cstdint>
#include <clocale>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>

namespace zep {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 character at text[i]; returns its length, or 0 when it is malformed.
size_t DecodeUtf8(std::string_view text, size_t i, char32_t& code) {
    // Reads each byte as unsigned so that tests such as lead < 0x80 hold for bytes above 0x7F,
    // which a plain char may hold as negative.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    size_t length;
    char32_t minimum;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        // Two-byte form: 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9.
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        // A continuation byte (10xxxxxx) or a byte of 0xF8 and above cannot start a character.
        return 0;
    }
    // A sequence cut off by the end of the text is malformed, so the loop below never reads past
    // the text.
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Rejects overlong forms (0xC0 0x80 decodes to 0, below the minimum 0x80), values above
    // U+10FFFF and surrogate values.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

void AppendUtf16(std::u16string& out, char32_t code) {
    // Example: U+1F600 minus 0x10000 is 0xF600, giving high 0xD800 + 0x3D = 0xD83D and low 0xDC00
    // + 0x200 = 0xDE00.
    if (code >= 0x10000) {
        code -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(code));
    }
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// The legacy code set to read non-UTF-8 console texts with (see FromAnsi).
std::string LegacyCodeSet() {
    // nl_langinfo reflects LC_CTYPE only after setlocale; ask without changing the program's locale.
    std::string codeSet = "CP949";
    // The empty locale name takes LC_CTYPE from the environment; when newlocale fails, CP949
    // stays.
    if (locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0))) {
        std::string fromLocale = nl_langinfo_l(CODESET, locale);
        freelocale(locale);
        // A UTF-8 or ASCII locale cannot read non-UTF-8 console text, so those keep CP949; any
        // other code set the locale names is used.
        const bool unicodeOrAscii = fromLocale == "UTF-8" || fromLocale == "ANSI_X3.4-1968" ||
                                    fromLocale == "ASCII" || fromLocale.empty();
        if (!unicodeOrAscii) codeSet = fromLocale;
    }
    return codeSet;
}

// Converts with iconv to UTF-8, turning each unreadable byte into U+FFFD.
std::string LegacyToUtf8(std::string_view narrow, const std::string& codeSet) {
    iconv_t converter = iconv_open("UTF-8", codeSet.c_str());
    // An unknown code set falls back to CP949; if iconv has neither, the result is empty.
    if (converter == reinterpret_cast<iconv_t>(-1)) converter = iconv_open("UTF-8", "CP949");
    if (converter == reinterpret_cast<iconv_t>(-1)) return {};
    std::string out;
    std::string input(narrow);
    char* in = input.data();
    size_t inLeft = input.size();
    char buffer[256];
    while (inLeft > 0) {
        char* outPointer = buffer;
        size_t outLeft = sizeof(buffer);
        size_t result = iconv(converter, &in, &inLeft, &outPointer, &outLeft);
        // Each pass moves up to 256 converted bytes into out; E2BIG only means the buffer filled,
        // so the loop simply goes on.
        out.append(buffer, sizeof(buffer) - outLeft);
        if (result == static_cast<size_t>(-1) && errno != E2BIG) {
            AppendUtf8(out, kReplacement); // EILSEQ or a cut-off sequence at the end
            // Skips the one offending byte and resets the converter's state, so each unreadable
            // byte yields one U+FFFD and conversion resumes at the next byte.
            ++in;
            --inLeft;
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(converter);
    return out;
}

} // namespace

bool Utf8ToAnsi(std::string_view utf8, std::string& narrow) {
    // Same code set choice and CP949 fallback as LegacyToUtf8, in the other direction.
    iconv_t converter = iconv_open(LegacyCodeSet().c_str(), "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) converter = iconv_open("CP949", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    narrow.clear();
    std::string input(utf8);
    char* in = input.data();
    size_t inLeft = input.size();
    char buffer[256];
    bool converted = true;
    while (inLeft > 0 && converted) {
        char* outPointer = buffer;
        size_t outLeft = sizeof(buffer);
        const size_t result = iconv(converter, &in, &inLeft, &outPointer, &outLeft);
        narrow.append(buffer, sizeof(buffer) - outLeft);
        // E2BIG only means the buffer filled. Any other failure ends the loop and returns false,
        // with narrow keeping what was converted before it.
        converted = result != static_cast<size_t>(-1) || errno == E2BIG;
    }
    iconv_close(converter);
    return converted;
}

bool IsValidUtf8(std::string_view text) {
    char32_t code;
    for (size_t i = 0; i < text.size();) {
        size_t length = DecodeUtf8(text, i, code);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::u16string FromUtf8(std::string_view utf8) {
    std::u16string out;
    // UTF-16 never needs more units than UTF-8 has bytes: a four-byte character becomes two units.
    out.reserve(utf8.size());
    char32_t code;
    for (size_t i = 0; i < utf8.size();) {
        size_t length = DecodeUtf8(utf8, i, code);
        // A malformed byte yields one U+FFFD and decoding resumes at the next byte, so 0xFF 0x41
        // becomes U+FFFD followed by 'A'.
        AppendUtf16(out, length == 0 ? kReplacement : code);
        i += length == 0 ? 1 : length;
    }
    return out;
}

std::string ToUtf8(std::u16string_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (size_t i = 0; i < wide.size(); ++i) {
        char32_t code = wide[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] <= 0xDFFF) {
            // A high surrogate followed by a low one combines: 0xD83D 0xDE00 gives 0x10000 + (0x3D
            // << 10) + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            // A lone high or low surrogate has no scalar value, so it becomes U+FFFD.
            code = kReplacement;
        }
        AppendUtf8(out, code);
    }
    return out;
}

std::u16string FromAnsi(std::string_view narrow) {
    // Text that is valid UTF-8 is never read through the legacy code set, even when it would also
    // be legal there.
    if (IsValidUtf8(narrow)) return FromUtf8(narrow);
    return FromUtf8(LegacyToUtf8(narrow, LegacyCodeSet()));
}

std::string_view CutUtf8Bytes(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // Here text.size() > maxBytes, so text[end] below is in range.
    size_t end = maxBytes;
    // Back up over continuation bytes (10xxxxxx) to the start of the character that does not fit.
    while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) --end;
    // Example: "aé" (61 C3 A9) cut to 2 bytes: text[2] is 0xA9, a continuation, so end backs up to
    // 1 and "a" is returned.
    return text.substr(0, end);
}

} // namespace zep
