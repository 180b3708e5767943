#pragma once
// A spin box for whole numbers that takes a number typed beyond its range and corrects it to the
// nearest bound when the edit is finished (Enter or leaving the field): 70000 typed into a port
// becomes 65535 and 120 typed into a duty of 10-90 becomes 90, where a plain spin box refuses the
// last digit and keeps 7000 or 12.
//
// It also shows a value outside its range as it is (a console that holds port 0), until the user
// changes it: the first step goes to the nearest bound, a typed number counts as typed, and
// leaving the field untouched changes nothing.

#include <QSpinBox>

#include <optional>

namespace zep {

class ClampingSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit ClampingSpinBox(QWidget* parent = nullptr);

    // The range the user chooses from.
    void SetChoiceRange(int lowest, int highest);
    int ChoiceMinimum() const { return choiceMinimum_; }
    int ChoiceMaximum() const { return choiceMaximum_; }
    // Shows the value, also one outside the choice range; emits nothing. True when it lies inside.
    bool ShowValue(int value);
    // Whether the value shown lies outside the choice range (the user has not changed it since).
    bool ShowsOutside() const { return outside_.has_value(); }

    void stepBy(int steps) override;

protected:
    QValidator::State validate(QString& text, int& position) const override;
    void fixup(QString& text) const override;

private:
    // Back to the choice range; the value moves to its nearest bound (and says so).
    void LeaveOutside();

    int choiceMinimum_ = 0;
    int choiceMaximum_ = 99;
    std::optional<int> outside_;
};

} // namespace zep
