#pragma once
// The sound page: six channel buttons (PC, LAPTOP, AUX#1, AUX#2, MIC#1, MIC#2) choose the channel
// whose panel shows below them, and for a microphone its graphic or parametric equaliser under
// that. Choosing one of the four sources by hand also switches the console to it, so that the
// installer hears what is being adjusted. Channel 6, the main output, has no button and no panel.

#include "utility/pages/SettingsPage.h"

#include <array>

class QPushButton;

namespace zep {

class GraphicEqPanel;
class ParametricEqPanel;
class ChannelPanel;

class SoundPage : public SettingsPage {
    Q_OBJECT
public:
    static constexpr int kChannels = 6; // with buttons and panels
    static constexpr int kMainOut = 6;
    static constexpr int kFirstButton = 5002;

    explicit SoundPage(ConsoleFunctions& function, QWidget* parent = nullptr);

    void LoadCaptions() override;

    // For the page screenshots of an export: only channel c's button and panels (c = 0 ... 5), bound
    // without sending anything; -1 brings every button and the chosen channel back.
    void ShowSingleChannel(int channel);

    // The chosen channel (0 ... 6), or -1 before one is chosen.
    int CurrentChannel() const { return current_; }
    ChannelPanel& Channel(int channel) const { return *channels_[static_cast<size_t>(channel)]; }
    GraphicEqPanel& GraphicPanel(int mic) const { return *graphic_[static_cast<size_t>(mic)]; }
    ParametricEqPanel& ParametricPanel(int mic) const { return *parametric_[static_cast<size_t>(mic)]; }
    QPushButton& ChannelButton(int channel) const;

protected:
    void OnRefresh(int section) override;
    void OnNoConsole() override;
    void OnClicked(int id) override;

private:
    void BuildLayout();
    // Presses the channel's button (none for the main output) and shows its panels; a source chosen
    // by hand also switches the console to it.
    void ChooseChannel(int channel, bool switchSource);
    void PressButton(int channel);
    // Binds the panels to the channel: its channel panel, and for a microphone the equaliser of the
    // kind the console uses. firstBand selects the parametric panel's first band.
    void ShowPanels(int channel, bool firstBand);
    // The channel the console reports as current; one it cannot have (above 6) counts as PC.
    int ConsoleChannel() const;

    std::array<ChannelPanel*, kChannels> channels_{};
    std::array<GraphicEqPanel*, 2> graphic_{};
    std::array<ParametricEqPanel*, 2> parametric_{};
    int current_ = -1;
    int shown_ = -1; // the channel the panels are bound to
};

} // namespace zep
