#include "utility/pages/SettingsPanel.h"

#include "protocol/schema/FieldWrite.h"
#include "utility/AccessibleNames.h"
#include "utility/Language.h"
#include "utility/controls/ClampingSpinBox.h"
#include "utility/controls/OutsideMark.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <string>

namespace zep {
namespace {

// The item of a drop-down that shows a value the console holds but the list does not offer.
constexpr int kOutsideItemRole = Qt::UserRole + 1;
// The console's value a marked control shows, so a language change can say it again.
constexpr const char* kOutsideValue = "zepOutsideValue";

bool IsOutsideItem(const QComboBox* combo, int index) {
    return index >= 0 && combo->itemData(index, kOutsideItemRole).toBool();
}

void RemoveOutsideItems(QComboBox* combo) {
    for (int index = combo->count() - 1; index >= 0; --index)
        if (IsOutsideItem(combo, index)) combo->removeItem(index);
}

// What a label of the framework is, for the names of the controls beside it: a caption may name a
// control; a page header or a text the page fills in (a live value, a reply) never does.
constexpr const char* kLabelUse = "zepLabelUse";
constexpr int kCaptionLabel = 1;
constexpr int kOtherLabel = 2;

bool MayNameAControl(const QLabel* label) {
    if (label->text().trimmed().isEmpty()) return false;
    const int use = label->property(kLabelUse).toInt();
    if (use != 0) return use == kCaptionLabel;
    // A label a page made itself: a text, not a number it shows.
    bool number = false;
    label->text().trimmed().toDouble(&number);
    return !number;
}

// Controls a user operates: they carry a name on the accessibility bus. Every kind says whether.
bool IsOperated(ControlKind kind) {
    switch (kind) {
    case ControlKind::PageHeader:
    case ControlKind::Label:
    case ControlKind::Lamp:
        return false;
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::NumberEdit:
    case ControlKind::DecimalSpin:
    case ControlKind::ComboBox:
    case ControlKind::Slider:
    case ControlKind::TextEdit:
    case ControlKind::IpEdit:
    case ControlKind::MacEdit:
    case ControlKind::TimeEdit:
    case ControlKind::CheckList:
    case ControlKind::PushButton:
        return true;
    }
    return false;
}

QString TextOfKey(std::string_view key) { return key.empty() ? QString() : LangText(std::string(key).c_str()); }

QLineEdit* TypedEditOf(QWidget* widget) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit;
    return widget != nullptr ? widget->findChild<QLineEdit*>() : nullptr;
}

} // namespace

QColor RoleColour(TextRole role) {
    switch (role) {
    case TextRole::PageHeader:
        return QColor(0, 49, 150);
    case TextRole::SectionTitle:
        return QColor(37, 87, 255);
    case TextRole::Instruction:
        return QColor(72, 115, 255);
    case TextRole::Note:
        return QColor(150, 49, 0);
    case TextRole::Warning:
        return QColor(255, 0, 170);
    case TextRole::Normal:
        break;
    }
    return {};
}

QFrame* GroupFrame(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

QFrame* SeparatorLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

SettingsPanel::SettingsPanel(ConsoleFunctions& function, std::vector<ControlDef> controls, QWidget* parent)
    : QWidget(parent), function_(function), controls_(std::move(controls)) {
    std::map<std::pair<const schema::Field*, uint16_t>, QButtonGroup*> radioGroups;
    for (const ControlDef& def : controls_) {
        QWidget* widget = OpsOf(def.kind).create(*this, def);
        if (def.kind == ControlKind::RadioButton) {
            QButtonGroup*& group = radioGroups[{def.field.field, def.field.element}];
            if (group == nullptr) group = new QButtonGroup(this);
            group->addButton(static_cast<QRadioButton*>(widget), def.value);
        }
        widget->setObjectName(QString::number(def.id));
        if (def.kind == ControlKind::Label || def.kind == ControlKind::PageHeader) {
            const bool caption = def.kind == ControlKind::Label && !def.captionKey.empty();
            widget->setProperty(kLabelUse, caption ? kCaptionLabel : kOtherLabel);
        }
        widgets_[def.id] = widget;
        ConnectUserChange(def, widget);
    }
}

// The controls outlive this part of the panel: QWidget's destructor deletes them later, and an edit
// that has the focus says "editing finished" as it goes. Nothing of theirs may reach the panel then.
SettingsPanel::~SettingsPanel() {
    for (QWidget* child : findChildren<QWidget*>()) child->blockSignals(true);
}

void SettingsPanel::ConnectUserChange(const ControlDef& def, QWidget* widget) {
    const int id = def.id;
    if (def.timing == WriteTiming::AfterSettle || def.timing == WriteTiming::AtOnceAndSettled) {
        auto* settle = new QTimer(this);
        settle->setSingleShot(true);
        settle->setInterval(kEditSettleMs);
        connect(settle, &QTimer::timeout, this, [this, id] {
            if (const ControlDef* row = Def(id)) OnSettled(*row);
        });
        settleTimers_[id] = settle;
    }
    // Rows live as long as the panel; they are looked up by number so the vector may be copied.
    if (const auto listen = OpsOf(def.kind).listen) {
        listen(*this, def, widget, [this, id] {
            const ControlDef* row = Def(id);
            if (row == nullptr) return;
            userChanged_.insert(id);
            LeaveOutside(*row);
            OnUserEdit(*row);
        });
    }
    if (def.timing == WriteTiming::WhenLeft) {
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            connect(edit, &QLineEdit::editingFinished, this, [this, id] {
                if (const ControlDef* row = Def(id)) OnLeft(*row);
            });
        }
    }
}

QWidget* SettingsPanel::control(int id) const {
    if (const auto found = widgets_.find(id); found != widgets_.end()) return found->second;
    for (const SettingsPanel* panel : panels_)
        if (QWidget* widget = panel->control(id)) return widget;
    return nullptr;
}

const ControlDef* SettingsPanel::Def(int id) const {
    for (const ControlDef& def : controls_)
        if (def.id == id) return &def;
    return nullptr;
}

void SettingsPanel::LoadCaptions() {
    for (const ControlDef& def : controls_)
        if (const auto caption = OpsOf(def.kind).caption) caption(*this, def, control(def.id));
    // The marks say again, in the new language, what the console holds.
    for (const auto& [id, widget] : widgets_) {
        const QString consoleValue = widget->property(kOutsideValue).toString();
        if (!consoleValue.isEmpty()) MarkOutside(widget, consoleValue);
    }
    for (SettingsPanel* panel : panels_) panel->LoadCaptions();
}

void SettingsPanel::NameControls() {
    // This panel and every panel inside it, added or not, each once.
    std::vector<SettingsPanel*> named{this};
    for (SettingsPanel* panel : findChildren<SettingsPanel*>()) named.push_back(panel);
    for (SettingsPanel* panel : panels_)
        if (std::find(named.begin(), named.end(), panel) == named.end()) named.push_back(panel);
    for (SettingsPanel* panel : named) {
        for (const ControlDef& def : panel->controls_) {
            const auto found = panel->widgets_.find(def.id);
            if (found != panel->widgets_.end() && IsOperated(def.kind)) panel->NameControl(def, found->second);
        }
        if (panel != this && !isAncestorOf(panel)) RenameAccessibleWidgets(panel);
    }
    // Widgets the pages built by hand.
    RenameAccessibleWidgets(this);
}

void SettingsPanel::NameControl(const ControlDef& def, QWidget* widget) {
    const auto* button = qobject_cast<QAbstractButton*>(widget);
    const bool captioned = button != nullptr && !button->text().trimmed().isEmpty();
    const LabelPlace before = LabelBefore(widget, MayNameAControl);
    const QString fieldCaption = def.IsBound() ? TextOfKey(def.field->CaptionOf(def.field.element)) : QString();
    QString name = captioned ? QString() : AccessibleNameOf(def);
    bool fromLabel = false;
    if (captioned || !name.isEmpty()) {
        // A button says its own caption; an accessible name would hide a later change of it.
    } else if (before.label != nullptr && before.sameRow) {
        name = NameFromLabel(before.label->text());
        fromLabel = true;
        // The label moves the focus to its control with its mnemonic, and names it for AT-SPI; a
        // heading over several columns stays with the first (the others get a label of their own).
        const QWidget* buddy = before.label->buddy();
        if (before.label->parentWidget() == widget->parentWidget() && !before.label->text().contains(QLatin1Char('&')) &&
            (buddy == nullptr || buddy == widget || !buddy->isVisibleTo(buddy->parentWidget())))
            before.label->setBuddy(widget);
    } else if (!def.nameKey.empty()) {
        name = TextOfKey(def.nameKey);
    } else if (!fieldCaption.isEmpty()) {
        name = fieldCaption;
    } else if (before.label != nullptr) {
        name = NameFromLabel(before.label->text());
        fromLabel = true;
    }
    // A number whose only name would be its unit ("sec") after a check box that leads into it:
    // the check box's caption names it, the unit describes it.
    const QLabel* unit = LabelAfter(widget, MayNameAControl);
    if (!captioned && (name.isEmpty() || (unit != nullptr && name == NameFromLabel(unit->text())))) {
        if (const QAbstractButton* lead = CaptionedButtonBefore(widget)) {
            name = NameFromLabel(lead->text());
            fromLabel = false;
        }
    }
    widget->setAccessibleName(name);
    LabelDropDownForScreenReaders(widget);

    // The unit after it ("seconds"), else the row's or group's caption ("Phantom power" for "On").
    QString description;
    if (unit != nullptr) description = NameFromLabel(unit->text());
    else if (before.label != nullptr && !fromLabel) description = NameFromLabel(before.label->text());
    widget->setAccessibleDescription(description);

    // A decimal edit's arrows step the value named here.
    if (def.kind == ControlKind::DecimalSpin) {
        const QString spoken = captioned ? button->text() : name;
        if (const auto spin = widgets_.find(def.buddyId); spin != widgets_.end()) {
            for (QToolButton* arrow : spin->second->findChildren<QToolButton*>()) {
                const bool up = arrow->arrowType() == Qt::UpArrow;
                arrow->setAccessibleName(LangText(up ? "IDS_ACC_STEP_UP" : "IDS_ACC_STEP_DOWN"));
                arrow->setAccessibleDescription(spoken);
            }
        }
    }
}

std::vector<std::pair<int, QString>> SettingsPanel::ComboItems(const ControlDef& def) const {
    std::vector<std::pair<int, QString>> items;
    if (!def.IsBound()) return items;
    for (const auto& [value, name] : schema::ValueNames(def.field, LangTextUtf8))
        items.emplace_back(static_cast<int>(value), QString::fromStdString(name));
    return items;
}

void SettingsPanel::FillCombo(int id) {
    auto* combo = controlAs<QComboBox>(id);
    const ControlDef* def = Def(id);
    if (combo == nullptr || def == nullptr) return;
    // What the list shows stays, a value it does not offer included.
    const std::optional<int> shown =
        combo->currentIndex() >= 0 ? std::optional(combo->currentData().toInt()) : std::nullopt;
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (const auto& [value, text] : ComboItems(*def)) combo->addItem(text, value);
    SetComboValue(id, shown);
}

std::optional<int> SettingsPanel::ComboValue(int id) const {
    const auto* combo = controlAs<QComboBox>(id);
    if (combo == nullptr || combo->currentIndex() < 0 || IsOutsideItem(combo, combo->currentIndex()))
        return std::nullopt;
    return combo->currentData().toInt();
}

void SettingsPanel::SetComboValue(int id, std::optional<int> value) {
    auto* combo = controlAs<QComboBox>(id);
    if (combo == nullptr) return;
    const QSignalBlocker quiet(combo);
    RemoveOutsideItems(combo);
    int index = value ? combo->findData(*value) : -1;
    const bool outside = value && index < 0;
    if (outside) {
        combo->addItem(LangFormat("IDS_VALUE_NOT_VALID", QString::number(*value)), *value);
        index = combo->count() - 1;
        combo->setItemData(index, true, kOutsideItemRole);
    }
    combo->setCurrentIndex(index);
    MarkOutside(combo, outside ? QString::number(*value) : QString());
}

void SettingsPanel::MarkOutside(int id, const QString& consoleValue) { MarkOutside(control(id), consoleValue); }

void SettingsPanel::MarkOutside(QWidget* widget, const QString& consoleValue) {
    if (widget == nullptr) return;
    if (consoleValue.isEmpty()) {
        ClearOutsideMark(widget);
        widget->setProperty(kOutsideValue, QVariant());
        return;
    }
    widget->setProperty(kOutsideValue, consoleValue);
    SetOutsideMark(widget, LangFormat("IDS_MSG_VALUE_NOT_VALID", consoleValue));
}

void SettingsPanel::LeaveOutside(const ControlDef& def) {
    QWidget* widget = control(def.id);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        if (IsOutsideItem(combo, combo->currentIndex())) return; // still the console's value
        const QSignalBlocker quiet(combo);
        RemoveOutsideItems(combo);
    }
    if (auto* radio = qobject_cast<QRadioButton*>(widget); radio != nullptr && radio->group() != nullptr) {
        for (QAbstractButton* button : radio->group()->buttons()) MarkOutside(button, {});
    }
    MarkOutside(widget, {});
}

bool SettingsPanel::BeingTyped(int id) const {
    const QLineEdit* edit = TypedEditOf(control(id));
    return edit != nullptr && edit->hasFocus() && (edit->isModified() || UserChanged(id));
}

// A disabled page (locked while firmware goes to the console) never writes, not even an edit
// whose settle timer runs out after the lock.
bool SettingsPanel::MayWrite() const { return ready_ && isEnabled() && function_.IsDeviceReady(); }

schema::Lack SettingsPanel::Lacks(int id) const {
    const ControlDef* def = Def(id);
    return def && def->IsBound() ? Lacks(def->field) : schema::Lack::Nothing;
}

int64_t SettingsPanel::FieldValue(schema::FieldRef field) const {
    const uint8_t* image = Image();
    return image && field ? schema::GetNumber(image, field) : 0;
}

bool SettingsPanel::StoreField(schema::FieldRef field, int64_t value) {
    uint8_t* image = Image();
    return image && field && schema::SetNumber(image, field, value);
}

void SettingsPanel::WriteField(schema::FieldRef field, uint32_t timeoutMs) {
    schema::SendBlockWrite(function_, schema::WriteOf(field), timeoutMs);
}

void SettingsPanel::WriteFields(schema::FieldRef first, schema::FieldRef last, uint32_t timeoutMs) {
    schema::SendBlockWrite(function_, schema::SpanningWrite(first, last), timeoutMs);
}

bool SettingsPanel::StoreFromControl(int id) {
    const ControlDef* def = Def(id);
    if (def == nullptr || !def->IsBound() || Image() == nullptr) return false;
    // A section written whole carries the console's own bytes where the user changed nothing.
    if (def->timing == WriteTiming::OnApply && !UserChanged(id)) return true;
    const auto store = OpsOf(def->kind).store;
    return store != nullptr && store(*this, *def, control(id));
}

void SettingsPanel::OnUserEdit(const ControlDef& def) {
    if (!MayWrite()) return;
    if (QTimer* settle = settleTimers_.count(def.id) ? settleTimers_.at(def.id) : nullptr) settle->start();
    switch (def.timing) {
    case WriteTiming::AtOnce:
        StoreAndWrite(def, true);
        break;
    case WriteTiming::AtOnceAndSettled:
        StoreAndWrite(def, false);
        break;
    case WriteTiming::AfterSettle:
    case WriteTiming::WhenLeft:
        break;
    case WriteTiming::OnApply:
    case WriteTiming::ByPage:
        OnUserChange(def.id);
        break;
    }
}

void SettingsPanel::OnSettled(const ControlDef& def) {
    if (MayWrite()) StoreAndWrite(def, false);
}

void SettingsPanel::OnLeft(const ControlDef& def) {
    if (MayWrite() && UserChanged(def.id)) StoreAndWrite(def, false);
}

void SettingsPanel::StoreAndWrite(const ControlDef& def, bool always) {
    uint8_t* image = Image();
    if (image == nullptr || !def.IsBound()) return;
    const size_t offset = schema::ImageOffset(def.field);
    const size_t size = def.field->Size();
    const std::vector<uint8_t> before(image + offset, image + offset + size);
    if (!StoreFromControl(def.id)) return;
    userChanged_.erase(def.id); // the image holds what the control shows
    if (!always && std::equal(before.begin(), before.end(), image + offset)) return;
    WriteField(def.field, def.writeTimeoutMs);
    OnUserChange(def.id);
    emit fieldWritten(def.id);
}

void SettingsPanel::ShowField(int id) {
    if (const ControlDef* def = Def(id)) FillControl(*def);
}

void SettingsPanel::FillControl(const ControlDef& def) {
    const auto fill = OpsOf(def.kind).fill;
    if (fill == nullptr || !def.IsBound() || Image() == nullptr || BeingTyped(def.id)) return;
    userChanged_.erase(def.id);
    QWidget* widget = control(def.id);
    const QSignalBlocker quiet(widget);
    fill(*this, def, widget);
}

void SettingsPanel::ClearControl(const ControlDef& def) {
    if (const auto clear = OpsOf(def.kind).clear) {
        QWidget* widget = control(def.id);
        const QSignalBlocker quiet(widget);
        clear(widget);
    }
}

bool SettingsPanel::InSection(const ControlDef& def, int section) const {
    return section == kAllSections || def.section == section;
}

void SettingsPanel::Refresh(int section) {
    ready_ = false;
    for (const ControlDef& def : controls_) {
        if (InSection(def, section) && settleTimers_.count(def.id)) settleTimers_.at(def.id)->stop();
    }
    if (!function_.IsDeviceReady()) {
        for (const ControlDef& def : controls_)
            if (InSection(def, section)) ClearControl(def);
        OnNoConsole();
        return;
    }
    for (const ControlDef& def : controls_) {
        if (!InSection(def, section)) continue;
        if (!BeingTyped(def.id)) userChanged_.erase(def.id); // the page shows them afresh
        FillControl(def);
    }
    OnRefresh(section);
    ready_ = true;
}

void SettingsPanel::SetChecked(int id, bool checked) {
    if (auto* button = controlAs<QAbstractButton>(id)) {
        const QSignalBlocker quiet(button);
        button->setChecked(checked);
    }
}

bool SettingsPanel::IsChecked(int id) const {
    const auto* button = controlAs<QAbstractButton>(id);
    return button != nullptr && button->isChecked();
}

void SettingsPanel::SetNumber(int id, int value) {
    QWidget* widget = control(id);
    const QSignalBlocker quiet(widget);
    bool inside = true;
    if (auto* clamping = qobject_cast<ClampingSpinBox*>(widget)) {
        inside = clamping->ShowValue(value);
    } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        spin->setValue(value);
    } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
        // A track bar cannot show a value beyond its ends: it stands at the nearer one, marked.
        inside = value >= slider->minimum() && value <= slider->maximum();
        slider->setValue(value);
    } else {
        return;
    }
    MarkOutside(widget, inside ? QString() : QString::number(value));
}

void SettingsPanel::SetText(int id, const QString& text) {
    QWidget* widget = control(id);
    const QSignalBlocker quiet(widget);
    if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(text);
}

void SettingsPanel::SetLamp(int id, LampState state, const QString& tip) {
    if (auto* lamp = controlAs<Lamp>(id)) {
        lamp->SetState(state);
        if (!tip.isNull()) lamp->setToolTip(tip);
    }
}

void SettingsPanel::SetControlsEnabled(bool enabled) {
    for (QWidget* child : findChildren<QWidget*>()) child->setEnabled(enabled);
}

void SettingsPanel::Show(int id, bool visible) {
    if (QWidget* widget = control(id)) widget->setVisible(visible);
}

void SettingsPanel::ShowRange(int first, int last, bool visible) {
    for (int id = first; id <= last; ++id) Show(id, visible);
}

void SettingsPanel::Enable(int id, bool enabled) {
    if (QWidget* widget = control(id)) widget->setEnabled(enabled);
}

void SettingsPanel::EnableRange(int first, int last, bool enabled) {
    for (int id = first; id <= last; ++id) Enable(id, enabled);
}

} // namespace zep
