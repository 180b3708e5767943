#pragma once
// The channel panel of the sound page: one mixer channel's volume, gain, bass, mid and treble (a
// vertical track bar and a number each), its start-up volume, mute, the level the console reports
// for it now, and for the microphones phantom power, compressor and the kind of equaliser. The page
// holds one panel per channel (0 PC ... 5 MIC#2) and shows the one of the chosen channel.

#include "utility/pages/SettingsPanel.h"

namespace zep {

class ChannelPanel : public SettingsPanel {
    Q_OBJECT
public:
    static constexpr int kMic1 = 4;
    static constexpr int kMic2 = 5;

    ChannelPanel(ConsoleFunctions& function, int channel, QWidget* parent = nullptr);

    int Channel() const { return channel_; }
    void LoadCaptions() override;

signals:
    // The user chose the other kind of equaliser: the page shows that equaliser's panel.
    void equaliserKindChanged();

protected:
    void OnRefresh(int section) override;
    void OnNoConsole() override;
    void OnUserChange(int id) override;

private:
    void BuildLayout();
    void SetVolume(int volume);
    void EnableStartupVolume();
    void ShowLiveLevel();

    const int channel_;
};

} // namespace zep
