/*
 * Reads, writes, shows and parses the console's settings fields inside a settings image, choosing
 * each kind's functions from a codec table indexed by Kind. Every public function first turns a
 * FieldRef into an image offset through the address ranges (ImageOffset), then gives the bytes
 * there to the kind's get/set or format/parse. Parse refuses status fields, then tries the kind's
 * own parser, else a value name, else a scaled number, and stores only values in range.
 * Differences compares two images over only the bits each field owns, and WriteOf gives the block
 * write that carries a field to the console.
 */
#include "protocol/schema/FieldCodec.h"

#include "common/TextConversion.h"
#include "protocol/SettingsMap.h"
#include "protocol/schema/Schema.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace zep::schema {
namespace {

// Little-endian: byte i fills bits 8i to 8i+7, so bytes 0x34 0x12 with size 2 give 0x1234; size is
// at most 4 to fit the word.
uint32_t ReadWord(const uint8_t* at, size_t size) {
    uint32_t word = 0;
    for (size_t i = 0; i < size; ++i) word |= uint32_t{at[i]} << (8 * i);
    return word;
}

// The inverse of ReadWord, low byte first; bits above 8 × size are dropped.
void WriteWord(uint8_t* at, size_t size, uint32_t word) {
    for (size_t i = 0; i < size; ++i) at[i] = static_cast<uint8_t>(word >> (8 * i));
}

// The field's bits in place: bit 3, width 2 (a parity setting) gives 0b11 << 3 = 0x18.
uint32_t BitsMask(const Field& field) { return ((uint32_t{1} << field.width) - 1u) << field.bit; }

// Bits 11-15 of a time word are not the time's: SetMinutes keeps them and Differs ignores them.
constexpr uint32_t kTimeMask = 0x07FF; // minute in bits 0-5, hour in bits 6-10

// The casts to unsigned char keep isspace defined for bytes above 0x7F.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// Empty parts are kept: "1..2" gives three parts, "" one empty part and "1.2.3." four, so callers
// that count parts also reject a stray separator.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

// Byte-wise comparison with tolower on each side; texts of different byte length never match.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<int> HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// Exactly two hex digits: "0a" gives 10, while "a" or "abc" give nothing.
std::optional<uint8_t> HexByte(std::string_view pair) {
    if (pair.size() != 2) return std::nullopt;
    const auto high = HexDigit(pair[0]);
    const auto low = HexDigit(pair[1]);
    if (!high || !low) return std::nullopt;
    return static_cast<uint8_t>(*high << 4 | *low);
}

// At most three characters, so "007" is 7 but "0007" fails; from_chars takes no '+', and "-1" is
// read and then refused by the value check.
std::optional<int> SmallNumber(std::string_view text, int maximum) {
    int value = 0;
    if (text.empty() || text.size() > 3) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 0 || value > maximum) return std::nullopt;
    return value;
}

// With `item`, the translated text is split on '|' and that part trimmed; a missing part becomes
// empty. An empty result falls back to `text`, or to the key itself when `text` is empty too. For
// kSwitchModes' "Not used" (item 8), a language list of only eight parts ends at "Not used".
std::string ResolveName(const ValueName& name, const Translate& translate) {
    std::string text;
    if (!name.key.empty() && translate) {
        text = translate(name.key);
        if (name.item >= 0) {
            const std::vector<std::string_view> parts = Split(text, '|');
            text = static_cast<size_t>(name.item) < parts.size()
                       ? std::string(Trim(parts[static_cast<size_t>(name.item)]))
                       : std::string();
        }
    }
    if (text.empty()) text = name.text.empty() ? std::string(name.key) : std::string(name.text);
    return text;
}

// The range as the user types it, through the scale: raw 0..255 with scale 1/10 reads "0..25.5".
std::string RangeText(FieldRef ref) {
    return FormatNumber(ref, ref->Minimum()) + ".." + FormatNumber(ref, ref->Maximum());
}

// ---- One codec per kind of field.

int64_t GetBits(const uint8_t* at, const Field& field) {
    // For byte 0x1A, bit 3, width 2: 0x1A & 0x18 = 0x18, shifted down by 3 gives 3.
    return (ReadWord(at, field.Size()) & BitsMask(field)) >> field.bit;
}
// Only the field's bits change: byte 0xE5 with value 2 at bit 3, width 2 becomes (0xE5 & ~0x18) |
// 0x10 = 0xF5; the mask also drops value bits above the width.
void SetBits(uint8_t* at, const Field& field, int64_t value) {
    const uint32_t mask = BitsMask(field);
    const uint32_t word = ReadWord(at, field.Size());
    WriteWord(at, field.Size(), (word & ~mask) | ((static_cast<uint32_t>(value) << field.bit) & mask));
}
int64_t GetU8(const uint8_t* at, const Field&) { return at[0]; }
// Two's complement: 0xFF reads as -1.
int64_t GetS8(const uint8_t* at, const Field&) { return static_cast<int8_t>(at[0]); }
// Serves U8 and S8 alike: -1 is stored as 0xFF.
void SetByte(uint8_t* at, const Field&, int64_t value) { at[0] = static_cast<uint8_t>(value); }
int64_t GetU16(const uint8_t* at, const Field&) { return ReadWord(at, 2); }
void SetU16(uint8_t* at, const Field&, int64_t value) { WriteWord(at, 2, static_cast<uint32_t>(value)); }
// Hour bits 6-10 times 60 plus minute bits 0-5: 13:30 is stored as (13 << 6) | 30 = 0x35E and
// reads 810. Out-of-range bits are not checked here.
int64_t GetMinutes(const uint8_t* at, const Field&) {
    const uint32_t word = ReadWord(at, 2);
    return ((word >> 6) & 0x1F) * 60 + (word & 0x3F);
}
// 810 minutes becomes 13 << 6 | 30; the old word's bits 11-15 stay as they were.
void SetMinutes(uint8_t* at, const Field&, int64_t value) {
    const uint32_t word = ReadWord(at, 2);
    const auto time = static_cast<uint32_t>((value / 60) << 6 | (value % 60));
    WriteWord(at, 2, (word & ~kTimeMask) | time);
}

// A stored hour above 23 or minute above 59 is shown raw, such as "invalid (24:00)", rather than
// as minutes.
std::string FormatTime(const uint8_t* image, FieldRef ref) {
    char text[32];
    if (const auto time = GetTime(image, ref)) {
        std::snprintf(text, sizeof text, "%02d:%02d", time->hour, time->minute);
        return text;
    }
    const uint32_t word = ReadWord(image + ImageOffset(ref), 2);
    std::snprintf(text, sizeof text, "invalid (%02u:%02u)", (word >> 6) & 0x1F, word & 0x3F);
    return text;
}
// The stored text up to its first zero byte; Shown adds the quotes.
std::string FormatText(const uint8_t* image, FieldRef ref) { return GetText(image, ref); }
// The field is four bytes (IPv4's size), shown first octet first.
std::string FormatIpv4(const uint8_t* image, FieldRef ref) {
    const std::span<const uint8_t> bytes = GetBytes(image, ref);
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
}
std::string FormatMac(const uint8_t* image, FieldRef ref) {
    const std::span<const uint8_t> bytes = GetBytes(image, ref);
    char text[32];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", bytes[0], bytes[1], bytes[2], bytes[3],
                  bytes[4], bytes[5]);
    return text;
}
// Upper-case pairs with single spaces: "01 A0 FF"; a field of no bytes shows "".
std::string FormatBytes(const uint8_t* image, FieldRef ref) {
    std::string hex;
    char text[8];
    for (uint8_t byte : GetBytes(image, ref)) {
        std::snprintf(text, sizeof text, "%s%02X", hex.empty() ? "" : " ", byte);
        hex += text;
    }
    return hex;
}

// Parsers take the text as given and trimmed.
bool ParseTime(uint8_t* image, FieldRef ref, std::string_view, std::string_view value, std::string& error) {
    // Needs HH:MM with hour 0..23 and minute 0..59: "7:5" is stored as 07:05, while "12" and
    // "24:00" are refused. SetNumber still applies the field's own range.
    const size_t colon = value.find(':');
    const auto hour = colon == std::string_view::npos ? std::nullopt : SmallNumber(value.substr(0, colon), 23);
    const auto minute = colon == std::string_view::npos ? std::nullopt : SmallNumber(value.substr(colon + 1), 59);
    if (!hour || !minute) {
        error = "is a time of day, HH:MM (00:00..23:59)";
        return false;
    }
    return SetNumber(image, ref, *hour * 60 + *minute);
}
// C0 controls, DEL and the C1 controls (U+0080-U+009F: C2 80-C2 9F in UTF-8), which no edit of a
// page takes. The text is valid UTF-8.
bool HasControlCharacter(std::string_view utf8) {
    // The caller has already checked that the text is valid UTF-8.
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x20 || byte == 0x7F) return true;
        // In valid UTF-8 the byte after 0xC2 is a continuation byte of 0x80 or more, so "at most
        // 0x9F" picks out exactly U+0080-U+009F.
        if (byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) return true;
    }
    return false;
}
// Every check runs before anything is written, so a refused value leaves the image as it was.
// Without a port field the untrimmed text is stored; with one, only the host part of the trimmed
// text. The capacity counts bytes, so "é" takes two.
bool ParseText(uint8_t* image, FieldRef ref, std::string_view text, std::string_view trimmed, std::string& error) {
    std::optional<ServerAddress> server;
    const FieldRef portField = ref->portField.empty() ? FieldRef{} : Find(ref->portField);
    if (portField) {
        server = SplitServerAddress(trimmed);
        if (!server || !InRange(portField, server->port)) {
            error = "names no port from 0 to 65535 after its ':' (HOST or HOST:PORT)";
            return false;
        }
        text = server->host;
    }
    if (!IsValidUtf8(text)) {
        error = "must be UTF-8 text";
        return false;
    }
    if (HasControlCharacter(text)) {
        error = "holds a control character (a line break, a tab ...)";
        return false;
    }
    if (ref->digitsOnly && text.find_first_not_of("0123456789") != std::string_view::npos) {
        error = "takes digits only (0-9)";
        return false;
    }
    if (static_cast<int64_t>(text.size()) > ref->TextCapacity()) {
        error = "holds at most " + std::to_string(ref->TextCapacity()) + " bytes of text";
        return false;
    }
    // The port is stored only once the host has passed, so host and port change together; SetText
    // cuts nothing here because the size was checked.
    if (server) SetNumber(image, portField, server->port);
    SetText(image, ref, text);
    return true;
}
bool ParseIpv4(uint8_t* image, FieldRef ref, std::string_view, std::string_view value, std::string& error) {
    const std::vector<std::string_view> parts = Split(value, '.');
    uint8_t octets[4];
    bool ok = parts.size() == 4;
    for (size_t i = 0; ok && i < 4; ++i) {
        const auto octet = SmallNumber(parts[i], 255);
        ok = octet.has_value();
        if (ok) octets[i] = static_cast<uint8_t>(*octet);
    }
    if (!ok) {
        error = "is an IPv4 address, four numbers 0..255 separated by dots";
        return false;
    }
    SetBytes(image, ref, octets);
    return true;
}
bool ParseMac(uint8_t* image, FieldRef ref, std::string_view, std::string_view value, std::string& error) {
    // Dashes are the separator when the text has any dash, colons otherwise, so
    // "00-1A-2B-3C-4D-5E" and "00:1a:2b:3c:4d:5e" both work but mixed separators miss the count of
    // six.
    const std::vector<std::string_view> parts = Split(value, value.find('-') != std::string_view::npos ? '-' : ':');
    uint8_t octets[6];
    bool ok = parts.size() == 6;
    for (size_t i = 0; ok && i < 6; ++i) {
        const auto octet = HexByte(parts[i]);
        ok = octet.has_value();
        if (ok) octets[i] = *octet;
    }
    if (!ok) {
        error = "is a MAC address, six hexadecimal pairs separated by colons";
        return false;
    }
    SetBytes(image, ref, octets);
    return true;
}
// Whitespace anywhere is dropped, so "01 a0ff" gives 01 A0 FF. An odd digit count or more bytes
// than the field holds is refused; fewer bytes are zero-filled by SetBytes.
bool ParseBytes(uint8_t* image, FieldRef ref, std::string_view, std::string_view value, std::string& error) {
    std::string hex;
    for (char c : value)
        if (!std::isspace(static_cast<unsigned char>(c))) hex += c;
    std::vector<uint8_t> bytes;
    bool ok = hex.size() % 2 == 0 && hex.size() / 2 <= ref->Size();
    for (size_t i = 0; ok && i < hex.size(); i += 2) {
        const auto byte = HexByte(std::string_view(hex).substr(i, 2));
        ok = byte.has_value();
        if (ok) bytes.push_back(*byte);
    }
    if (!ok) {
        error = "is at most " + std::to_string(ref->Size()) + " bytes in hexadecimal";
        return false;
    }
    SetBytes(image, ref, bytes);
    return true;
}

// Byte index of the field's mask: bit 3, width 2 gives 0x18 at index 0 and 0 at index 1.
uint8_t OwnBitsOfBits(const Field& field, size_t index) { return static_cast<uint8_t>(BitsMask(field) >> (8 * index)); }
// 0xFF for the low byte and 0x07 for the high byte of a time word.
uint8_t OwnBitsOfTime(const Field&, size_t index) { return static_cast<uint8_t>(kTimeMask >> (8 * index)); }
uint8_t OwnBitsAll(const Field&, size_t) { return 0xFF; }

// How each kind is read, written, shown and taken from text. A kind without `get` and `set` is no
// number; one without `format` is shown as its number, one without `parse` takes a number or the
// name of a value.
struct KindCodec {
    Kind kind;
    // Raw value of the bytes at `at`; null for kinds that hold no number.
    int64_t (*get)(const uint8_t* at, const Field&);
    void (*set)(uint8_t* at, const Field&, int64_t value); // the value is in range
    // Null: shown through FormatNumber of the raw value.
    std::string (*format)(const uint8_t* image, FieldRef);
    bool (*parse)(uint8_t* image, FieldRef, std::string_view text, std::string_view trimmed, std::string& error);
    // Per byte of the field, the bits that are the field's own; Differs compares only these.
    uint8_t (*ownedBits)(const Field&, size_t index);
};
// Rows follow the order of Kind because CodecOf indexes this array by the kind's value.
constexpr KindCodec kCodecs[] = {
    {Kind::Bits, GetBits, SetBits, nullptr, nullptr, OwnBitsOfBits},
    {Kind::U8, GetU8, SetByte, nullptr, nullptr, OwnBitsAll},
    {Kind::S8, GetS8, SetByte, nullptr, nullptr, OwnBitsAll},
    {Kind::U16, GetU16, SetU16, nullptr, nullptr, OwnBitsAll},
    {Kind::Text, nullptr, nullptr, FormatText, ParseText, OwnBitsAll},
    {Kind::IPv4, nullptr, nullptr, FormatIpv4, ParseIpv4, OwnBitsAll},
    {Kind::Mac, nullptr, nullptr, FormatMac, ParseMac, OwnBitsAll},
    {Kind::TimeWord, GetMinutes, SetMinutes, FormatTime, ParseTime, OwnBitsOfTime},
    {Kind::Bytes, nullptr, nullptr, FormatBytes, ParseBytes, OwnBitsAll},
};
// A compile-time check that each row sits at its kind's index, has ownedBits, and is numeric
// exactly when it has both get and set, as kKindTraits says. Every other kind must format and
// parse, because Parse's fallback handles only numbers.
constexpr bool CodecsFollowTheKinds() {
    for (size_t i = 0; i < kKindCount; ++i) {
        const KindCodec& codec = kCodecs[i];
        if (static_cast<size_t>(codec.kind) != i || codec.ownedBits == nullptr) return false;
        // A number is read and written; anything else is shown and taken as text.
        const bool numeric = codec.get && codec.set;
        if (numeric != TraitsOf(codec.kind).numeric || (!numeric && (!codec.format || !codec.parse))) return false;
    }
    return true;
}
static_assert(std::size(kCodecs) == kKindCount && CodecsFollowTheKinds(), "one codec per kind, in order");

const KindCodec& CodecOf(Kind kind) { return kCodecs[static_cast<size_t>(kind)]; }

} // namespace

// A status field's address is already its image offset; a console address is moved by the shift of
// the range that holds it, and an address in no range gives 0. For arrays Address() adds element ×
// stride, so serial.port3.baud is 0x090 + 2 × 3 = 0x096.
size_t ImageOffset(FieldRef ref) {
    const uint32_t address = ref.Address();
    if (ref->space == Space::Status) return address;
    const AddressRange* range = RangeOf(address);
    return range ? static_cast<size_t>(static_cast<int64_t>(address) + range->shift) : 0;
}

// The write starts writeOffset bytes from the element's address: stop bits of port 1 at 0x091 with
// writeOffset -1 start at 0x090 for two bytes, so both line bytes travel together. Entry 2's
// protocol data at 0x1104 with writeOffset -4 starts at 0x1100 for 128 bytes. A status field or
// unmapped start gives an empty BlockWrite.
BlockWrite WriteOf(FieldRef ref) {
    if (!ref->IsWritable()) return {};
    const uint32_t start = static_cast<uint32_t>(static_cast<int64_t>(ref.Address()) + ref->writeOffset);
    const AddressRange* range = RangeOf(start);
    if (range == nullptr) return {};
    // The large regions (0x1000-0x4FFF) have no block base: they are written at the address itself.
    const BlockBase* block = BlockFor(start);
    return {.blockBase = block != nullptr ? block->imageOffset : kWriteByAddress,
            .imageOffset = static_cast<size_t>(static_cast<int64_t>(start) + range->shift),
            .length = ref->WriteLength(),
            .address = start};
}

// Kinds with no getter read as 0.
int64_t GetNumber(const uint8_t* image, FieldRef ref) {
    const KindCodec& codec = CodecOf(ref->kind);
    return codec.get ? codec.get(image + ImageOffset(ref), *ref.field) : 0;
}

// Never true for non-numeric kinds. With the default max of -1 a two-bit field takes 0..3, while
// the parity fields, with max 2, take 0..2.
bool InRange(FieldRef ref, int64_t value) {
    return ref->IsNumeric() && value >= ref->Minimum() && value <= ref->Maximum();
}

// The check is on the raw value, and on false the image is not touched.
bool SetNumber(uint8_t* image, FieldRef ref, int64_t value) {
    const KindCodec& codec = CodecOf(ref->kind);
    if (codec.set == nullptr || !InRange(ref, value)) return false;
    codec.set(image + ImageOffset(ref), *ref.field, value);
    return true;
}

// Reads the time bits whatever the field's kind, and rejects hour > 23 or minute > 59.
std::optional<TimeOfDay> GetTime(const uint8_t* image, FieldRef ref) {
    const uint32_t word = ReadWord(image + ImageOffset(ref), 2);
    const TimeOfDay time{static_cast<int>((word >> 6) & 0x1F), static_cast<int>(word & 0x3F)};
    if (time.hour > 23 || time.minute > 59) return std::nullopt;
    return time;
}

// A field filled to its last byte with no zero yields all Size() bytes.
std::string GetText(const uint8_t* image, FieldRef ref) {
    const char* at = reinterpret_cast<const char*>(image + ImageOffset(ref));
    const size_t size = ref->Size();
    const void* zero = std::memchr(at, 0, size);
    return std::string(at, zero ? static_cast<size_t>(static_cast<const char*>(zero) - at) : size);
}

// TextCapacity is Size() - 1 unless max says otherwise, leaving room for a closing zero; the
// result is cut by CutUtf8Bytes, and a negative capacity counts as 0.
std::string_view FitText(FieldRef ref, std::string_view utf8) {
    return CutUtf8Bytes(utf8, static_cast<size_t>(std::max<int64_t>(ref->TextCapacity(), 0)));
}

// The whole field is zeroed first so a shorter text leaves no tail of the old one; returns the
// bytes actually stored.
size_t SetText(uint8_t* image, FieldRef ref, std::string_view utf8) {
    const std::string_view fitted = FitText(ref, utf8);
    uint8_t* at = image + ImageOffset(ref);
    std::fill_n(at, ref->Size(), uint8_t{0});
    std::copy(fitted.begin(), fitted.end(), at); // an empty view may have no data pointer at all
    return fitted.size();
}

// A view into the caller's image, valid only while that image is.
std::span<const uint8_t> GetBytes(const uint8_t* image, FieldRef ref) {
    return {image + ImageOffset(ref), ref->Size()};
}

// Bytes beyond the field's size are dropped, and a shorter input leaves the rest zero.
void SetBytes(uint8_t* image, FieldRef ref, std::span<const uint8_t> bytes) {
    uint8_t* at = image + ImageOffset(ref);
    const size_t n = std::min<size_t>(bytes.size(), ref->Size());
    std::fill_n(at, ref->Size(), uint8_t{0});
    std::copy_n(bytes.begin(), n, at); // an empty span may have no data pointer at all
}

// Splits at the last ':'; no colon gives the host with kHttpPort. "host:8080" gives port 8080,
// while "host:" and "host:70000" give nothing.
std::optional<ServerAddress> SplitServerAddress(std::string_view text) {
    text = Trim(text);
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return ServerAddress{std::string(text), kHttpPort};
    const std::string_view digits = text.substr(colon + 1);
    uint32_t port = 0;
    const auto [end, failed] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (digits.empty() || failed != std::errc{} || end != digits.data() + digits.size() || port > 65535)
        return std::nullopt;
    return ServerAddress{std::string(text.substr(0, colon)), static_cast<uint16_t>(port)};
}

// Raw 2550 with scale 1/1000: places 3, whole 2, fraction "550" trimmed to "55", shown as "2.55";
// raw 5 gives fraction "5", padded to "005", shown as "0.005". A den that is not a power of ten
// goes through "%g".
std::string FormatNumber(FieldRef ref, int64_t raw) {
    const int64_t scaled = raw * ref->scale.num;
    const int64_t den = ref->scale.den;
    if (den == 1) return std::to_string(scaled);
    // Scales are powers of ten; anything else is shown approximately.
    int places = 0;
    int64_t power = 1;
    while (power < den) {
        power *= 10;
        ++places;
    }
    if (power != den) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(scaled) / static_cast<double>(den));
        return text;
    }
    const int64_t magnitude = scaled < 0 ? -scaled : scaled;
    std::string whole = std::to_string(magnitude / den);
    std::string fraction = std::to_string(magnitude % den);
    // magnitude % den is below 10^places, so it never has more digits than places and the pad
    // count cannot go negative.
    fraction.insert(0, static_cast<size_t>(places) - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    return (scaled < 0 ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction);
}

// One sign, digits and at most one point; a second point or any other character fails, and "."
// alone has no digit. Fifteen digits at most keep the sums in int64. With scale 1/1000, "2.5" is
// digits 25 and fractionScale 10, so 25000 / 10 = 2500.
std::optional<int64_t> ParseNumber(FieldRef ref, std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int64_t digits = 0;
    int64_t fractionScale = 1;
    bool seenDigit = false;
    bool seenPoint = false;
    int count = 0;
    for (char c : text) {
        if (c == '.' && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (c < '0' || c > '9' || ++count > 15) return std::nullopt;
        seenDigit = true;
        digits = digits * 10 + (c - '0');
        if (seenPoint) fractionScale *= 10;
    }
    if (!seenDigit) return std::nullopt;
    // raw = digits / fractionScale * den / num; what is not a whole raw unit is cut off (toward zero),
    // as the page's edits do: 2.55 s in tenths is 25, 15 s in tens of seconds is 1.
    const int64_t numerator = digits * ref->scale.den;
    const int64_t denominator = fractionScale * ref->scale.num;
    // A zero or negative scale numerator gives no value instead of a division by zero or a flipped
    // sign.
    if (denominator <= 0) return std::nullopt;
    const int64_t raw = numerator / denominator;
    return negative ? -raw : raw;
}

std::string Format(const uint8_t* image, FieldRef ref) {
    const KindCodec& codec = CodecOf(ref->kind);
    return codec.format ? codec.format(image, ref) : FormatNumber(ref, GetNumber(image, ref));
}

// The untrimmed text also goes to the kind's parser, since ParseText stores it as typed. Error
// texts read as predicates of the setting ("is out of range (0..13)").
bool Parse(uint8_t* image, FieldRef ref, std::string_view text, std::string& error, const Translate& translate) {
    if (!ref->IsWritable()) {
        error = "is reported by the console and cannot be set";
        return false;
    }
    const std::string_view value = Trim(text);
    if (const KindCodec& codec = CodecOf(ref->kind); codec.parse) return codec.parse(image, ref, text, value, error);
    // A value's name wins over a number: a stop-bits setting named "1" is the value 0 whose name
    // that is, and a baud rate is given as 9600, not as its list index.
    std::optional<int64_t> number;
    // Names are matched trimmed and case-blind, and the first match wins: "9600" for a baud field
    // is index 4, while "9601" matches no name, parses as 9601 and fails the range 0..13.
    for (const auto& [named, name] : ValueNames(ref, translate)) {
        if (EqualsIgnoringCase(Trim(name), value)) {
            number = named;
            break;
        }
    }
    if (!number) number = ParseNumber(ref, value);
    if (!number) {
        error = "is not a value of this setting (" + RangeText(ref) + ")";
        return false;
    }
    if (!SetNumber(image, ref, *number)) {
        error = "is out of range (" + RangeText(ref) + ")";
        return false;
    }
    return true;
}

// Table names come first, then those of the translated valueList, which needs a translator:
// "0:Off|1:On" adds (0, "Off") and (1, "On"), while "2" or "1:a:b" are skipped. Duplicates are
// kept and lookups take the first.
std::vector<std::pair<int64_t, std::string>> ValueNames(FieldRef ref, const Translate& translate) {
    std::vector<std::pair<int64_t, std::string>> names;
    for (const ValueName& name : ref->names) names.emplace_back(name.value, ResolveName(name, translate));
    if (!ref->valueList.empty() && translate) {
        // "value:text|value:text"; an item that is not exactly one value and one text is skipped.
        const std::string list = translate(ref->valueList);
        for (std::string_view item : Split(list, '|')) {
            const std::vector<std::string_view> parts = Split(item, ':');
            if (parts.size() != 2) continue;
            const std::string_view number = Trim(parts[0]);
            int64_t value = 0;
            const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
            if (number.empty() || error != std::errc{} || end != number.data() + number.size()) continue;
            names.emplace_back(value, std::string(Trim(parts[1])));
        }
    }
    return names;
}

// Empty when no name matches, and Shown then shows the number alone.
std::string NameOfValue(FieldRef ref, int64_t value, const Translate& translate) {
    for (const auto& [named, name] : ValueNames(ref, translate))
        if (named == value) return name;
    return {};
}

namespace {

// Text is quoted; a named number shows as "4 (9600)", with the unit inside the brackets; an
// unnamed one as "30 s".
std::string Shown(const uint8_t* image, FieldRef ref, const Translate& translate, const std::string& unit) {
    std::string shown = Format(image, ref);
    if (ref->kind == Kind::Text) return "\"" + shown + "\"";
    const std::string after = unit.empty() ? std::string() : " " + unit;
    if (ref->IsNumeric()) {
        const std::string name = NameOfValue(ref, GetNumber(image, ref), translate);
        if (!name.empty()) return shown + " (" + name + after + ")";
    }
    return shown + after;
}

} // namespace

std::string ShownValue(const uint8_t* image, FieldRef ref, const Translate& translate) {
    return Shown(image, ref, translate, {});
}

// A key whose translation is empty falls back to `text`; with both empty there is no unit.
std::string UnitText(FieldRef ref, const Translate& translate) {
    const Unit& unit = ref->unit;
    if (!unit.key.empty() && translate) {
        std::string text = translate(unit.key);
        if (!text.empty()) return text;
    }
    return std::string(unit.text);
}

std::string ShownValueWithUnit(const uint8_t* image, FieldRef ref, const Translate& translate) {
    return Shown(image, ref, translate, ref->IsNumeric() ? UnitText(ref, translate) : std::string());
}

uint8_t OwnedBits(const Field& field, size_t index) { return CodecOf(field.kind).ownedBits(field, index); }

// Only owned bits count: a serial line byte of 0x00 in one image and 0xE0 in the other is no
// difference for the data-bits field, whose mask is 0x01.
bool Differs(const uint8_t* a, const uint8_t* b, FieldRef ref) {
    const size_t offset = ImageOffset(ref);
    for (size_t i = 0; i < ref->Size(); ++i) {
        if ((a[offset + i] ^ b[offset + i]) & OwnedBits(*ref.field, i)) return true;
    }
    return false;
}

// Walks every element of every field from AllElements(), skipping status fields; fields that share
// bytes through viewOf can each be listed.
std::vector<FieldRef> Differences(const uint8_t* a, const uint8_t* b) {
    std::vector<FieldRef> differing;
    for (const FieldRef ref : AllElements()) {
        if (ref->IsWritable() && Differs(a, b, ref)) differing.push_back(ref);
    }
    return differing;
}

} // namespace zep::schema
