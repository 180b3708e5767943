#pragma once
// Every named setting of the console in one table, joined from the tables of each page, and the ways
// to reach a field: by name when compiling (a misspelt name fails the build) or at run time.

#include "protocol/schema/Availability.h"
#include "protocol/schema/ConsoleSerialPortsFields.h"
#include "protocol/schema/ExtensionModuleFields.h"
#include "protocol/schema/ExternalProtocolFields.h"
#include "protocol/schema/Field.h"
#include "protocol/schema/HdmiFields.h"
#include "protocol/schema/MotorFields.h"
#include "protocol/schema/NetworkFields.h"
#include "protocol/schema/PowerFields.h"
#include "protocol/schema/ProjectorFields.h"
#include "protocol/schema/SoundFields.h"
#include "protocol/schema/StartupFields.h"
#include "protocol/schema/StatusFields.h"
#include "protocol/schema/TouchLcdFields.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zep::schema {

template <size_t... N> constexpr auto Join(const std::array<Field, N>&... tables) {
    std::array<Field, (N + ... + 0)> all{};
    size_t at = 0;
    ((std::copy(tables.begin(), tables.end(), all.begin() + static_cast<std::ptrdiff_t>(at)), at += N), ...);
    return all;
}

// In page order, so zep-cli lists the settings as the tabs show them; each field with the consoles
// that have it.
inline constexpr auto kFields = WithAvailability(
    Join(kStartupFields, kHdmiFields, kPowerFields, kTouchLcdFields, kNetworkFields, kMotorFields,
         kProjectorFields, kSoundFields, kExternalProtocolFields, kExtensionModuleFields,
         kConsoleSerialPortsFields, kStatusFields));
static_assert(EveryRuleMatches(kFields), "an availability rule names no field");

// The field named `name` ("ext.light{}.box" for an array). Used where a page binds its controls; an
// unknown name stops the build.
consteval const Field* Get(std::string_view name) {
    for (const Field& field : kFields) {
        if (field.name == name) return &field;
    }
    throw "no settings field has this name";
}

// Element `element` of an array field, or the field itself.
consteval FieldRef Ref(std::string_view name, uint16_t element = 0) { return {Get(name), element}; }

std::span<const Field> AllFields();

// Every element of every field, in table order.
std::vector<FieldRef> AllElements();

// The name of one element: "{}" replaced by its label ("ext.light3.box").
std::string FullName(FieldRef ref);

// The element a full name names, or an empty reference.
FieldRef Find(std::string_view fullName);

// The elements whose full name matches a shell pattern ("sound.*.volume"); a pattern without
// wildcards matches that name and every name below it ("startup" matches "startup.pad_beep").
std::vector<FieldRef> Match(std::string_view pattern);

} // namespace zep::schema
