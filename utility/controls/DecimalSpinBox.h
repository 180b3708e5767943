#pragma once
// A decimal up-down control: two arrow buttons beside a buddy edit that holds the value as text.
// It maps minimum … maximum onto its own integer range 0 … range count, steps the value by a decimal
// delta, clamps or wraps at the limits and writes the value back formatted.

#include "utility/controls/DecimalSpinModel.h"

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace zep {

class DecimalSpinBox : public QWidget {
    Q_OBJECT

public:
    explicit DecimalSpinBox(QWidget* parent = nullptr);

    // Attaches the edit that holds the value (null detaches). Attaching updates the range unless
    // delta is 0. The Up and Down keys in the buddy step like the buttons.
    void SetBuddy(QLineEdit* buddy);
    QLineEdit* Buddy() const { return buddy_; }

    // Settings; call UpdateRange afterwards.
    void SetRangeAndDelta(double minimum, double maximum, double delta);
    void SetDecimalPlaces(int places);
    void SetTrimTrailingZeros(bool trim);
    bool SetFormat(const QString& format); // see DecimalSpinModel::SetFormat
    void SetWrap(bool wrap);
    const DecimalSpinModel& Model() const { return model_; }

    // Range count from the settings, integer range 0 … range count, position from the buddy's value.
    void UpdateRange();
    // Writes value into the buddy and moves the position to it.
    void SetPos(double value);
    // The buddy's value (0 without a buddy).
    double GetPos() const;
    // Writes the formatted value into the buddy (nothing without a buddy).
    void SetText(double value);
    // Moves the integer position to where value lies (nothing when minimum equals maximum).
    void SyncPosition(double value);
    QString FormatValue(double value) const;

    int Position() const { return position_; }
    int RangeCount() const { return model_.RangeCount(); }

    // What one press of the buttons does, for `steps` clicks (negative = down).
    void StepBy(int steps);

signals:
    // The buddy's value changed, by a step, SetPos or typing.
    void valueChanged(double value);
    // The buttons or the arrow keys stepped the value (after valueChanged).
    void stepped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DecimalSpinModel model_;
    QPointer<QLineEdit> buddy_;
    int position_ = 0;
};

} // namespace zep
