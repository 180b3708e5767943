/*
 * Reads and writes the "PROJECTOR" section of a projector protocol INI file through IniFile, and
 * turns the "SERIAL_INFO" text into values of the schema's baud-rate, data-bit, stop-bit and
 * parity lists and back. Reading fills the command strings in kProtocolSlotKeys order, and an
 * older key is consulted only when the newer one is empty. Writing puts each value under both keys
 * of a slot.
 */
#include "protocol/ProjectorProtocolFile.h"

#include "common/IniFile.h"
#include "protocol/ByteText.h"
#include "protocol/schema/ProjectorFields.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

namespace zep {
namespace {

// A command is at most 63 tokens of up to two characters: far below what a value may hold.
constexpr size_t kMaxCommandChars = 1023;

// Strips whitespace from both ends, so parts written as "9600, 8, 1, 0" match the list items the
// same as "9600,8,1,0".
std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// The leading decimal number of a text, as the line parts were always read ("9600baud" is 9600,
// "x" is 0).
long LeadingNumber(std::string_view text) {
    // The view is copied into a std::string because strtol needs a terminated string and a view
    // need not be one; strtol also skips leading blanks.
    return std::strtol(std::string(text).c_str(), nullptr, 10);
}

// The index of the item whose name is the number (baud rates, data bits).
std::optional<int> ItemNamedByNumber(std::span<const schema::ValueName> items, long number) {
    for (const schema::ValueName& item : items)
        if (LeadingNumber(item.text) == number) return item.value;
    return std::nullopt;
}

// Exact, case-sensitive text comparison: the stop-bits part must be spelt as the item is.
std::optional<int> ItemNamed(std::span<const schema::ValueName> items, std::string_view text) {
    for (const schema::ValueName& item : items)
        if (item.text == text) return item.value;
    return std::nullopt;
}

// Only a membership check: it returns the value it was given when some item carries it.
std::optional<int> ItemValued(std::span<const schema::ValueName> items, long value) {
    for (const schema::ValueName& item : items)
        if (item.value == value) return item.value;
    return std::nullopt;
}

// An index that is missing or that no item carries gives the fallback text.
std::string_view NameOf(std::span<const schema::ValueName> items, std::optional<int> index,
                        std::string_view fallback) {
    if (index)
        for (const schema::ValueName& item : items)
            if (item.value == *index) return item.text;
    return fallback;
}

} // namespace

// The section is accepted in any letter case: each character of a section name is upper-cased and
// compared with the upper-case constant, and the size check keeps std::equal within the constant.
bool ReadProjectorProtocol(const std::string& path, ProjectorProtocol& protocol) {
    const IniFile file(path);
    const std::vector<std::string> sections = file.SectionNames();
    const bool hasSection = std::any_of(sections.begin(), sections.end(), [](const std::string& name) {
        return name.size() == std::string_view(kProjectorProtocolSection).size() &&
               std::equal(name.begin(), name.end(), kProjectorProtocolSection,
                          [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
    });
    if (!hasSection) return false;

    // A missing SERIAL_INFO gives the default line "9600,8,1,0"; every value is read with at most
    // kMaxCommandChars characters.
    protocol.serialInfo =
        file.ReadString(kProjectorProtocolSection, "SERIAL_INFO", kDefaultSerialInfo, kMaxCommandChars);
    // commands[i] follows the table's position i, not slot.slot, so INPUT_01 (slot 4) lands in
    // commands[2].
    for (size_t i = 0; i < kProtocolSlotKeys.size(); ++i) {
        const ProtocolSlotKey& slot = kProtocolSlotKeys[i];
        std::string text = file.ReadString(kProjectorProtocolSection, slot.key, "", kMaxCommandChars);
        // For example an empty or missing INPUT_01 falls back to INPUT_RGB; a non-empty INPUT_01
        // hides INPUT_RGB entirely.
        if (text.empty() && slot.olderKey != nullptr)
            text = file.ReadString(kProjectorProtocolSection, slot.olderKey, "", kMaxCommandChars);
        protocol.commands[i] = std::move(text);
    }
    return true;
}

// Returns false at the first key that cannot be written; the remaining keys are not attempted.
bool WriteProjectorProtocol(const std::string& path, const ProjectorProtocol& protocol) {
    const IniFile file(path);
    if (!file.WriteString(kProjectorProtocolSection, "SERIAL_INFO", protocol.serialInfo)) return false;
    for (size_t i = 0; i < kProtocolSlotKeys.size(); ++i) {
        const ProtocolSlotKey& slot = kProtocolSlotKeys[i];
        // The converted value is computed once and written under the key and, where there is one,
        // the older key alike.
        const std::string value = ProtocolFileValue(protocol.commands[i]);
        if (!file.WriteString(kProjectorProtocolSection, slot.key, value)) return false;
        if (slot.olderKey != nullptr && !file.WriteString(kProjectorProtocolSection, slot.olderKey, value))
            return false;
    }
    return true;
}

// Splits at every comma and keeps empty parts: "9600,,1,0" gives four parts, the second one empty.
SerialLineChoice ParseSerialInfo(std::string_view text) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t comma = text.find(',', start);
        parts.push_back(Trim(
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    SerialLineChoice choice;
    // With fewer than four parts, complete stays false and every choice stays empty; parts after
    // the fourth are ignored.
    if (parts.size() < 4) return choice;
    choice.complete = true;
    choice.baud = ItemNamedByNumber(schema::kBaudRates, LeadingNumber(parts[0]));
    choice.dataBits = ItemNamedByNumber(schema::kDataBits, LeadingNumber(parts[1]));
    choice.stopBits = ItemNamed(schema::kStopBits, parts[2]);
    // Parity is matched by number against the items' values, not their names; a non-numeric part
    // reads as 0.
    choice.parity = ItemValued(schema::kParities, LeadingNumber(parts[3]));
    return choice;
}

// With every argument empty this gives "9600,8,1,0", the same as kDefaultSerialInfo.
std::string FormatSerialInfo(std::optional<int> baud, std::optional<int> dataBits,
                             std::optional<int> stopBits, std::optional<int> parity) {
    std::string text(NameOf(schema::kBaudRates, baud, "9600"));
    text += ',';
    text += NameOf(schema::kDataBits, dataBits, "8");
    text += ',';
    text += NameOf(schema::kStopBits, stopBits, "1");
    text += ',';
    // Parity is written as its number, and only when some item of the parity list carries it;
    // otherwise "0".
    text += parity && ItemValued(schema::kParities, *parity) ? std::to_string(*parity) : std::string("0");
    return text;
}

} // namespace zep
