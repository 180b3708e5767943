#pragma once
// Byte text: how the command bytes the console sends to a projector or another serial device are
// typed and shown. Bytes are written as tokens separated by single spaces:
//   "SP", "CR", "LF" (any letter case)   0x20, 0x0D, 0x0A
//   one character                       the low byte of that character ("A" is 0x41, "0" is 0x30)
//   two characters                      a hexadecimal number, leading hex digits only ("0d" 0x0D,
//                                       "1G" 0x01, "G1" 0x00)
//   "CS" where the rules allow it       the sum of the bytes before it except the first, modulo 128
//                                       (the checksum of a console frame)
// Any other token, and the empty token between two spaces, gives no byte. The same text gives the
// same bytes whichever way they are shown, so switching the display never changes a command.
// Used by the projector protocol panel and the external protocol page.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zep {

struct ByteTextRules {
    size_t maxTokens;   // only the first maxTokens tokens are looked at (empty ones count)
    bool checksumToken; // whether "CS" stands for the checksum; else it is hexadecimal 0C
};

// A projector command slot holds 63 data bytes; an external protocol entry 124 and may end in "CS".
constexpr ByteTextRules kProjectorCommandText{63, false};
constexpr ByteTextRules kExternalProtocolText{124, true};

// The bytes of a typed text (UTF-8; a character is a UTF-16 unit, as the edits hold them).
std::vector<uint8_t> ParseByteText(std::string_view text, const ByteTextRules& rules);

enum class ByteTextMode {
    Hex,        // two upper-case hexadecimal digits per byte
    Characters, // printable ASCII as itself, 0x20 as "SP", every other byte in hexadecimal
};

// The text shown for bytes: one token per byte, single spaces between them, "" for no bytes.
// ParseByteText of the result gives the bytes back in either mode.
std::string FormatByteText(std::span<const uint8_t> bytes, ByteTextMode mode);

// The value to write under a key of a projector protocol file so that the INI reader gives the text
// back unchanged. The reader trims a value and removes one pair of enclosing quotes, which would
// drop the quote characters of a command shown as `" A "` or `' B '`; such a text, and one with
// blanks at either end, is written inside one more pair of double quotes, which the reader removes
// again. Every other text is written as it is, so files stay as they always were and reading needs
// nothing beyond the INI module. A line break cannot be written into a value at all.
std::string ProtocolFileValue(std::string_view text);

} // namespace zep
