#pragma once
// A time-of-day picker (hours and minutes) that can also show "no valid time": a stored hour or
// minute no clock has is shown as "--:--" with the field marked, and stays so until the user sets a
// time. Nothing is ever written for a time the user did not choose.

#include <QTimeEdit>

#include <optional>

namespace zep {

class TimePicker : public QTimeEdit {
    Q_OBJECT
public:
    explicit TimePicker(QWidget* parent = nullptr);

    // Shows the time, or "--:--" marked as invalid. Emits nothing.
    void SetShownTime(std::optional<QTime> time);
    bool IsInvalid() const { return invalid_; }
    // The tool tip of the mark (from the language file).
    void SetInvalidTip(const QString& tip);
    // A step from "--:--" starts from midnight.
    void stepBy(int steps) override;

signals:
    // The user chose a time (by stepping or typing).
    void timeChosen(const QTime& time);

protected:
    QString textFromDateTime(const QDateTime& dateTime) const override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void SetInvalid(bool invalid);

    QString invalidTip_;
    bool invalid_ = false;
    bool setting_ = false;
};

} // namespace zep
