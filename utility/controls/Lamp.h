#pragma once
// A status lamp: a small coloured disc — green when something is on or normal, yellow on a fault,
// grey when it is off or not used — with a tool tip that says what it shows.

#include <QWidget>

namespace zep {

enum class LampState { Off, On, Fault };

class Lamp : public QWidget {
    Q_OBJECT
public:
    explicit Lamp(QWidget* parent = nullptr);

    void SetState(LampState state);
    LampState State() const { return state_; }
    QColor Colour() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LampState state_ = LampState::Off;
};

} // namespace zep
