// What the settings-page framework does with each kind of control: one row per ControlKind, so a
// new kind is added in one place and cannot be half done.

#include "utility/pages/SettingsPanel.h"

#include "common/TextConversion.h"
#include "utility/Language.h"
#include "utility/controls/CheckList.h"
#include "utility/controls/ClampingSpinBox.h"
#include "utility/controls/DecimalSpinBox.h"
#include "utility/controls/TimePicker.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QValidator>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace zep {
namespace {

// An empty key gives a null QString without a language lookup. Otherwise the key is copied into a
// std::string because a string_view need not end in a NUL, and LangText takes a C string.
QString CaptionText(std::string_view key) {
    return key.empty() ? QString() : LangText(std::string(key).c_str());
}

// Decimal places of a step: 0.1 → 1, 0.25 → 2, 5 → 0.
int PlacesOf(double step) {
    // Tries multipliers 10^0, 10^1, … and stops at the first one that makes the step whole. The
    // 1e-9 tolerance absorbs binary rounding: 0.1 × 10 is not exactly 1 in a double. Six places is
    // the cap, so a step with a longer fraction gets 6.
    int places = 0;
    while (places < 6 &&
           std::fabs(step * std::pow(10.0, places) - std::round(step * std::pow(10.0, places))) > 1e-9)
        ++places;
    return places;
}

// Converts to double before multiplying, so integer scales do not truncate: with a scale of 1/10,
// raw 25 shows as 2.5.
double Shown(schema::FieldRef field, int64_t raw) {
    return static_cast<double>(raw) * field->scale.num / field->scale.den;
}

// A decimal spin's range and step in the field's raw units.
std::pair<int64_t, int64_t> RawRangeOf(const ControlDef& def) {
    // Same rule as RangeOf, but kept in 64 bits. The row's own minimum and maximum count as raw
    // units. The defaults 0 and -1 have maximum < minimum, so they fall back to the field's range.
    if (def.maximum >= def.minimum) return {def.minimum, def.maximum};
    return {def.field->Minimum(), def.field->Maximum()};
}
int64_t RawStepOf(const ControlDef& def) {
    // The inverse of Shown, rounded to the nearest raw unit and never below 1, so SettleDecimal
    // and the fill's % never divide by zero. With a scale of 1/10, a step of 0.1 is raw 1; a step
    // of 0.25 gives 2.5, which llround makes 3.
    const double raw = def.step * def.field->scale.den / def.field->scale.num;
    return std::max<int64_t>(1, std::llround(raw));
}

// The raw value a decimal spin's text stands for, or nothing when it is no number.
std::optional<int64_t> RawOfText(const DecimalSpinBox& spin, const ControlDef& def, QString text) {
    // Trims the text and turns the model's decimal point back into '.', undoing DecimalText,
    // before ParseNumber reads it. Unparsable text yields nullopt.
    text = text.trimmed();
    text.replace(QLatin1Char(spin.Model().DecimalPoint()), QLatin1Char('.'));
    return schema::ParseNumber(def.field, text.toStdString());
}

// A decimal spin's text with the decimal point of its model.
QString DecimalText(const DecimalSpinBox& spin, schema::FieldRef field, int64_t raw) {
    // FormatNumber writes '.', which is swapped for the spin's decimal point so the text matches
    // what the user types.
    QString text = QString::fromStdString(schema::FormatNumber(field, raw));
    text.replace(QLatin1Char('.'), QLatin1Char(spin.Model().DecimalPoint()));
    return text;
}

// What the user typed or stepped to, as the console can hold it: truncated to a whole step (toward
// zero, so 2.55 s in tenths is 2.5 s and 15 s in tens of seconds 10 s), the nearest bound when it
// lies beyond the range, shown again in the spin's format. False when the text is no number.
bool SettleDecimal(DecimalSpinBox& spin, const ControlDef& def) {
    // Without a buddy edit there is no text to read, so the result is false just as for a
    // non-number.
    const QLineEdit* edit = spin.Buddy();
    std::optional<int64_t> raw = edit ? RawOfText(spin, def, edit->text()) : std::nullopt;
    if (!raw) return false;
    const int64_t step = RawStepOf(def);
    const auto [minimum, maximum] = RawRangeOf(def);
    // C++ integer division truncates toward zero. With a raw step of 100, raw 2550 becomes 2500
    // and -2550 becomes -2500. The clamp comes after truncation, so a bound wins: in a range of 0
    // to 5000, raw 7000 becomes 5000.
    const int64_t value = std::clamp(*raw / step * step, minimum, maximum);
    // SetPos runs with the spin's signals blocked, so setting the position is not taken for
    // another user step.
    const QSignalBlocker quiet(&spin);
    spin.SetPos(Shown(def.field, value));
    return true;
}

// What an IPv4 edit takes while the user types: up to four dot-separated numbers of at most 255.
class Ipv4Validator : public QValidator {
public:
    using QValidator::QValidator;
    // Invalid rejects the keystroke, Intermediate lets typing go on, and Acceptable lets the edit
    // finish. For example, "192.168" and "1.2.3." are Intermediate, while "256" and "1.2.3.4.5"
    // are Invalid.
    State validate(QString& input, int&) const override {
        // The empty case matches the store, which writes an empty edit as 0.0.0.0.
        if (input.isEmpty()) return Acceptable; // stands for 0.0.0.0
        const QStringList parts = input.split(QLatin1Char('.'));
        if (parts.size() > 4) return Invalid;
        for (const QString& part : parts) {
            if (part.size() > 3) return Invalid;
            for (const QChar c : part)
                if (!c.isDigit()) return Invalid;
            // An empty part, as between two dots, is skipped here. It only keeps the address
            // Intermediate.
            if (!part.isEmpty() && part.toInt() > 255) return Invalid;
        }
        // Complete means exactly four parts, none of them empty.
        const bool complete = parts.size() == 4 && !parts.contains(QString());
        return complete ? Acceptable : Intermediate;
    }
};

// The range a number edit or slider offers: the row's own, or its field's.
std::pair<int, int> RangeOf(const ControlDef& def) {
    // Narrowed to int because QSpinBox and QSlider take int ranges. The row's own range wins
    // whenever maximum >= minimum.
    if (def.maximum >= def.minimum) return {def.minimum, def.maximum};
    return {static_cast<int>(def.field->Minimum()), static_cast<int>(def.field->Maximum())};
}

// Unchecks a button; radio groups are exclusive, so their exclusivity is off meanwhile.
void Uncheck(QAbstractButton* button) {
    // An exclusive QButtonGroup will not let its checked button be unchecked by setChecked(false).
    // Exclusivity is therefore switched off around the call and restored afterwards.
    QButtonGroup* group = button->group();
    if (group) group->setExclusive(false);
    button->setChecked(false);
    if (group) group->setExclusive(true);
}

// The panel is the Qt parent and owns the label. Both headers and plain labels wrap their text.
QLabel* NewLabel(SettingsPanel* parent, const ControlDef& def) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    if (def.kind == ControlKind::PageHeader) {
        QFont bold = label->font();
        bold.setBold(true);
        // Only a page header is bold, at 1.15 times the inherited point size.
        bold.setPointSizeF(bold.pointSizeF() * 1.15);
        label->setFont(bold);
    }
    // Normal keeps the inherited palette. Any other role recolours only the window text, through
    // RoleColour.
    if (def.role != TextRole::Normal) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, RoleColour(def.role));
        label->setPalette(palette);
    }
    return label;
}

// With no key, the label keeps whatever text it already has.
void CaptionLabel(SettingsPanel&, const ControlDef& def, QWidget* widget) {
    if (!def.captionKey.empty()) static_cast<QLabel*>(widget)->setText(CaptionText(def.captionKey));
}
// Shared by check boxes, radio buttons and push buttons through their common QAbstractButton base.
// An empty key leaves the text untouched.
void CaptionButton(SettingsPanel&, const ControlDef& def, QWidget* widget) {
    if (!def.captionKey.empty()) static_cast<QAbstractButton*>(widget)->setText(CaptionText(def.captionKey));
}
// Qt emits clicked for user clicks, not for setChecked, so filling a radio group never looks like
// a choice. Passing the widget as context ends the connection when the widget goes.
void ListenToClicks(SettingsPanel&, const ControlDef&, QWidget* widget, const std::function<void()>& edited) {
    QObject::connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked, widget, edited);
}
// A check box is also ticked without a click: a screen reader's "toggle" action, the keyboard.
void ListenToToggles(SettingsPanel&, const ControlDef&, QWidget* widget, const std::function<void()>& edited) {
    // Unlike clicked, toggled also fires when code calls setChecked. This relies on fills running
    // with signals blocked.
    QObject::connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::toggled, widget, edited);
}
void ListenToTyping(SettingsPanel&, const ControlDef&, QWidget* widget, const std::function<void()>& edited) {
    // textEdited fires only for the user's typing, never for setText, so a fill does not trigger a
    // write.
    QObject::connect(static_cast<QLineEdit*>(widget), &QLineEdit::textEdited, widget, edited);
}

} // namespace

// The table is constexpr and indexed by ControlKind. A member a row leaves out, such as listen for
// a header, keeps its default.
const SettingsPanel::KindOps& SettingsPanel::OpsOf(ControlKind kind) {
    // Code sets values with signals blocked (the framework's fill and the Set… helpers): every
    // signal a row listens to is the user's.
    static constexpr KindOps kOps[] = {
        {.kind = ControlKind::PageHeader,
         .create = [](SettingsPanel& panel, const ControlDef& def) -> QWidget* {
             // Headers and labels share NewLabel, which bolds only the PageHeader kind.
             return NewLabel(&panel, def);
         },
         .caption = CaptionLabel},
        {.kind = ControlKind::Label,
         .create = [](SettingsPanel& panel, const ControlDef& def) -> QWidget* {
             // An ordinary label gets the same wrapping and role colour, at the inherited size.
             return NewLabel(&panel, def);
         },
         .caption = CaptionLabel},
        {.kind = ControlKind::CheckBox,
         .create = [](SettingsPanel& panel, const ControlDef&) -> QWidget* { return new QCheckBox(&panel); },
         .listen = ListenToToggles,
         .caption = CaptionButton,
         .fill =
             [](SettingsPanel& panel, const ControlDef& def, QWidget* widget) {
                 // Any non-zero field value ticks the box.
                 static_cast<QAbstractButton*>(widget)->setChecked(panel.FieldValue(def.field) != 0);
             },
         .store =
             [](SettingsPanel& panel, const ControlDef& def, QWidget* widget) {
                 // Stores exactly 1 or 0 and passes StoreField's result on.
                 return panel.StoreField(def.field,
                                         static_cast<QAbstractButton*>(widget)->isChecked() ? 1 : 0);
             }},
        {.kind = ControlKind::RadioButton,
         .create = [](SettingsPanel& panel, const ControlDef&) -> QWidget* {
             return new QRadioButton(&panel);
         },
         .listen = ListenToClicks,
         .caption = CaptionButton,
         .fill =
             [](SettingsPanel& panel, const ControlDef& def, QWidget* widget) {
                 // Runs for each button of the group, each comparing the same field value.
                 auto* button = static_cast<QAbstractButton*>(widget);
                 // The matching button is checked, and the exclusive group clears the rest. A
                 // button that is checked but no longer matches is cleared explicitly, so no stale
                 // choice remains.
                 const int64_t value = panel.FieldValue(def.field);
                 // A value no button stands for leaves the whole group unchecked, and marked.
                 if (value == def.value)
                     button->setChecked(true);
                 else if (button->group() && button->group()->checkedButton() == button)
                     Uncheck(button);
                 // The value counts as listed only when the group holds a button whose id equals
                 // it. A button without a group is always marked.
                 const bool listed =
                     button->group() != nullptr && button->group()->button(static_cast<int>(value)) != nullptr;
                 // An empty text clears the mark. Otherwise the mark shows the formatted value
                 // that no button offers.
                 panel.MarkOutside(def.id, listed ? QString()
                                                  : QString::fromStdString(schema::FormatNumber(def.field, value)));
             },
         .store = [](SettingsPanel& panel, const ControlDef& def,
                     QWidget*) { return panel.StoreField(def.field, def.value); }},
        {.kind = ControlKind::NumberEdit,
         .create = [](SettingsPanel& panel, const ControlDef& def) -> QWidget* {
             // ClampingSpinBox brings out-of-range typing to the nearest bound, as ControlKind
             // describes.
             auto* spin = new ClampingSpinBox(&panel);
             const auto [minimum, maximum] = RangeOf(def);
             spin->SetChoiceRange(minimum, maximum);
             spin->setAlignment(Qt::AlignRight);
             // With keyboard tracking off, valueChanged waits for Enter or focus loss instead of
             // firing on every digit.
             spin->setKeyboardTracking(false);
             // Registering the spin under its up-down id makes both ids find the one widget.
             if (def.buddyId != 0) panel.widgets_[def.buddyId] = spin;
             return spin;
         },
         .listen =
             [](SettingsPanel&, const ControlDef&, QWidget* widget, const std::function<void()>& edited) {
                 // valueChanged also fires for setValue, so this depends on SetNumber filling with
                 // signals blocked.
                 QObject::connect(static_cast<QSpinBox*>(widget), &QSpinBox::valueChanged, widget, edited);
             },
         .fill = [](SettingsPanel& panel, const ControlDef& def,
                    QWidget*) { panel.SetNumber(def.id, static_cast<int>(panel.FieldValue(def.field))); },
         .store =
             [](SettingsPanel& panel, const ControlDef& def, QWidget* widget) {
                 // While the spin shows an outside value, nothing is stored and the result is
                 // false. The short circuit skips StoreField entirely.
                 const auto* spin = static_cast<ClampingSpinBox*>(widget);
                 return !spin->ShowsOutside() && panel.StoreField(def.field, spin->value());
             }},
        {.kind = ControlKind::DecimalSpin,
         .create = [](SettingsPanel& panel, const ControlDef& def) -> QWidget* {
             // The line edit is the widget the row returns. The DecimalSpinBox lives beside it as
             // its buddy, under buddyId.
             auto* edit = new QLineEdit(&panel);
             edit->setAlignment(Qt::AlignRight);
             auto* spin = new DecimalSpinBox(&panel);
             const auto [minimum, maximum] = RawRangeOf(def);
             // The spin works in shown units: the raw range goes through Shown and the step is
             // already in shown units.
             spin->SetRangeAndDelta(Shown(def.field, minimum), Shown(def.field, maximum), def.step);
             spin->SetDecimalPlaces(PlacesOf(def.step));
             // Trailing zeros stay, so a step of 0.25 shows 2.50 rather than 2.5.
             spin->SetTrimTrailingZeros(false);
             spin->SetBuddy(edit);
             spin->UpdateRange();
             spin->setObjectName(QString::number(def.buddyId));
             // The spin also gets buddyId as its object name, and it is stored in widgets_ where
             // listen and fill look it up.
             panel.widgets_[def.buddyId] = spin;
             return edit;
         },
         .listen =
             [](SettingsPanel& panel, const ControlDef& def, QWidget* widget,
                const std::function<void()>& edited) {
                 auto* edit = static_cast<QLineEdit*>(widget);
                 // at() throws std::out_of_range if the spin is missing. The create step stored it
                 // under buddyId.
                 auto* spin = static_cast<DecimalSpinBox*>(panel.widgets_.at(def.buddyId));
                 // Both handlers look the row up by id on each signal. A null row from Def makes
                 // the signal do nothing.
                 const int id = def.id;
                 // A step, and a typed value once the edit is finished (Enter or leaving it): never
                 // the half-typed text in between.
                 QObject::connect(spin, &DecimalSpinBox::stepped, widget, [&panel, spin, id, edited] {
                     const ControlDef* row = panel.Def(id);
                     if (row != nullptr && SettleDecimal(*spin, *row)) edited();
                 });
                 QObject::connect(edit, &QLineEdit::editingFinished, widget, [&panel, edit, spin, id, edited] {
                     const ControlDef* row = panel.Def(id);
                     // Qt emits editingFinished for Enter and again for losing focus, and setText
                     // clears the modified flag. Only text the user changed goes on.
                     if (row == nullptr || !edit->isModified()) return;
                     // Clearing the flag keeps the second editingFinished from writing the same
                     // value twice.
                     edit->setModified(false);
                     if (SettleDecimal(*spin, *row)) edited();
                     else panel.ShowField(id); // no number: the console's value again
                 });
             },
         .fill =
             [](SettingsPanel& panel, const ControlDef& def, QWidget* widget) {
                 // The spin is found by buddyId and kept quiet while the value is set.
                 auto* spin = panel.controlAs<DecimalSpinBox>(def.buddyId);
                 const QSignalBlocker quietSpin(spin);
                 const int64_t raw = panel.FieldValue(def.field);
                 const auto [minimum, maximum] = RawRangeOf(def);
                 // With a raw step of 100, raw 2550 leaves remainder 50, so the edit shows the
                 // exact value. SyncPosition moves the spin without rewriting that text.
                 const bool wholeStep = raw % RawStepOf(def) == 0;
                 // A value between two steps is shown exactly, not rounded to the shown places.
                 if (wholeStep) {
                     spin->SetPos(Shown(def.field, raw));
                 } else {
                     static_cast<QLineEdit*>(widget)->setText(DecimalText(*spin, def.field, raw));
                     spin->SyncPosition(Shown(def.field, raw));
                 }
                 // Off-step or out-of-range values are both marked with their exact text. Only a
                 // whole step inside the range clears the mark.
                 const bool inside = wholeStep && raw >= minimum && raw <= maximum;
                 panel.MarkOutside(def.id, inside ? QString() : DecimalText(*spin, def.field, raw));
             },
         .store =
             [](SettingsPanel& panel, const ControlDef& def, QWidget* widget) {
                 // From the shown text, not from a sum of doubles: 0.8 s in tenths is 8, never 7.
                 const auto* spin = panel.controlAs<DecimalSpinBox>(def.buddyId);
                 // Parses the edit as it stands. A non-number stores nothing and returns false.
                 const std::optional<int64_t> raw = RawOfText(*spin, def, static_cast<QLineEdit*>(widget)->text());
                 return raw && panel.StoreField(def.field, *raw);
             }},
        {.kind = ControlKind::ComboBox,
         .create = [](SettingsPanel& panel, const ControlDef&) -> QWidget* {
             auto* combo = new QComboBox(&panel);
             // AdjustToContents widens the box to fit its longest item.
             combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
             return combo;
         },
         .listen =
             [](SettingsPanel&, const ControlDef&, QWidget* widget, const std::function<void()>& edited) {
                 // activated fires only on a user's choice, not when SetComboValue selects an
                 // item.
                 QObject::connect(static_cast<QComboBox*>(widget), &QComboBox::activated, widget, edited);
             },
         .caption = [](SettingsPanel& panel, const ControlDef& def, QWidget*) { panel.FillCombo(def.id); },
         .fill = [](SettingsPanel& panel, const ControlDef& def,
                    QWidget*) { panel.SetComboValue(def.id, static_cast<int>(panel.FieldValue(def.field))); },
         .store =
             [](SettingsPanel& panel, const ControlDef& def, QWidget*) {
                 // No selected value stores nothing and returns false.
                 const std::optional<int> value = panel.ComboValue(def.id);
                 return value && panel.StoreField(def.field, *value);
             }},
        {.kind = ControlKind::Slider,
         .create = [](SettingsPanel& panel, const ControlDef& def) -> QWidget* {
             // Orientation comes from the row's vertical flag; the default is horizontal.
             auto* slider = new QSlider(def.vertical ? Qt::Vertical : Qt::Horizontal, &panel);
             const auto [minimum, maximum] = RangeOf(def);
             // Uses the same range rule as a number edit.
             slider->setRange(minimum, maximum);
             return slider;
         },
         .listen =
             [](SettingsPanel&, const ControlDef&, QWidget* widget, const std::function<void()>& edited) {
                 // valueChanged fires at each position while dragging, and also on setValue. The
                 // row's timing decides which changes are written.
                 QObject::connect(static_cast<QSlider*>(widget), &QSlider::valueChanged, widget, edited);
             },
         .fill = [](SettingsPanel& panel, const ControlDef& def,
                    QWidget*) { panel.SetNumber(def.id, static_cast<int>(panel.FieldValue(def.field))); },
         .store =
             [](SettingsPanel& panel, const ControlDef& def, QWidget* widget) {
                 // The slider position is stored as it stands; StoreField's result is returned.
                 return panel.StoreField(def.field, static_cast<QSlider*>(widget)->value());
             }},
        {.kind = ControlKind::TextEdit,
         .create = [](SettingsPanel& panel, const ControlDef&) -> QWidget* { return new QLineEdit(&panel); },
         .listen =
             [](SettingsPanel& panel, const ControlDef& def, QWidget* widget,
                const std::function<void()>& edited) {
                 // The row is looked up by id on each edit. An unbound row is never cut, but
                 // edited still runs.
                 auto* edit = static_cast<QLineEdit*>(widget);
                 const int id = def.id;
                 QObject::connect(
                     edit, &QLineEdit::textEdited, edit, [&panel, edit, id, edited](const QString& text) {
                         // A text is bounded in bytes: cut what does not fit at a character boundary, so a
                         // Korean name never runs past its field.
                         const QByteArray utf8 = text.toUtf8();
                         const ControlDef* row = panel.Def(id);
                         if (row != nullptr && row->IsBound()) {
                             const std::string_view fitted =
                                 schema::FitText(row->field, {utf8.constData(), size_t(utf8.size())});
                             // Only when FitText returned fewer bytes is the text replaced. The
                             // cursor is clamped to the shorter text so it stays inside.
                             if (fitted.size() < size_t(utf8.size())) {
                                 const QSignalBlocker quiet(edit);
                                 const int cursor = edit->cursorPosition();
                                 edit->setText(
                                     QString::fromUtf8(fitted.data(), static_cast<qsizetype>(fitted.size())));
                                 edit->setCursorPosition(
                                     std::min<int>(cursor, static_cast<int>(edit->text().size())));
                             }
                         }
                         // Runs after any cut, so the write sees the fitted text.
                         edited();
                     });
             },
         .fill =
             [](SettingsPanel& panel, const ControlDef& def, QWidget* widget) {
                 // Stored texts may come from older tools in the legacy code page; FromAnsi reads both.
                 const std::u16string text = FromAnsi(schema::GetText(panel.Image(), def.field));
                 // setText does not emit textEdited, so filling never triggers a write.
                 static_cast<QLineEdit*>(widget)->setText(QString::fromStdU16String(text));
             },
         .store =
             [](SettingsPanel& panel, const ControlDef& def, QWidget* widget) {
                 // The edit's UTF-8 bytes go to SetText. This row returns true in every case.
                 const QByteArray utf8 = static_cast<QLineEdit*>(widget)->text().toUtf8();
                 schema::SetText(panel.Image(), def.field,
                                 {utf8.constData(), static_cast<size_t>(utf8.size())});
                 return true;
             }},
        {.kind = ControlKind::IpEdit,
         .create = [](SettingsPanel& panel, const ControlDef&) -> QWidget* {
             auto* edit = new QLineEdit(&panel);
             // The validator's parent is the edit, which owns it.
             edit->setValidator(new Ipv4Validator(edit));
             // The placeholder shows when the edit is empty, which is the state the store treats
             // as 0.0.0.0.
             edit->setPlaceholderText(QStringLiteral("0.0.0.0"));
             return edit;
         },
         .listen = ListenToTyping,
         .fill =
             [](SettingsPanel& panel, const ControlDef& def, QWidget* widget) {
                 // An address of only zero bytes, or an empty span, shows as an empty edit with
                 // the placeholder. Any other address is formatted.
                 const std::span<const uint8_t> bytes = schema::GetBytes(panel.Image(), def.field);
                 const bool none =
                     std::all_of(bytes.begin(), bytes.end(), [](uint8_t byte) { return byte == 0; });
                 static_cast<QLineEdit*>(widget)->setText(
                     none ? QString() : QString::fromStdString(schema::Format(panel.Image(), def.field)));
             },
         .store =
             [](SettingsPanel& panel, const ControlDef& def, QWidget* widget) {
                 // Surrounding spaces are trimmed before parsing. Parse's error text is dropped;
                 // only its result is returned.
                 const QString text = static_cast<QLineEdit*>(widget)->text().trimmed();
                 std::string error;
                 // An empty address edit stands for 0.0.0.0.
                 return schema::Parse(panel.Image(), def.field,
                                      text.isEmpty() ? "0.0.0.0" : text.toStdString(), error);
             }},
        {.kind = ControlKind::MacEdit,
         .create = [](SettingsPanel& panel, const ControlDef&) -> QWidget* {
             auto* edit = new QLineEdit(&panel);
             // In Qt's mask syntax, '>' uppercases what follows, each H requires a hex digit, and
             // '_' fills blank positions.
             edit->setInputMask(QStringLiteral(">HH:HH:HH:HH:HH:HH;_"));
             return edit;
         },
         .listen = ListenToTyping,
         .fill =
             [](SettingsPanel& panel, const ControlDef& def, QWidget* widget) {
                 // The stored address is shown as Format renders it.
                 static_cast<QLineEdit*>(widget)->setText(
                     QString::fromStdString(schema::Format(panel.Image(), def.field)));
             },
         .store =
             [](SettingsPanel& panel, const ControlDef& def, QWidget* widget) {
                 // Parse's error text is dropped; only its result is returned.
                 std::string error;
                 return schema::Parse(panel.Image(), def.field,
                                      static_cast<QLineEdit*>(widget)->text().toStdString(), error);
             }},
        {.kind = ControlKind::TimeEdit,
         .create = [](SettingsPanel& panel, const ControlDef&) -> QWidget* { return new TimePicker(&panel); },
         .listen =
             [](SettingsPanel&, const ControlDef&, QWidget* widget, const std::function<void()>& edited) {
                 // Only timeChosen counts as a change, not each keystroke in the picker.
                 QObject::connect(static_cast<TimePicker*>(widget), &TimePicker::timeChosen, widget, edited);
             },
         .caption =
             [](SettingsPanel&, const ControlDef&, QWidget* widget) {
                 // The invalid-input tip is set here so it follows the language of captions.
                 static_cast<TimePicker*>(widget)->SetInvalidTip(LangText("IDS_MSG_TIME_INVALID"));
             },
         .fill =
             [](SettingsPanel& panel, const ControlDef& def, QWidget* widget) {
                 // A field without a valid time shows the picker empty, through nullopt.
                 const std::optional<schema::TimeOfDay> time = schema::GetTime(panel.Image(), def.field);
                 static_cast<TimePicker*>(widget)->SetShownTime(
                     time ? std::optional(QTime(time->hour, time->minute)) : std::nullopt);
             },
         .store =
             [](SettingsPanel& panel, const ControlDef& def, QWidget* widget) {
                 const auto* picker = static_cast<TimePicker*>(widget);
                 // An invalid time stores nothing and returns false.
                 if (picker->IsInvalid()) return false;
                 // Stored as minutes since midnight: 07:30 is 7 × 60 + 30 = 450.
                 return panel.StoreField(def.field, picker->time().hour() * 60 + picker->time().minute());
             }},
        {.kind = ControlKind::Lamp,
         .create = [](SettingsPanel& panel, const ControlDef&) -> QWidget* { return new Lamp(&panel); },
         .caption =
             [](SettingsPanel&, const ControlDef& def, QWidget* widget) {
                 // A lamp has no caption; its key becomes the tool tip.
                 if (!def.captionKey.empty()) widget->setToolTip(CaptionText(def.captionKey));
             },
         .clear = [](QWidget* widget) { static_cast<Lamp*>(widget)->SetState(LampState::Off); }},
        {.kind = ControlKind::CheckList,
         .create = [](SettingsPanel& panel, const ControlDef&) -> QWidget* { return new CheckList(&panel); },
         .listen =
             [](SettingsPanel& panel, const ControlDef& def, QWidget* widget, const std::function<void()>&) {
                 // The framework's edited callback is ignored. A row click goes to OnUserChange
                 // only while MayWrite allows writing.
                 const int id = def.id;
                 QObject::connect(static_cast<CheckList*>(widget), &CheckList::rowClicked, widget,
                                  [&panel, id] {
                                      // This ties in with the ByPage timing, where the page's
                                      // OnUserChange does everything.
                                      if (panel.MayWrite()) panel.OnUserChange(id);
                                  });
             }},
        {.kind = ControlKind::PushButton,
         .create = [](SettingsPanel& panel, const ControlDef&) -> QWidget* {
             return new QPushButton(&panel);
         },
         .listen =
             [](SettingsPanel& panel, const ControlDef& def, QWidget* widget, const std::function<void()>&) {
                 // A click goes straight to OnClicked with the button's id. There is no MayWrite
                 // check and no write of its own.
                 const int id = def.id;
                 QObject::connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked, widget,
                                  [&panel, id] { panel.OnClicked(id); });
             },
         .caption = CaptionButton},
    };
    // A missing or extra row fails to compile.
    static_assert(std::size(kOps) == kControlKindCount, "one row per kind of control");
    // Each row's position must equal its kind, which is what makes indexing by kind valid.
    static_assert(
        std::all_of(std::begin(kOps), std::end(kOps),
                    [](const KindOps& ops) { return ops.kind == static_cast<ControlKind>(&ops - kOps); }),
        "the rows in the order of ControlKind");
    // Indexed directly by the enum value, which the two static_asserts above keep valid.
    return kOps[static_cast<size_t>(kind)];
}

} // namespace zep
