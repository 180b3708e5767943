#pragma once
// One named setting of the console: where its bytes live, what kind of value they hold, its range,
// the language keys of its caption, of its value names and of its unit, and the block write it
// travels with.
// The tables of these (protocol/schema/*Fields.h, joined in Schema.h) are the one description of the
// settings image: pages bind their controls to them, zep-cli shows, sets and compares through them.

#include "protocol/ConsoleModel.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

namespace zep::schema {

enum class Kind : uint8_t {
    Bits,     // `width` bits from `bit` of a little-endian word of `bytes` (1 or 2) bytes
    U8,       // one byte
    S8,       // one byte, two's complement
    U16,      // 16 bits, low byte first
    Text,     // UTF-8 in a field of `bytes` bytes, zero-padded; at most `max` bytes of text
    IPv4,     // four bytes, first octet first
    Mac,      // six bytes, first byte first
    TimeWord, // 16 bits, low byte first: minute in bits 0-5, hour in bits 6-10; bits 11-15 are not its own
    Bytes,    // `bytes` raw bytes
};
inline constexpr size_t kKindCount = 9;
static_assert(static_cast<size_t>(Kind::Bytes) + 1 == kKindCount, "Bytes is the last kind");

// What a kind of field is, one row per kind in the order of Kind (the codec of each kind is in
// FieldCodec.cpp).
struct KindTraits {
    Kind kind;
    uint16_t size;    // bytes a field of the kind occupies; 0: the field says (`bytes`)
    bool numeric;     // a number: ranges, scales and value names apply
    int64_t minimum;  // what the kind holds; Bits: up to its width
    int64_t maximum;
};
inline constexpr KindTraits kKindTraits[] = {
    {Kind::Bits, 1, true, 0, 0},
    {Kind::U8, 1, true, 0, 255},
    {Kind::S8, 1, true, -128, 127},
    {Kind::U16, 2, true, 0, 65535},
    {Kind::Text, 0, false, 0, 0},
    {Kind::IPv4, 4, false, 0, 0},
    {Kind::Mac, 6, false, 0, 0},
    {Kind::TimeWord, 2, true, 0, 23 * 60 + 59}, // minutes after midnight
    {Kind::Bytes, 0, false, 0, 0},
};
constexpr bool RowsFollowTheKinds() {
    for (size_t i = 0; i < kKindCount; ++i)
        if (static_cast<size_t>(kKindTraits[i].kind) != i) return false;
    return true;
}
static_assert(std::size(kKindTraits) == kKindCount && RowsFollowTheKinds(), "one row per kind, in order");
constexpr const KindTraits& TraitsOf(Kind kind) { return kKindTraits[static_cast<size_t>(kind)]; }

// What `address` means.
enum class Space : uint8_t {
    Console, // a console settings address: mapped into the image, written back with a block write
    Status,  // an image offset the console fills with its status replies: shown, never written
};

// The name of one value of a field.
struct ValueName {
    int32_t value = 0;
    std::string_view key = {};  // language key; empty: `text` is the name in every language
    std::string_view text = {}; // fixed name; also what shows when `key`'s list has no item `item`
    int8_t item = -1;      // 0 or more: the item-th "|"-separated part of `key`'s text is the name
};

// How a raw value is shown: raw × num ÷ den (the card time's milliseconds as seconds: 1/1000).
struct Scale {
    int32_t num = 1;
    int32_t den = 1;
};

// The unit a field's value is shown in, after the number ("30 sec"), as its page shows it beside
// the control: a language key (the page's own unit label), or a text the same in every language.
struct Unit {
    std::string_view key = {};  // language key; empty: `text`
    std::string_view text = {}; // "dB", "Hz"; also what shows when the language has no text for `key`
    constexpr bool empty() const { return key.empty() && text.empty(); }
};

// Which consoles have a field: from which firmware on, with which model features, and which of its
// elements a kind of unit keeps fixed (protocol/schema/Availability.h fills it in for the table).
struct Availability {
    FirmwareVersion since{};    // from this firmware of the main unit on
    ModelFeature needs{};       // what the console's model must have
    uint8_t fixedOnUnit = 0;    // on this unit (0x11 the main unit, 0x12 a module) ...
    uint32_t fixedElements = 0; // ... these elements (bit e: element e) keep the console's value
};

struct Field {
    std::string_view name = {};  // stable dotted name; in an array "{}" stands for the element's label
    uint32_t address = 0;   // console address (or image offset for Space::Status) of the first byte
    Kind kind = Kind::U8;
    uint8_t bit = 0;        // Bits: first bit
    uint8_t width = 0;      // Bits: number of bits
    uint16_t bytes = 0;     // bytes the field occupies; 0: the kind's own size (Text and Bytes must say)
    int32_t min = 0;        // numeric range; for Text the least and most bytes of text
    int32_t max = -1;       // max < min: everything the kind and width hold (Text: bytes - 1)
    std::string_view caption = {};               // language key of its label
    std::span<const ValueName> names{};     // names of its values (radio buttons, lists)
    std::string_view valueList = {};             // language key of "value:text|value:text" names instead
    Scale scale{};
    int16_t writeOffset = 0;  // the block write starts this many bytes from the field's address
    uint16_t writeBytes = 0;  // bytes of the block write; 0: the field's own bytes
    uint16_t count = 1;       // array: this many elements ...
    uint16_t stride = 0;      // ... this many bytes apart
    std::span<const std::string_view> labels{}; // array: element labels (default "1", "2", ...)
    std::span<const std::string_view> captions{}; // array: a caption key per element instead of `caption`
    std::string_view group = {};  // language key of which of several alike it is ("MIC#1"), before its caption
    std::string_view viewOf = {};  // the field whose bits this one names too (a second view, not an overlap)
    Space space = Space::Console;
    Availability available{};
    bool digitsOnly = false;      // Text: only the digits 0-9 (a pad password)
    std::string_view portField = {}; // Text: a web server typed "host[:port]"; the port goes to this field
    Unit unit{};                  // numbers: the unit shown after the value (after the scale)

    constexpr uint16_t Size() const {
        if (bytes != 0) return bytes;
        return TraitsOf(kind).size != 0 ? TraitsOf(kind).size : 1;
    }
    constexpr bool IsNumeric() const { return TraitsOf(kind).numeric; }
    constexpr bool IsArray() const { return count > 1; }
    constexpr bool IsWritable() const { return space == Space::Console; }
    // The numeric range, with max < min resolved to what the kind holds.
    constexpr int64_t Minimum() const { return max < min ? NaturalMinimum() : min; }
    constexpr int64_t Maximum() const { return max < min ? NaturalMaximum() : max; }
    // Text: most bytes of text.
    constexpr int64_t TextCapacity() const { return max < min ? Size() - 1 : max; }
    constexpr uint32_t WriteLength() const { return writeBytes != 0 ? writeBytes : Size(); }
    constexpr std::string_view CaptionOf(uint16_t element) const {
        return element < captions.size() ? captions[element] : caption;
    }

private:
    constexpr int64_t NaturalMinimum() const { return TraitsOf(kind).minimum; }
    constexpr int64_t NaturalMaximum() const {
        return kind == Kind::Bits ? (int64_t{1} << width) - 1 : TraitsOf(kind).maximum;
    }
};

// One element of a field (element 0 of a plain field).
struct FieldRef {
    const Field* field = nullptr;
    uint16_t element = 0;

    constexpr uint32_t Address() const { return field->address + uint32_t{element} * field->stride; }
    explicit constexpr operator bool() const { return field != nullptr; }
    constexpr const Field* operator->() const { return field; }
    constexpr bool operator==(const FieldRef&) const = default;
};

// Element `element` of an array field.
constexpr FieldRef Element(const Field* array, int element) { return {array, static_cast<uint16_t>(element)}; }
constexpr FieldRef Element(FieldRef array, int element) { return Element(array.field, element); }

} // namespace zep::schema
