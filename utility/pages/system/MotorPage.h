#pragma once
// The motor page: the screen (motor 1) and the projector lift (motor 2) driven by hand with their run
// time measured, and the four interlocks with the projectors: lower the screen or the lift when a
// projector turns on, raise it when the projector turns off, each after a delay and for a set time.

#include "utility/pages/SettingsPage.h"

#include <array>

class QTimer;

namespace zep {

class MotorPage : public SettingsPage {
    Q_OBJECT
public:
    enum Motor { kScreen = 0, kLift = 1 };

    explicit MotorPage(ConsoleFunctions& function, QWidget* parent = nullptr);

    // Captions; the four interlock rows then line up in one set of columns in every language.
    void LoadCaptions() override;

protected:
    std::vector<std::pair<int, QString>> ComboItems(const ControlDef& def) const override;
    QString AccessibleNameOf(const ControlDef& def) const override;
    void OnRefresh(int section) override;
    void OnNoConsole() override;
    void OnUserChange(int id) override;
    void OnClicked(int id) override;
    // One second of a run-time measurement has passed.
    void OnMeasureTick(Motor motor);

private:
    void BuildLayout();
    void EnableInterlock(int checkId);
    void SetMeasuring(Motor motor, bool measuring);
    void StopMeasuring();
    void TakeMeasuredTime(Motor motor, int seconds);

    struct Measurement {
        QTimer* timer = nullptr;
        int seconds = 0;
    };
    std::array<Measurement, 2> measurements_{};
};

} // namespace zep
