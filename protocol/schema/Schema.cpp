/*
 * Checks the joined field table while compiling and finds its elements by name at run time. Each
 * static_assert runs one constexpr check over kFields, so a table entry that breaks a rule stops
 * the build with that assert's message. At run time, AllElements expands every field into one
 * FieldRef per element, in table order. FullName turns a reference into its name by putting the
 * element's label, or its one-based number, in place of "{}". Find and Match walk that list and
 * compare full names; nothing is cached, so each call rebuilds the list and every name.
 */
#include "protocol/schema/Schema.h"

#include "protocol/SettingsMap.h"

#include <fnmatch.h>

#include <string>

namespace zep::schema {
namespace {

// ---- Checks of the table, when compiling. (That no two fields share a bit is checked by a test:
// it walks every element, too many for the compiler's patience.)

constexpr bool NamesUnique(std::span<const Field> fields) {
    // Compares each pair once, since j starts after i, so n fields cost n(n-1)/2 comparisons; 4
    // fields give 6.
    for (size_t i = 0; i < fields.size(); ++i)
        for (size_t j = i + 1; j < fields.size(); ++j)
            if (fields[i].name == fields[j].name) return false;
    return true;
}

constexpr bool ArrayNamesHavePlaceholders(std::span<const Field> fields) {
    for (const Field& field : fields) {
        const bool placeholder = field.name.find("{}") != std::string_view::npos;
        // A name holds "{}" exactly when the field is an array, so a plain field with a
        // placeholder fails, and so does an array without one.
        if (placeholder != field.IsArray()) return false;
        // Label indexes labels[element] without a bound, so labels, and captions likewise, must
        // give one entry per element when given at all.
        if (!field.labels.empty() && field.labels.size() != field.count) return false;
        if (!field.captions.empty() && field.captions.size() != field.count) return false;
        // A stride of 0 would put every element of the array at the same address.
        if (field.IsArray() && field.stride == 0) return false;
    }
    return true;
}

constexpr bool BitsFitTheirWord(std::span<const Field> fields) {
    for (const Field& field : fields) {
        if (field.kind != Kind::Bits) continue;
        // A bit field lives in a word of one or two bytes and must end inside it: bit 3 with width
        // 2 ends at bit 5, within the 8 bits of a one-byte word.
        if (field.width == 0 || field.Size() > 2 || field.bit + field.width > 8 * field.Size()) return false;
    }
    return true;
}

constexpr bool SizesGiven(std::span<const Field> fields) {
    for (const Field& field : fields)
        if ((field.kind == Kind::Text || field.kind == Kind::Bytes) && field.bytes == 0) return false;
    return true;
}

constexpr bool RangesFitTheirKind(std::span<const Field> fields) {
    for (const Field& field : fields) {
        // A max below min means the field states no range, so there is nothing to check.
        if (field.max < field.min) continue;
        if (field.kind == Kind::Text) {
            if (field.max > field.Size()) return false;
            continue;
        }
        // A copy with only kind, width and bytes set lets Minimum and Maximum report what the raw
        // kind can hold, free of this field's own min and max.
        const Field natural{.kind = field.kind, .width = field.width, .bytes = field.bytes};
        if (field.min < natural.Minimum() || field.max > natural.Maximum()) return false;
    }
    return true;
}

constexpr bool ScalesValid(std::span<const Field> fields) {
    for (const Field& field : fields)
        if (field.scale.num <= 0 || field.scale.den <= 0) return false;
    return true;
}

// Every element lies in one range of the address map, and so does its block write, which holds it.
// (Where no block starts in the range, the write goes by address: FieldWrite.h.)
constexpr bool InsideTheMapAndTheirWrites(std::span<const Field> fields) {
    for (const Field& field : fields) {
        if (field.space == Space::Status) {
            // Status fields are checked only against the image size: the last element's end,
            // address + (count-1)*stride + Size, must not pass kSettingsImageSize.
            if (field.address + uint32_t{field.count - 1u} * field.stride + field.Size() > kSettingsImageSize)
                return false;
            continue;
        }
        for (uint32_t element = 0; element < field.count; ++element) {
            const uint32_t first = field.address + element * field.stride;
            const uint32_t last = first + field.Size() - 1;
            const int range = RangeIndexOf(first);
            // The element's first and last byte must fall in the same range of the address map.
            if (range < 0 || RangeIndexOf(last) != range) return false;
            const int64_t writeFirst = int64_t{first} + field.writeOffset;
            const int64_t writeLast = writeFirst + field.WriteLength() - 1;
            // The write window starts writeOffset bytes from the element and spans WriteLength
            // bytes. It must not start below 0, must start at or before the element, and must end
            // at or after its last byte.
            if (writeFirst < 0 || writeFirst > first || writeLast < last) return false;
            if (RangeIndexOf(static_cast<uint32_t>(writeFirst)) != range ||
                RangeIndexOf(static_cast<uint32_t>(writeLast)) != range)
                return false;
            const auto writeAddress = static_cast<uint32_t>(writeFirst);
            // The write must either start a block in the map or be an address that is written on
            // its own.
            if (BlockIndexFor(writeAddress) < 0 && !WrittenAtItsAddress(writeAddress)) return false;
        }
    }
    return true;
}

constexpr bool ViewsNameAField(std::span<const Field> fields) {
    for (const Field& field : fields) {
        if (field.viewOf.empty()) continue;
        bool found = false;
        // The address check keeps a field from naming itself as the field it views.
        for (const Field& other : fields) found = found || (other.name == field.viewOf && &other != &field);
        if (!found) return false;
    }
    return true;
}

// A server's port field is a 16-bit number that the server's own block write carries: setting the
// server stores both and writes them at once.
constexpr bool PortsTravelWithTheirServer(std::span<const Field> fields) {
    for (const Field& field : fields) {
        if (field.portField.empty()) continue;
        // Only a plain, non-array text field may name a port field.
        if (field.kind != Kind::Text || field.IsArray()) return false;
        bool found = false;
        for (const Field& port : fields) {
            if (port.name != field.portField) continue;
            const int64_t writeFirst = int64_t{field.address} + field.writeOffset;
            // The port must be a plain U16 lying wholly inside the server's write window, so one
            // write carries both.
            found = port.kind == Kind::U16 && !port.IsArray() && port.address >= writeFirst &&
                    port.address + port.Size() <= writeFirst + field.WriteLength();
        }
        if (!found) return false;
    }
    return true;
}

static_assert(NamesUnique(kFields), "two settings fields share a name");
static_assert(PortsTravelWithTheirServer(kFields), "a server's port field is no number its block write carries");
static_assert(ArrayNamesHavePlaceholders(kFields), "array fields need \"{}\" in their name, a stride, and a label and caption each where given");
static_assert(BitsFitTheirWord(kFields), "a bit field reaches past its word");
static_assert(SizesGiven(kFields), "a text or byte field needs its size");
static_assert(RangesFitTheirKind(kFields), "a range is wider than its field holds");
static_assert(ScalesValid(kFields), "a scale needs a positive numerator and denominator");
static_assert(InsideTheMapAndTheirWrites(kFields), "a field lies outside the settings map or its block write");
static_assert(ViewsNameAField(kFields), "a view names no other field");

std::string Label(const Field& field, uint16_t element) {
    // Without labels, elements are numbered from 1, so element 2 is labelled "3".
    if (!field.labels.empty()) return std::string(field.labels[element]);
    return std::to_string(element + 1);
}

} // namespace

std::span<const Field> AllFields() { return kFields; }

std::vector<FieldRef> AllElements() {
    std::vector<FieldRef> elements;
    for (const Field& field : kFields)
        for (uint16_t element = 0; element < field.count; ++element) elements.push_back({&field, element});
    return elements;
}

std::string FullName(FieldRef ref) {
    std::string name(ref->name);
    const size_t placeholder = name.find("{}");
    // Only the first "{}" is replaced: "sound.{}.volume", element 4, labelled from kSoundChannels,
    // gives "sound.mic1.volume".
    if (placeholder != std::string::npos) name.replace(placeholder, 2, Label(*ref.field, ref.element));
    return name;
}

// This is a linear search. An unknown name returns a default-built FieldRef.
FieldRef Find(std::string_view fullName) {
    for (const FieldRef ref : AllElements())
        if (FullName(ref) == fullName) return ref;
    return {};
}

std::vector<FieldRef> Match(std::string_view pattern) {
    const std::string wanted(pattern);
    // Any of "*", "?" or "[" makes the pattern a shell pattern for fnmatch, with flags 0, so "*"
    // also crosses dots. Otherwise the name must equal the pattern or continue it after a dot:
    // "sound.pc" matches "sound.pc.volume", but "sound.p" does not.
    const bool wildcard = wanted.find_first_of("*?[") != std::string::npos;
    std::vector<FieldRef> matches;
    for (const FieldRef ref : AllElements()) {
        const std::string name = FullName(ref);
        const bool match = wildcard ? fnmatch(wanted.c_str(), name.c_str(), 0) == 0
                                    : name == wanted || name.rfind(wanted + ".", 0) == 0;
        if (match) matches.push_back(ref);
    }
    return matches;
}

} // namespace zep::schema
