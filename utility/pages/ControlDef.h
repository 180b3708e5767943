#pragma once
// How a page declares one of its controls: its number, kind, caption key and colour, the settings
// field it mirrors, and when a user change reaches the console. Caption keys, value names and ranges
// come from the field where the declaration leaves them out.

#include "protocol/schema/Field.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zep {

// Text colours of the pages.
enum class TextRole { Normal, PageHeader, SectionTitle, Instruction, Note, Warning };

enum class ControlKind {
    PageHeader,  // the page's title line, bold; wraps when the page is narrow
    Label,       // plain or coloured text that wraps
    CheckBox,    // a flag: checked = non-zero
    RadioButton, // one value of a field; buttons of the same field form a group
    NumberEdit,  // an integer field with up and down arrows; a number typed beyond the range becomes the nearest bound
    DecimalSpin, // a number shown through its field's scale with a decimal step (seconds of milliseconds);
                 // typed values are truncated to a whole step and kept within the range
    ComboBox,    // a drop-down list whose items carry values
    Slider,      // a track bar
    TextEdit,    // a text field, bounded in bytes
    IpEdit,      // an IPv4 address
    MacEdit,     // a MAC address
    TimeEdit,    // a time of day (hour and minute of a time word)
    Lamp,        // a coloured indicator with a tool tip, set by the page
    CheckList,   // rows with check boxes, filled by the page
    PushButton,
};
inline constexpr size_t kControlKindCount = 15;
static_assert(static_cast<size_t>(ControlKind::PushButton) + 1 == kControlKindCount, "PushButton is the last kind");

// When a user change reaches the console.
enum class WriteTiming {
    AtOnce,           // a click or a choice: stored and written at once
    AfterSettle,      // written once the value has stayed put for the settle time, if it changed
    AtOnceAndSettled, // written at once, and again when it has stayed put, each time only if it changed
    OnApply,          // held in the control until the page applies it (StoreFromControl, WriteField)
    WhenLeft,         // a text written when the user leaves the edit or presses Enter, if it changed
    ByPage,           // the page's OnUserChange does everything
};

// Reply time-outs of page writes, and how long an edited value must stay put before it is written.
constexpr uint32_t kClickWriteTimeoutMs = 1000;
constexpr uint32_t kEditWriteTimeoutMs = 300;
constexpr int kEditSettleMs = 500;

// Refresh or apply every section of a page.
constexpr int kAllSections = -1;

struct ControlDef {
    int id = 0;
    ControlKind kind = ControlKind::Label;
    std::string_view captionKey = {}; // empty: no caption (or, when bound, the field's own)
    TextRole role = TextRole::Normal;
    schema::FieldRef field{};
    int value = 0;        // radio button: the value it gives its field
    int minimum = 0;      // number edits and sliders: maximum < minimum takes the field's range
    int maximum = -1;
    int buddyId = 0;      // number edit or decimal spin: the number of its up-down part (same widget)
    double step = 1;      // decimal spin: one step, in shown units
    bool vertical = false; // slider
    WriteTiming timing = WriteTiming::AtOnce;
    uint32_t writeTimeoutMs = kClickWriteTimeoutMs;
    int section = 0;      // what Refresh(section) and the page's apply buttons address
    // Language key of the control's name for screen readers, where neither a caption of its own nor a
    // label beside it names it (SettingsPanel::NameControls).
    std::string_view nameKey = {};

    bool IsBound() const { return field.field != nullptr; }

    // Adjustments, so a table row reads as one expression: Number(...).Timing(...).Section(2).
    ControlDef Timing(WriteTiming timing_, uint32_t timeoutMs) const {
        ControlDef copy = *this;
        copy.timing = timing_;
        copy.writeTimeoutMs = timeoutMs;
        return copy;
    }
    ControlDef Timeout(uint32_t timeoutMs) const {
        ControlDef copy = *this;
        copy.writeTimeoutMs = timeoutMs;
        return copy;
    }
    ControlDef Section(int section_) const {
        ControlDef copy = *this;
        copy.section = section_;
        return copy;
    }
    ControlDef Range(int minimum_, int maximum_) const {
        ControlDef copy = *this;
        copy.minimum = minimum_;
        copy.maximum = maximum_;
        return copy;
    }
    ControlDef Role(TextRole role_) const {
        ControlDef copy = *this;
        copy.role = role_;
        return copy;
    }
    ControlDef Name(std::string_view key) const {
        ControlDef copy = *this;
        copy.nameKey = key;
        return copy;
    }
    ControlDef Key(std::string_view key) const {
        ControlDef copy = *this;
        copy.captionKey = key;
        return copy;
    }
};

// ---- Table rows.
ControlDef PageHeader(int id, std::string_view key);
ControlDef Caption(int id, std::string_view key, TextRole role = TextRole::Instruction);
ControlDef Button(int id, std::string_view key);
// A lamp; its key, when given, is its tool tip.
ControlDef LampControl(int id, std::string_view tipKey = {});
ControlDef CheckListControl(int id);

// Bound controls. A check box takes the caption of its field (or of its element); a radio button the name
// of its value.
ControlDef Check(int id, schema::FieldRef field);
ControlDef Radio(int id, schema::FieldRef field, int value);
// Clicks and choices are written at once with 1000 ms; edited numbers, texts and times after they
// settled, with 300 ms (use Timing for the other patterns).
ControlDef Combo(int id, schema::FieldRef field);
ControlDef Number(int id, int upDownId, schema::FieldRef field);
ControlDef Decimal(int id, int upDownId, schema::FieldRef field, double step);
ControlDef Slider(int id, schema::FieldRef field, bool vertical = false);
ControlDef TextField(int id, schema::FieldRef field);
ControlDef IpAddress(int id, schema::FieldRef field);
ControlDef MacAddress(int id, schema::FieldRef field);
ControlDef TimeField(int id, schema::FieldRef field);

} // namespace zep
