#include "utility/controls/ClampingSpinBox.h"

#include <QSignalBlocker>

#include <algorithm>
#include <optional>

namespace zep {
namespace {

// The whole number a text holds (digits with an optional sign), or nothing.
std::optional<qlonglong> WholeNumber(const QString& text) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

ClampingSpinBox::ClampingSpinBox(QWidget* parent) : QSpinBox(parent) {
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    SetChoiceRange(minimum(), maximum());
    // A value the user typed leaves the outside one behind.
    connect(this, &QSpinBox::valueChanged, this, [this](int value) {
        if (outside_ && value != *outside_) LeaveOutside();
    });
}

void ClampingSpinBox::SetChoiceRange(int lowest, int highest) {
    choiceMinimum_ = lowest;
    choiceMaximum_ = std::max(lowest, highest);
    if (outside_) setRange(std::min(*outside_, choiceMinimum_), std::max(*outside_, choiceMaximum_));
    else setRange(choiceMinimum_, choiceMaximum_);
}

bool ClampingSpinBox::ShowValue(int value) {
    const QSignalBlocker quiet(this);
    if (value >= choiceMinimum_ && value <= choiceMaximum_) outside_.reset();
    else outside_ = value;
    SetChoiceRange(choiceMinimum_, choiceMaximum_);
    setValue(value);
    return !outside_;
}

void ClampingSpinBox::stepBy(int steps) {
    // From a value outside the range, the first step goes to the nearest bound.
    if (outside_) {
        LeaveOutside();
        return;
    }
    QSpinBox::stepBy(steps);
}

void ClampingSpinBox::LeaveOutside() {
    outside_.reset();
    setRange(choiceMinimum_, choiceMaximum_);
}

QValidator::State ClampingSpinBox::validate(QString& text, int& position) const {
    const std::optional<qlonglong> value = WholeNumber(text);
    if (!value) return QSpinBox::validate(text, position);
    // The outside value as shown: leaving the field unchanged changes nothing.
    if (outside_ && *value == *outside_) return QValidator::Acceptable;
    return *value >= choiceMinimum_ && *value <= choiceMaximum_ ? QValidator::Acceptable : QValidator::Intermediate;
}

void ClampingSpinBox::fixup(QString& text) const {
    if (const std::optional<qlonglong> value = WholeNumber(text))
        text = QString::number(std::clamp<qlonglong>(*value, choiceMinimum_, choiceMaximum_));
    else
        QSpinBox::fixup(text);
}

} // namespace zep
