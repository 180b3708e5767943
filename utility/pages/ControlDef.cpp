/*
 * Builds ControlDef records with designated initializers. Each factory sets an id and a kind, and
 * members it does not name keep their defaults. Field-bound controls go through Bound, which fixes
 * both write timing and timeout. Clicked controls (check box, radio, combo box, slider) write at
 * once with kClickWriteTimeoutMs. Typed ones (number, decimal, text, IP, MAC, time) write after
 * settling with kEditWriteTimeoutMs. Captions are language keys, not text.
 */
#include "utility/pages/ControlDef.h"

namespace zep {
namespace {

// The language key that names one value of a field, when it has one of its own.
std::string_view KeyOfValue(schema::FieldRef field, int value) {
    // The first name with this value and a negative item wins. No match gives an empty view, so
    // the radio button has no caption key.
    for (const schema::ValueName& name : field->names)
        if (name.value == value && name.item < 0) return name.key;
    return {};
}

// captionKey, value, buddyId, step and vertical are left at their defaults; callers set them
// afterwards.
ControlDef Bound(int id, ControlKind kind, schema::FieldRef field, WriteTiming timing, uint32_t timeoutMs) {
    return {.id = id, .kind = kind, .field = field, .timing = timing, .writeTimeoutMs = timeoutMs};
}

} // namespace

ControlDef PageHeader(int id, std::string_view key) {
    return {.id = id, .kind = ControlKind::PageHeader, .captionKey = key, .role = TextRole::PageHeader};
}

ControlDef Caption(int id, std::string_view key, TextRole role) {
    return {.id = id, .kind = ControlKind::Label, .captionKey = key, .role = role};
}

ControlDef Button(int id, std::string_view key) {
    return {.id = id, .kind = ControlKind::PushButton, .captionKey = key};
}

ControlDef LampControl(int id, std::string_view tipKey) {
    // The tool tip key goes into captionKey, the same member that captions use.
    return {.id = id, .kind = ControlKind::Lamp, .captionKey = tipKey};
}

ControlDef CheckListControl(int id) {
    // Bound to no field, and the only factory here that uses ByPage timing.
    return {.id = id, .kind = ControlKind::CheckList, .timing = WriteTiming::ByPage};
}

ControlDef Check(int id, schema::FieldRef field) {
    ControlDef def = Bound(id, ControlKind::CheckBox, field, WriteTiming::AtOnce, kClickWriteTimeoutMs);
    // The caption comes from the field for its element. Radio instead looks up the key of its own
    // value.
    def.captionKey = field->CaptionOf(field.element);
    return def;
}

ControlDef Radio(int id, schema::FieldRef field, int value) {
    ControlDef def = Bound(id, ControlKind::RadioButton, field, WriteTiming::AtOnce, kClickWriteTimeoutMs);
    def.value = value;
    // May be empty when the value has no key of its own.
    def.captionKey = KeyOfValue(field, value);
    return def;
}

ControlDef Combo(int id, schema::FieldRef field) {
    return Bound(id, ControlKind::ComboBox, field, WriteTiming::AtOnce, kClickWriteTimeoutMs);
}

ControlDef Number(int id, int upDownId, schema::FieldRef field) {
    ControlDef def = Bound(id, ControlKind::NumberEdit, field, WriteTiming::AfterSettle, kEditWriteTimeoutMs);
    // The id of the up-down control paired with this edit.
    def.buddyId = upDownId;
    return def;
}

ControlDef Decimal(int id, int upDownId, schema::FieldRef field, double step) {
    ControlDef def = Bound(id, ControlKind::DecimalSpin, field, WriteTiming::AfterSettle, kEditWriteTimeoutMs);
    def.buddyId = upDownId;
    // Only Decimal sets step; Number leaves it at the default.
    def.step = step;
    return def;
}

ControlDef Slider(int id, schema::FieldRef field, bool vertical) {
    ControlDef def = Bound(id, ControlKind::Slider, field, WriteTiming::AtOnce, kClickWriteTimeoutMs);
    def.vertical = vertical;
    return def;
}

ControlDef TextField(int id, schema::FieldRef field) {
    return Bound(id, ControlKind::TextEdit, field, WriteTiming::AfterSettle, kEditWriteTimeoutMs);
}

ControlDef IpAddress(int id, schema::FieldRef field) {
    return Bound(id, ControlKind::IpEdit, field, WriteTiming::AfterSettle, kEditWriteTimeoutMs);
}

ControlDef MacAddress(int id, schema::FieldRef field) {
    return Bound(id, ControlKind::MacEdit, field, WriteTiming::AfterSettle, kEditWriteTimeoutMs);
}

ControlDef TimeField(int id, schema::FieldRef field) {
    return Bound(id, ControlKind::TimeEdit, field, WriteTiming::AfterSettle, kEditWriteTimeoutMs);
}

} // namespace zep
