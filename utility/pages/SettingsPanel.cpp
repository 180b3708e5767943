#include "utility/pages/SettingsPanel.h"

#include "common/TextConversion.h"
#include "protocol/schema/FieldWrite.h"
#include "utility/Language.h"
#include "utility/controls/CheckList.h"
#include "utility/controls/ClampingSpinBox.h"
#include "utility/controls/DecimalSpinBox.h"
#include "utility/controls/TimePicker.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace zep {
namespace {

std::string Translate(std::string_view key) { return LangText(std::string(key).c_str()).toStdString(); }

QString CaptionText(std::string_view key) { return key.empty() ? QString() : LangText(std::string(key).c_str()); }

// Decimal places of a step: 0.1 → 1, 0.25 → 2, 5 → 0.
int PlacesOf(double step) {
    int places = 0;
    while (places < 6 && std::fabs(step * std::pow(10.0, places) - std::round(step * std::pow(10.0, places))) > 1e-9)
        ++places;
    return places;
}

double Shown(schema::FieldRef field, int64_t raw) {
    return static_cast<double>(raw) * field->scale.num / field->scale.den;
}

// What an IPv4 edit takes while the user types: up to four dot-separated numbers of at most 255.
class Ipv4Validator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        if (input.isEmpty()) return Acceptable; // stands for 0.0.0.0
        const QStringList parts = input.split(QLatin1Char('.'));
        if (parts.size() > 4) return Invalid;
        for (const QString& part : parts) {
            if (part.size() > 3) return Invalid;
            for (const QChar c : part)
                if (!c.isDigit()) return Invalid;
            if (!part.isEmpty() && part.toInt() > 255) return Invalid;
        }
        const bool complete = parts.size() == 4 && !parts.contains(QString());
        return complete ? Acceptable : Intermediate;
    }
};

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
        QWidget* widget = CreateWidget(def);
        if (def.kind == ControlKind::RadioButton) {
            QButtonGroup*& group = radioGroups[{def.field.field, def.field.element}];
            if (group == nullptr) group = new QButtonGroup(this);
            group->addButton(static_cast<QRadioButton*>(widget), def.value);
        }
        widget->setObjectName(QString::number(def.id));
        widgets_[def.id] = widget;
        ConnectUserChange(def, widget);
    }
}

QWidget* SettingsPanel::CreateWidget(const ControlDef& def) {
    switch (def.kind) {
    case ControlKind::PageHeader:
    case ControlKind::Label: {
        auto* label = new QLabel(this);
        label->setWordWrap(true);
        if (def.kind == ControlKind::PageHeader) {
            QFont bold = label->font();
            bold.setBold(true);
            bold.setPointSizeF(bold.pointSizeF() * 1.15);
            label->setFont(bold);
        }
        if (def.role != TextRole::Normal) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, RoleColour(def.role));
            label->setPalette(palette);
        }
        return label;
    }
    case ControlKind::CheckBox:
        return new QCheckBox(this);
    case ControlKind::RadioButton:
        return new QRadioButton(this);
    case ControlKind::NumberEdit: {
        QSpinBox* spin = def.clampTyped ? new ClampingSpinBox(this) : new QSpinBox(this);
        const bool ownRange = def.maximum >= def.minimum;
        spin->setRange(ownRange ? def.minimum : static_cast<int>(def.field->Minimum()),
                       ownRange ? def.maximum : static_cast<int>(def.field->Maximum()));
        spin->setAlignment(Qt::AlignRight);
        spin->setKeyboardTracking(false);
        if (def.buddyId != 0) widgets_[def.buddyId] = spin;
        return spin;
    }
    case ControlKind::DecimalSpin: {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignRight);
        auto* spin = new DecimalSpinBox(this);
        const bool ownRange = def.maximum >= def.minimum;
        spin->SetRangeAndDelta(Shown(def.field, ownRange ? def.minimum : def.field->Minimum()),
                               Shown(def.field, ownRange ? def.maximum : def.field->Maximum()), def.step);
        spin->SetDecimalPlaces(PlacesOf(def.step));
        spin->SetTrimTrailingZeros(false);
        spin->SetBuddy(edit);
        spin->UpdateRange();
        spin->setObjectName(QString::number(def.buddyId));
        widgets_[def.buddyId] = spin;
        return edit;
    }
    case ControlKind::ComboBox: {
        auto* combo = new QComboBox(this);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return combo;
    }
    case ControlKind::Slider: {
        auto* slider = new QSlider(def.vertical ? Qt::Vertical : Qt::Horizontal, this);
        const bool ownRange = def.maximum >= def.minimum;
        slider->setRange(ownRange ? def.minimum : static_cast<int>(def.field->Minimum()),
                         ownRange ? def.maximum : static_cast<int>(def.field->Maximum()));
        return slider;
    }
    case ControlKind::TextEdit:
        return new QLineEdit(this);
    case ControlKind::IpEdit: {
        auto* edit = new QLineEdit(this);
        edit->setValidator(new Ipv4Validator(edit));
        edit->setPlaceholderText(QStringLiteral("0.0.0.0"));
        return edit;
    }
    case ControlKind::MacEdit: {
        auto* edit = new QLineEdit(this);
        edit->setInputMask(QStringLiteral(">HH:HH:HH:HH:HH:HH;_"));
        return edit;
    }
    case ControlKind::TimeEdit:
        return new TimePicker(this);
    case ControlKind::Lamp:
        return new Lamp(this);
    case ControlKind::CheckList:
        return new CheckList(this);
    case ControlKind::PushButton:
        return new QPushButton(this);
    }
    return new QWidget(this);
}

void SettingsPanel::ConnectUserChange(const ControlDef& def, QWidget* widget) {
    const int id = def.id;
    // Rows live as long as the panel; they are looked up by number so the vector may be copied.
    auto edited = [this, id] {
        if (const ControlDef* row = Def(id)) OnUserEdit(*row);
    };
    if (def.timing == WriteTiming::AfterSettle || def.timing == WriteTiming::AtOnceAndSettled) {
        auto* settle = new QTimer(this);
        settle->setSingleShot(true);
        settle->setInterval(kEditSettleMs);
        connect(settle, &QTimer::timeout, this, [this, id] {
            if (const ControlDef* row = Def(id)) OnSettled(*row);
        });
        settleTimers_[id] = settle;
    }
    switch (def.kind) {
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
        connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked, this, edited);
        break;
    case ControlKind::PushButton:
        connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked, this, [this, id] { OnClicked(id); });
        break;
    case ControlKind::NumberEdit:
        // Code sets values with signals blocked: every valueChanged that arrives is the user's.
        connect(static_cast<QSpinBox*>(widget), &QSpinBox::valueChanged, this, edited);
        break;
    case ControlKind::DecimalSpin:
        connect(static_cast<DecimalSpinBox*>(widgets_.at(def.buddyId)), &DecimalSpinBox::valueChanged, this,
                edited);
        break;
    case ControlKind::ComboBox:
        connect(static_cast<QComboBox*>(widget), &QComboBox::activated, this, edited);
        break;
    case ControlKind::Slider:
        connect(static_cast<QSlider*>(widget), &QSlider::valueChanged, this, edited);
        break;
    case ControlKind::TextEdit: {
        auto* edit = static_cast<QLineEdit*>(widget);
        connect(edit, &QLineEdit::textEdited, this, [this, edit, id, edited](const QString& text) {
            // A text is bounded in bytes: cut what does not fit at a character boundary, so a Korean
            // name never runs past its field.
            const QByteArray utf8 = text.toUtf8();
            const ControlDef* row = Def(id);
            if (row != nullptr && row->IsBound()) {
                const std::string_view fitted = schema::FitText(row->field, {utf8.constData(), size_t(utf8.size())});
                if (fitted.size() < size_t(utf8.size())) {
                    const QSignalBlocker quiet(edit);
                    const int cursor = edit->cursorPosition();
                    edit->setText(QString::fromUtf8(fitted.data(), static_cast<qsizetype>(fitted.size())));
                    edit->setCursorPosition(std::min<int>(cursor, static_cast<int>(edit->text().size())));
                }
            }
            edited();
        });
        break;
    }
    case ControlKind::IpEdit:
    case ControlKind::MacEdit:
        connect(static_cast<QLineEdit*>(widget), &QLineEdit::textEdited, this, edited);
        break;
    case ControlKind::TimeEdit:
        connect(static_cast<TimePicker*>(widget), &TimePicker::timeChosen, this, edited);
        break;
    case ControlKind::CheckList:
        connect(static_cast<CheckList*>(widget), &CheckList::rowClicked, this, [this, id] {
            if (MayWrite()) OnUserChange(id);
        });
        break;
    case ControlKind::PageHeader:
    case ControlKind::Label:
    case ControlKind::Lamp:
        break;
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
    for (const ControlDef& def : controls_) {
        QWidget* widget = control(def.id);
        switch (def.kind) {
        case ControlKind::PageHeader:
        case ControlKind::Label:
            if (!def.captionKey.empty()) static_cast<QLabel*>(widget)->setText(CaptionText(def.captionKey));
            break;
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
        case ControlKind::PushButton:
            if (!def.captionKey.empty()) static_cast<QAbstractButton*>(widget)->setText(CaptionText(def.captionKey));
            break;
        case ControlKind::ComboBox:
            FillCombo(def.id);
            break;
        case ControlKind::Lamp:
            if (!def.captionKey.empty()) widget->setToolTip(CaptionText(def.captionKey));
            break;
        case ControlKind::TimeEdit:
            static_cast<TimePicker*>(widget)->SetInvalidTip(LangText("IDS_MSG_TIME_INVALID"));
            break;
        default:
            break;
        }
    }
    for (SettingsPanel* panel : panels_) panel->LoadCaptions();
}

std::vector<std::pair<int, QString>> SettingsPanel::ComboItems(const ControlDef& def) const {
    std::vector<std::pair<int, QString>> items;
    if (!def.IsBound()) return items;
    for (const auto& [value, name] : schema::ValueNames(def.field, Translate))
        items.emplace_back(static_cast<int>(value), QString::fromStdString(name));
    return items;
}

void SettingsPanel::FillCombo(int id) {
    auto* combo = controlAs<QComboBox>(id);
    const ControlDef* def = Def(id);
    if (combo == nullptr || def == nullptr) return;
    const std::optional<int> selected = ComboValue(id);
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (const auto& [value, text] : ComboItems(*def)) combo->addItem(text, value);
    SetComboValue(id, selected);
}

std::optional<int> SettingsPanel::ComboValue(int id) const {
    const auto* combo = controlAs<QComboBox>(id);
    if (combo == nullptr || combo->currentIndex() < 0) return std::nullopt;
    return combo->currentData().toInt();
}

void SettingsPanel::SetComboValue(int id, std::optional<int> value) {
    auto* combo = controlAs<QComboBox>(id);
    if (combo == nullptr) return;
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(value ? combo->findData(*value) : -1);
}

bool SettingsPanel::MayWrite() const { return ready_ && function_.IsDeviceReady(); }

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
    uint8_t* image = Image();
    if (def == nullptr || !def->IsBound() || image == nullptr) return false;
    QWidget* widget = control(id);
    std::string error;
    switch (def->kind) {
    case ControlKind::CheckBox:
        return StoreField(def->field, static_cast<QAbstractButton*>(widget)->isChecked() ? 1 : 0);
    case ControlKind::RadioButton:
        return StoreField(def->field, def->value);
    case ControlKind::NumberEdit:
        return StoreField(def->field, static_cast<QSpinBox*>(widget)->value());
    case ControlKind::Slider:
        return StoreField(def->field, static_cast<QSlider*>(widget)->value());
    case ControlKind::DecimalSpin: {
        // From the shown text, not from a sum of doubles: 0.8 s in tenths is 8, never 7.
        const auto* spin = controlAs<DecimalSpinBox>(def->buddyId);
        QString text = static_cast<QLineEdit*>(widget)->text().trimmed();
        text.replace(QLatin1Char(spin->Model().DecimalPoint()), QLatin1Char('.'));
        const std::optional<int64_t> raw = schema::ParseNumber(def->field, text.toStdString());
        return raw && StoreField(def->field, *raw);
    }
    case ControlKind::ComboBox: {
        const std::optional<int> value = ComboValue(id);
        return value && StoreField(def->field, *value);
    }
    case ControlKind::TextEdit: {
        const QByteArray utf8 = static_cast<QLineEdit*>(widget)->text().toUtf8();
        schema::SetText(image, def->field, {utf8.constData(), static_cast<size_t>(utf8.size())});
        return true;
    }
    case ControlKind::IpEdit: {
        const QString text = static_cast<QLineEdit*>(widget)->text().trimmed();
        // An empty address edit stands for 0.0.0.0.
        return schema::Parse(image, def->field, text.isEmpty() ? "0.0.0.0" : text.toStdString(), error);
    }
    case ControlKind::MacEdit:
        return schema::Parse(image, def->field, static_cast<QLineEdit*>(widget)->text().toStdString(), error);
    case ControlKind::TimeEdit: {
        const auto* picker = static_cast<TimePicker*>(widget);
        if (picker->IsInvalid()) return false;
        return StoreField(def->field, picker->time().hour() * 60 + picker->time().minute());
    }
    default:
        return false;
    }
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

void SettingsPanel::StoreAndWrite(const ControlDef& def, bool always) {
    uint8_t* image = Image();
    if (image == nullptr || !def.IsBound()) return;
    const size_t offset = schema::ImageOffset(def.field);
    const size_t size = def.field->Size();
    const std::vector<uint8_t> before(image + offset, image + offset + size);
    if (!StoreFromControl(def.id)) return;
    if (!always && std::equal(before.begin(), before.end(), image + offset)) return;
    WriteField(def.field, def.writeTimeoutMs);
    OnUserChange(def.id);
    emit fieldWritten(def.id);
}

void SettingsPanel::ShowField(int id) {
    if (const ControlDef* def = Def(id)) FillControl(*def);
}

void SettingsPanel::FillControl(const ControlDef& def) {
    const uint8_t* image = Image();
    if (!def.IsBound() || image == nullptr) return;
    QWidget* widget = control(def.id);
    const QSignalBlocker quiet(widget);
    switch (def.kind) {
    case ControlKind::CheckBox:
        static_cast<QAbstractButton*>(widget)->setChecked(FieldValue(def.field) != 0);
        break;
    case ControlKind::RadioButton: {
        auto* button = static_cast<QAbstractButton*>(widget);
        QButtonGroup* group = button->group();
        if (FieldValue(def.field) == def.value) {
            button->setChecked(true);
        } else if (group && group->checkedButton() == button) {
            // A value no button stands for leaves the whole group unchecked.
            group->setExclusive(false);
            button->setChecked(false);
            group->setExclusive(true);
        }
        break;
    }
    case ControlKind::NumberEdit: {
        auto* spin = static_cast<QSpinBox*>(widget);
        spin->setValue(static_cast<int>(std::clamp<int64_t>(FieldValue(def.field), spin->minimum(), spin->maximum())));
        break;
    }
    case ControlKind::DecimalSpin: {
        auto* spin = controlAs<DecimalSpinBox>(def.buddyId);
        const QSignalBlocker quietSpin(spin);
        spin->SetPos(Shown(def.field, FieldValue(def.field)));
        break;
    }
    case ControlKind::ComboBox:
        SetComboValue(def.id, static_cast<int>(FieldValue(def.field)));
        break;
    case ControlKind::Slider: {
        auto* slider = static_cast<QSlider*>(widget);
        slider->setValue(
            static_cast<int>(std::clamp<int64_t>(FieldValue(def.field), slider->minimum(), slider->maximum())));
        break;
    }
    case ControlKind::TextEdit: {
        // Stored texts may come from older tools in the legacy code page; FromAnsi reads both.
        const std::u16string text = FromAnsi(schema::GetText(image, def.field));
        static_cast<QLineEdit*>(widget)->setText(QString::fromStdU16String(text));
        break;
    }
    case ControlKind::IpEdit: {
        const std::span<const uint8_t> bytes = schema::GetBytes(image, def.field);
        const bool none = std::all_of(bytes.begin(), bytes.end(), [](uint8_t byte) { return byte == 0; });
        static_cast<QLineEdit*>(widget)->setText(none ? QString()
                                                      : QString::fromStdString(schema::Format(image, def.field)));
        break;
    }
    case ControlKind::MacEdit:
        static_cast<QLineEdit*>(widget)->setText(QString::fromStdString(schema::Format(image, def.field)));
        break;
    case ControlKind::TimeEdit: {
        const std::optional<schema::TimeOfDay> time = schema::GetTime(image, def.field);
        static_cast<TimePicker*>(widget)->SetShownTime(time ? std::optional(QTime(time->hour, time->minute))
                                                             : std::nullopt);
        break;
    }
    default:
        break;
    }
}

void SettingsPanel::ClearControl(const ControlDef& def) {
    QWidget* widget = control(def.id);
    const QSignalBlocker quiet(widget);
    switch (def.kind) {
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: {
        auto* button = static_cast<QAbstractButton*>(widget);
        // Radio groups are exclusive: unchecking one by one needs the group's exclusivity off.
        QButtonGroup* group = button->group();
        if (group) group->setExclusive(false);
        button->setChecked(false);
        if (group) group->setExclusive(true);
        break;
    }
    case ControlKind::Lamp:
        static_cast<Lamp*>(widget)->SetState(LampState::Off);
        break;
    default:
        break;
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
    for (const ControlDef& def : controls_)
        if (InSection(def, section)) FillControl(def);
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
    if (auto* spin = qobject_cast<QSpinBox*>(widget)) spin->setValue(value);
    else if (auto* slider = qobject_cast<QSlider*>(widget)) slider->setValue(value);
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
