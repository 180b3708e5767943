/*
 * Builds a page's widgets from a list of control specs and ties most of them to bit fields of the
 * console's settings image. CreateControls makes one widget per spec and files it by id.
 * LoadCaptions sets the texts, and Refresh copies the image into the controls. A user action
 * reaches OnUserChange directly, or through a settle timer into OnNumberSettled for numbers. Both
 * paths store the bits into the image, send the block holding them to the console, run
 * OnFieldWritten and emit fieldWritten.
 */
#include "utility/pages/SettingsPage.h"

#include "utility/Language.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>

namespace zep {

// Normal yields a default-constructed, invalid QColor; CreateControls only calls this for the
// other roles.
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

size_t ImageField::ImageOffset() const {
    const AddressRange* range = RangeOf(address);
    // Adds the signed shift of the range holding the address, so a negative shift moves the offset
    // down; an address in no range gives offset 0.
    return range ? static_cast<size_t>(static_cast<int64_t>(address) + range->shift) : 0;
}

size_t ImageField::BlockBase() const {
    // The block a page writes through is the last block base at or below the field's address
    // within the field's own range.
    const AddressRange* range = RangeOf(address);
    size_t base = 0;
    uint32_t baseAddress = 0;
    // Example: with bases at 0x100 and 0x180 in the field's range and a field at 0x1A0, both pass
    // and 0x180 wins as the higher. A base in another range or above 0x1A0 is skipped, and with no
    // match the result is 0.
    for (const zep::BlockBase& block : kBlockBases) {
        if (RangeOf(block.address) == range && block.address <= address && block.address >= baseAddress) {
            base = block.imageOffset;
            baseAddress = block.address;
        }
    }
    return base;
}

ControlSpec PageHeader(int id, const char* key) {
    return {.id = id, .kind = ControlKind::PageHeader, .captionKey = key, .role = TextRole::PageHeader};
}

ControlSpec Caption(int id, const char* key, TextRole role) {
    return {.id = id, .kind = ControlKind::Label, .captionKey = key, .role = role};
}

ControlSpec Check(int id, const char* key, ImageField field) {
    return {.id = id, .kind = ControlKind::CheckBox, .captionKey = key, .field = field};
}

ControlSpec Radio(int id, const char* key, ImageField field, int value) {
    return {.id = id, .kind = ControlKind::RadioButton, .captionKey = key, .field = field, .value = value};
}

ControlSpec Number(int id, int upDownId, ImageField field, int minimum, int maximum) {
    return {.id = id,
            .kind = ControlKind::NumberEdit,
            .field = field,
            .minimum = minimum,
            .maximum = maximum,
            .buddyId = upDownId,
            .writeTimeoutMs = kEditWriteTimeoutMs};
}

ControlSpec Button(int id, const char* key) {
    return {.id = id, .kind = ControlKind::PushButton, .captionKey = key};
}

// The lambdas CreateControls makes keep references into controls_, so the vector must not be
// resized or replaced after construction.
SettingsPage::SettingsPage(CKavroHFunc& function, std::vector<ControlSpec> controls, QWidget* parent)
    : QWidget(parent), function_(function), controls_(std::move(controls)) {
    CreateControls();
}

void SettingsPage::CreateControls() {
    std::map<std::pair<uint32_t, int>, QButtonGroup*> radioGroups; // by address and first bit
    for (const ControlSpec& spec : controls_) {
        QWidget* widget = nullptr;
        switch (spec.kind) {
        case ControlKind::PageHeader:
        case ControlKind::Label: {
            auto* label = new QLabel(this);
            label->setWordWrap(spec.kind == ControlKind::Label);
            if (spec.kind == ControlKind::PageHeader) {
                QFont bold = label->font();
                bold.setBold(true);
                // Headers are bold and 15% larger, e.g. 10 pt becomes 11.5 pt; only plain labels
                // wrap.
                bold.setPointSizeF(bold.pointSizeF() * 1.15);
                label->setFont(bold);
            }
            if (spec.role != TextRole::Normal) {
                QPalette palette = label->palette();
                palette.setColor(QPalette::WindowText, RoleColour(spec.role));
                label->setPalette(palette);
            }
            widget = label;
            break;
        }
        case ControlKind::CheckBox: {
            auto* box = new QCheckBox(this);
            // clicked fires only for user action, not for setChecked in Refresh, so loading the
            // image never writes back.
            connect(box, &QCheckBox::clicked, this, [this, &spec](bool checked) { OnUserChange(spec, checked); });
            widget = box;
            break;
        }
        case ControlKind::RadioButton: {
            auto* radio = new QRadioButton(this);
            // Radios on the same address and bit share one exclusive group, with spec.value as
            // each button's id in it.
            QButtonGroup*& group = radioGroups[{spec.field.address, spec.field.bit}];
            if (group == nullptr) group = new QButtonGroup(this);
            group->addButton(radio, spec.value);
            // The value comes from which button was clicked, not from reading check states.
            connect(radio, &QRadioButton::clicked, this, [this, &spec] { OnUserChange(spec, spec.value); });
            widget = radio;
            break;
        }
        case ControlKind::NumberEdit: {
            auto* spin = new QSpinBox(this);
            spin->setRange(spec.minimum, spec.maximum);
            spin->setValue(spec.minimum);
            spin->setAlignment(Qt::AlignRight);
            // Without keyboard tracking, valueChanged fires when typed text is committed or an
            // arrow is used, not on each keystroke.
            spin->setKeyboardTracking(false);
            auto* settle = new QTimer(this);
            settle->setSingleShot(true);
            settle->setInterval(kEditSettleMs);
            connect(settle, &QTimer::timeout, this, [this, &spec] { OnNumberSettled(spec); });
            connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, [this, settle] {
                // Every change restarts the wait; only a value that stays put is written.
                settle->stop();
                if (MayWrite()) settle->start();
            });
            settleTimers_[spec.id] = settle;
            // The up-down id maps to the same spin box, so Show or Enable on either id reaches it.
            if (spec.buddyId != 0) widgets_[spec.buddyId] = spin;
            widget = spin;
            break;
        }
        case ControlKind::PushButton:
            widget = new QPushButton(this);
            break;
        }
        // The id doubles as the object name, e.g. "12".
        widget->setObjectName(QString::number(spec.id));
        // A later spec with the same id replaces the earlier widget in the map.
        widgets_[spec.id] = widget;
    }
}

QWidget* SettingsPage::control(int id) const {
    const auto found = widgets_.find(id);
    return found == widgets_.end() ? nullptr : found->second;
}

// Linear search: the first spec with that id, or nullptr.
const ControlSpec* SettingsPage::Spec(int id) const {
    for (const ControlSpec& spec : controls_)
        if (spec.id == id) return &spec;
    return nullptr;
}

void SettingsPage::LoadCaptions() {
    for (const ControlSpec& spec : controls_) {
        // Specs without a caption key are skipped; labels are tried before buttons, and any other
        // widget gets no text.
        if (spec.captionKey == nullptr) continue;
        const QString text = LangText(spec.captionKey);
        if (auto* label = qobject_cast<QLabel*>(control(spec.id))) {
            label->setText(text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(control(spec.id))) {
            button->setText(text);
        }
    }
}

// Writes need both a finished Refresh and a ready device; if either is missing, the change is
// dropped.
bool SettingsPage::MayWrite() const { return ready_ && function_.IsDeviceReady(); }

int SettingsPage::FieldValue(const ImageField& field) const {
    const uint8_t* image = function_.GetSettingsImage();
    if (image == nullptr || !field.IsSet()) return 0;
    // With mask 0x0C and bit 2, a byte of 0x0B reads as (0x0B & 0x0C) >> 2 = 2; no image or an
    // unset field reads as 0.
    return (image[field.ImageOffset()] & field.Mask()) >> field.bit;
}

void SettingsPage::StoreField(const ImageField& field, int value) {
    uint8_t* image = function_.GetSettingsImage();
    if (image == nullptr || !field.IsSet()) return;
    uint8_t& byte = image[field.ImageOffset()];
    // Bits outside the mask are kept and excess value bits are cut off: byte 0xFF, mask 0x0C, bit
    // 2 and value 1 give 0xF3 | 0x04 = 0xF7.
    byte = static_cast<uint8_t>((byte & ~field.Mask()) | ((value << field.bit) & field.Mask()));
}

void SettingsPage::WriteField(const ImageField& field, uint32_t timeoutMs) {
    // Sends writeBytes bytes starting at the field's image offset, addressed through the block
    // base found for its address.
    function_.WriteImageRange(field.BlockBase(), field.ImageOffset(), field.writeBytes, timeoutMs);
}

void SettingsPage::OnUserChange(const ControlSpec& spec, int value) {
    // A refused change is not undone: the control keeps the user's state until the next Refresh.
    if (!MayWrite() || !spec.field.IsSet()) return;
    // The image is updated before the write so the new bits are what gets sent.
    StoreField(spec.field, value);
    WriteField(spec.field, spec.writeTimeoutMs);
    OnFieldWritten(spec.id);
    emit fieldWritten(spec.id);
}

void SettingsPage::OnNumberSettled(const ControlSpec& spec) {
    if (!MayWrite()) return;
    const int position = controlAs<QSpinBox>(spec.id)->value();
    const int stored = FieldValue(spec.field);
    // Only the final value after the wait is compared, so 5 to 6 and back to 5 sends nothing.
    if (position == stored) return;
    StoreField(spec.field, position);
    WriteField(spec.field, spec.writeTimeoutMs);
    OnFieldWritten(spec.id);
    emit fieldWritten(spec.id);
}

void SettingsPage::ClearControls() {
    for (const ControlSpec& spec : controls_) {
        QWidget* widget = control(spec.id);
        // Only check boxes and radios are cleared; spin boxes and labels keep what they show.
        if (spec.kind == ControlKind::CheckBox || spec.kind == ControlKind::RadioButton) {
            auto* button = static_cast<QAbstractButton*>(widget);
            // Radio groups are exclusive: unchecking one by one needs the group's exclusivity off.
            QButtonGroup* group = button->group();
            if (group) group->setExclusive(false);
            button->setChecked(false);
            if (group) group->setExclusive(true);
        }
    }
}

void SettingsPage::Refresh() {
    // Clearing ready_ blocks writes while controls are filled; stopping the timers drops edits
    // still waiting to settle, which would otherwise write over the freshly loaded image.
    ready_ = false;
    for (auto& [id, timer] : settleTimers_) timer->stop();
    if (!function_.IsDeviceReady()) {
        ClearControls();
        OnNoConsole();
        // ready_ stays false here, so nothing writes until a later Refresh finds the device ready.
        return;
    }
    for (const ControlSpec& spec : controls_) {
        if (!spec.field.IsSet()) continue;
        const int value = FieldValue(spec.field);
        QWidget* widget = control(spec.id);
        if (spec.kind == ControlKind::CheckBox) {
            // Any nonzero field value checks the box.
            static_cast<QAbstractButton*>(widget)->setChecked(value != 0);
        } else if (spec.kind == ControlKind::RadioButton) {
            auto* button = static_cast<QAbstractButton*>(widget);
            QButtonGroup* group = button->group();
            // A value matching no radio leaves every button of the group unchecked.
            if (value == spec.value) {
                button->setChecked(true);
            } else if (group && group->checkedButton() == button) {
                group->setExclusive(false);
                button->setChecked(false);
                group->setExclusive(true);
            }
        } else if (spec.kind == ControlKind::NumberEdit) {
            auto* spin = static_cast<QSpinBox*>(widget);
            // Blocking signals keeps the loaded value from starting the settle timer; 300 in a
            // 0..255 edit shows 255 while the image keeps 300.
            const QSignalBlocker quiet(spin);
            spin->setValue(std::clamp(value, spec.minimum, spec.maximum));
        }
    }
    OnRefresh();
    // ready_ turns true only after OnRefresh, so the hook runs with writes still blocked.
    ready_ = true;
}

void SettingsPage::SetControlsEnabled(bool enabled) {
    // Reaches every descendant, labels and frames included.
    for (QWidget* child : findChildren<QWidget*>()) child->setEnabled(enabled);
}

void SettingsPage::Show(int id, bool visible) {
    if (QWidget* widget = control(id)) widget->setVisible(visible);
}

void SettingsPage::ShowRange(int first, int last, bool visible) {
    // Inclusive range; ids with no widget are skipped, and first greater than last does nothing.
    for (int id = first; id <= last; ++id) Show(id, visible);
}

void SettingsPage::Enable(int id, bool enabled) {
    if (QWidget* widget = control(id)) widget->setEnabled(enabled);
}

} // namespace zep
