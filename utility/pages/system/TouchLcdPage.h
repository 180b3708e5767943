#pragma once
// The touch LCD and schedules page: how the pad wakes and starts, its password, the screen saver and
// the automatic shutdowns; power saving without an input signal; the console's clock with the three
// OFF and three ON schedules.

#include "utility/pages/SettingsPage.h"

#include <functional>
#include <vector>

class QGridLayout;

namespace zep {

class TouchLcdPage : public SettingsPage {
    Q_OBJECT
public:
    explicit TouchLcdPage(ConsoleFunctions& function, QWidget* parent = nullptr);

    void LoadCaptions() override;
    // After the console's status (notifications 1 and 2): whether the input-loss shutdown may be used.
    void RefreshInputLossEnable();
    // The console clock (its replies, and every second while it runs): the clock button's text, and
    // the clock and schedule controls follow whether the clock holds a date and what the firmware has.
    void ShowClock(const DeviceClock& clock);
    // The RTC enable and initialise buttons are for service staff: shown only when the program
    // settings say so (section DEBUG, RTC_INIT).
    void ShowRtcButtons(bool shown);

    // Asks a yes/no question by message key (a message box; tests answer themselves).
    std::function<bool(QWidget* parent, const char* key)> askQuestion;

protected:
    void OnRefresh(int section) override;
    void OnNoConsole() override;
    void OnUserChange(int id) override;
    void OnClicked(int id) override;

private:
    void BuildLayout();
    void AlignNumberColumn();
    void EnableModeSelect();
    void EnableInputLoss();
    void EnableSavers();
    void OpenPasswordEditor(bool open);
    void StorePassword();
    bool InputLossShown() const;

    // The grids whose second column holds a time's number box, and how far each is indented.
    struct NumberGrid {
        QGridLayout* layout;
        int indent;
    };
    std::vector<NumberGrid> numberGrids_;
    DeviceClock shownClock_{};
    bool rtcButtons_ = false;
};

} // namespace zep
