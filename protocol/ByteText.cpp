/*
 * Converts between byte text and bytes. ParseByteText widens UTF-8 to UTF-16 units and reads
 * tokens split at single spaces. FormatByteText writes one token per byte in a form that parser
 * reads back. ProtocolFileValue quotes a text so the INI reader returns it unchanged.
 */
#include "protocol/ByteText.h"

#include "common/HexDigit.h"
#include "common/TextConversion.h"

namespace zep {
namespace {

// Only the token is folded to upper case, so word must be upper case. A non-ASCII unit never
// matches.
bool SameLetters(std::u16string_view token, std::string_view word) {
    if (token.size() != word.size()) return false;
    for (size_t i = 0; i < token.size(); ++i) {
        char16_t c = token[i];
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
        if (c != static_cast<unsigned char>(word[i])) return false;
    }
    return true;
}

// A two-character token: its leading hexadecimal digits, 0 when there are none.
uint8_t LeadingHex(std::u16string_view token) {
    // Stops at the first non-hex unit: "1G" gives 0x01 and "G1" gives 0. Two digits can never
    // exceed 0xFF.
    unsigned value = 0;
    for (char16_t c : token) {
        const int digit = HexDigit(c);
        if (digit < 0) break;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<uint8_t>(value);
}

// The console's checksum over a command: every byte but the first, low 7 bits of the sum.
uint8_t CommandChecksum(const std::vector<uint8_t>& bytes) {
    unsigned sum = 0;
    for (size_t i = 1; i < bytes.size(); ++i) sum += bytes[i];
    return static_cast<uint8_t>(sum & 0x7F);
}

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

std::vector<uint8_t> ParseByteText(std::string_view text, const ByteTextRules& rules) {
    const std::u16string wide = FromUtf8(text);
    std::vector<uint8_t> bytes;
    size_t start = 0;
    // The test start <= size lets a text ending in a space yield one last empty token, and an
    // empty text gives one empty token. Empty tokens give no byte but still count toward
    // maxTokens.
    for (size_t tokens = 0; tokens < rules.maxTokens && start <= wide.size(); ++tokens) {
        size_t space = wide.find(u' ', start);
        if (space == std::u16string::npos) space = wide.size();
        const std::u16string_view token(wide.data() + start, space - start);
        start = space + 1;

        // Tested before the other tokens so that, where allowed, "CS" is the checksum rather than
        // hex 0C. It covers only the bytes collected before it.
        if (rules.checksumToken && SameLetters(token, "CS")) {
            bytes.push_back(CommandChecksum(bytes));
        } else if (SameLetters(token, "SP")) {
            bytes.push_back(0x20);
        } else if (SameLetters(token, "CR")) {
            bytes.push_back(0x0D);
        } else if (SameLetters(token, "LF")) {
            bytes.push_back(0x0A);
        } else if (token.size() == 1) {
            // Keeps the low byte of the UTF-16 unit: U+0141 gives 0x41.
            bytes.push_back(static_cast<uint8_t>(token[0] & 0xFF));
        } else if (token.size() == 2) {
            bytes.push_back(LeadingHex(token));
        }
    }
    return bytes;
}

std::string FormatByteText(std::span<const uint8_t> bytes, ByteTextMode mode) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (const uint8_t byte : bytes) {
        if (!text.empty()) text += ' ';
        // A space is written as "SP" because a bare space between separators would parse as empty
        // tokens and lose the byte.
        if (mode == ByteTextMode::Characters && byte == 0x20) {
            text += "SP";
        } else if (mode == ByteTextMode::Characters && byte > 0x20 && byte <= 0x7E) {
            text += static_cast<char>(byte);
        } else {
            text += kDigits[byte >> 4];
            text += kDigits[byte & 0x0F];
        }
    }
    return text;
}

std::string ProtocolFileValue(std::string_view text) {
    const bool blankAtEnd = !text.empty() && (IsBlankChar(text.front()) || IsBlankChar(text.back()));
    // Also wraps a text like 'B' or "A", whose own enclosing quotes the reader would otherwise
    // strip.
    const bool quoted = text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front();
    if (blankAtEnd || quoted) return "\"" + std::string(text) + "\"";
    return std::string(text);
}

} // namespace zep
