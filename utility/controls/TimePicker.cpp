#include "utility/controls/TimePicker.h"

#include "utility/controls/OutsideMark.h"

#include <QLineEdit>

namespace zep {

TimePicker::TimePicker(QWidget* parent) : QTimeEdit(parent) {
    setDisplayFormat(QStringLiteral("HH:mm"));
    setAlignment(Qt::AlignCenter);
    setKeyboardTracking(false);
    connect(this, &QTimeEdit::timeChanged, this, [this](const QTime& time) {
        if (setting_) return;
        SetInvalid(false);
        emit timeChosen(time);
    });
}

void TimePicker::SetShownTime(std::optional<QTime> time) {
    setting_ = true;
    SetInvalid(!time.has_value());
    setTime(time.value_or(QTime(0, 0)));
    // The text follows the flag even when the time itself did not change.
    lineEdit()->setText(textFromDateTime(dateTime()));
    setting_ = false;
}

QString TimePicker::textFromDateTime(const QDateTime& dateTime) const {
    return invalid_ ? QStringLiteral("--:--") : QTimeEdit::textFromDateTime(dateTime);
}

void TimePicker::stepBy(int steps) {
    if (invalid_) {
        // The first step from "--:--" starts from midnight and is a choice of its own.
        SetInvalid(false);
        lineEdit()->setText(textFromDateTime(dateTime()));
    }
    QTimeEdit::stepBy(steps);
}

void TimePicker::focusInEvent(QFocusEvent* event) {
    // Typing needs digits to type over; the mark stays until a time is chosen.
    if (invalid_) lineEdit()->setText(QTimeEdit::textFromDateTime(dateTime()));
    QTimeEdit::focusInEvent(event);
}

void TimePicker::SetInvalid(bool invalid) {
    invalid_ = invalid;
    if (invalid) SetOutsideMark(this, invalidTip_);
    else ClearOutsideMark(this);
}

void TimePicker::SetInvalidTip(const QString& tip) {
    invalidTip_ = tip;
    if (invalid_) SetOutsideMark(this, tip);
}

} // namespace zep
