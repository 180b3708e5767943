#pragma once
// The graphic equaliser of one microphone: ten bands from 125 Hz to 16 kHz, a vertical track bar
// each (+15 dB at the top, -15 dB at the bottom). A move is written at once without waiting for the
// console's answer, so a drag goes out as fast as the hand moves.

#include "utility/pages/SettingsPanel.h"

namespace zep {

class GraphicEqPanel : public SettingsPanel {
    Q_OBJECT
public:
    static constexpr int kBands = 10;

    GraphicEqPanel(ConsoleFunctions& function, int mic, QWidget* parent = nullptr);

    int Mic() const { return mic_; }

protected:
    void OnRefresh(int section) override;
    void OnUserChange(int id) override;

private:
    void BuildLayout();
    void ShowGain(int band);

    const int mic_;
};

} // namespace zep
