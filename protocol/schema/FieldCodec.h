#pragma once
// Reading, writing, showing and taking the value of one settings field in a settings image. The one
// codec per kind of field that pages, zep-cli and comparisons share: a page edit and `zep-cli set`
// go through the same checks.

#include "protocol/schema/Field.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zep::schema {

// Image offset of the element's first byte.
size_t ImageOffset(FieldRef ref);

// The block write that carries the element, in the terms WriteImageRange takes. Areas where no
// block starts (the external protocol entries at 0x1000, the areas from 0x2000) are written by
// their console address with WriteBlock instead: their blockBase is kWriteByAddress.
inline constexpr size_t kWriteByAddress = static_cast<size_t>(-1);
struct BlockWrite {
    size_t blockBase = 0;   // image offset of the block the write goes through, or kWriteByAddress
    size_t imageOffset = 0; // image offset of the first byte written
    size_t length = 0;
    uint32_t address = 0;   // console address of the first byte written
    bool ByAddress() const { return blockBase == kWriteByAddress; }
};
BlockWrite WriteOf(FieldRef ref);

// ---- Numeric kinds (Bits, U8, S8, U16, TimeWord as minutes after midnight).
int64_t GetNumber(const uint8_t* image, FieldRef ref);
bool InRange(FieldRef ref, int64_t value);
// Stores the value; false, with nothing stored, when the field is not numeric or the value is out of
// its range. Bits of a byte that are not the field's keep their value.
bool SetNumber(uint8_t* image, FieldRef ref, int64_t value);

// ---- Time words.
struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    bool operator==(const TimeOfDay&) const = default;
};
// Nothing when the stored hour (24-31) or minute (60-63) is impossible.
std::optional<TimeOfDay> GetTime(const uint8_t* image, FieldRef ref);

// ---- Texts and byte fields.
// The stored text: the bytes before the first zero, never beyond the field (a full field has no zero).
std::string GetText(const uint8_t* image, FieldRef ref);
// The longest start of UTF-8 text the field holds, cut at a character boundary.
std::string_view FitText(FieldRef ref, std::string_view utf8);
// Stores FitText of the text and zero-fills the rest of the field; returns the bytes of text stored.
size_t SetText(uint8_t* image, FieldRef ref, std::string_view utf8);
std::span<const uint8_t> GetBytes(const uint8_t* image, FieldRef ref);
// Copies at most the field's size and zero-fills the rest.
void SetBytes(uint8_t* image, FieldRef ref, std::span<const uint8_t> bytes);

// ---- Web servers.
// The port a web server address names when it names none.
inline constexpr uint16_t kHttpPort = 80;
struct ServerAddress {
    std::string host;
    uint16_t port = kHttpPort;
};
// A web server as the network page and zep-cli take it: "host" or "host:port" (blanks around it
// dropped), the port being what follows the last ':', kHttpPort when there is no ':'. Nothing when
// that is no number from 0 to 65535.
std::optional<ServerAddress> SplitServerAddress(std::string_view text);

// ---- Text forms, as zep-cli shows and takes them.
// A raw number shown through the field's scale ("1.3" for 1300 ms shown in seconds).
std::string FormatNumber(FieldRef ref, int64_t raw);
// The raw number a scaled text stands for, a part below one raw unit cut off (toward zero); nothing
// when it is no number.
std::optional<int64_t> ParseNumber(FieldRef ref, std::string_view text);
// 192.168.0.10, 00:1A:2B:3C:4D:5E, 07:30, the text, hex bytes; numbers through their scale.
std::string Format(const uint8_t* image, FieldRef ref);

// Language lookup for value names: the text of a key in the chosen language.
using Translate = std::function<std::string(std::string_view key)>;

// Takes a value in its text form (for named values also the name, without regard to case; a name
// wins over a number, so a list of baud rates takes "9600") and stores it. A text refuses control
// characters, and what else its page refuses: anything but digits where it takes only digits; a web
// server's ":port" goes to its port field (kHttpPort without one). False with `error` saying why, and
// nothing stored, when the text is not a value of the field.
bool Parse(uint8_t* image, FieldRef ref, std::string_view text, std::string& error,
           const Translate& translate = {});

// ---- Value names.
// Every named value of the field with its name, in the order the names are listed.
std::vector<std::pair<int64_t, std::string>> ValueNames(FieldRef ref, const Translate& translate);
// The name of one value, or empty when it has none.
std::string NameOfValue(FieldRef ref, int64_t value, const Translate& translate);
// A value as people read it: a text in quotes, a named value's name after its number ("2 (Start
// mode #2)"), everything else as Format writes it.
std::string ShownValue(const uint8_t* image, FieldRef ref, const Translate& translate);
// The field's unit: its key's text in the language of `translate` (without one, or when the key has
// no text, the unit's fixed text); empty when the field has no unit.
std::string UnitText(FieldRef ref, const Translate& translate);
// ShownValue with the unit after the number, as the pages show it: "1.3 sec"; a named value has it
// after its name ("3 (2.0 sec)").
std::string ShownValueWithUnit(const uint8_t* image, FieldRef ref, const Translate& translate);

// ---- Comparison.
// The bits of the element's byte `index` (0 .. Size-1) that are its own.
uint8_t OwnedBits(const Field& field, size_t index);
bool Differs(const uint8_t* a, const uint8_t* b, FieldRef ref);
// Every element of a console setting whose bits differ between the two images, in table order.
std::vector<FieldRef> Differences(const uint8_t* a, const uint8_t* b);

} // namespace zep::schema
