#include "utility/controls/ClampingSpinBox.h"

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
}

QValidator::State ClampingSpinBox::validate(QString& text, int& position) const {
    const std::optional<qlonglong> value = WholeNumber(text);
    if (!value) return QSpinBox::validate(text, position);
    return *value >= minimum() && *value <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void ClampingSpinBox::fixup(QString& text) const {
    if (const std::optional<qlonglong> value = WholeNumber(text))
        text = QString::number(std::clamp<qlonglong>(*value, minimum(), maximum()));
    else
        QSpinBox::fixup(text);
}

} // namespace zep
