#pragma once
// The parametric equaliser of one microphone: five peaking bands, listed (frequency, gain, Q) and
// drawn as a response graph whose handles reshape a band with the mouse, with "Default All" (every
// band at 0 dB and Q 10) and "Flatten All" (every band at 0 dB).
//
// A band whose frequency or Q the console has never been given (0) is shown with its default
// (30, 100, 360, 1500 or 6000 Hz; Q 10). The image keeps the console's 0 until the user changes the
// band; that change then writes all four bytes, so the console holds what the page showed.

#include "protocol/PeqResponse.h"
#include "utility/pages/SettingsPanel.h"

#include <array>
#include <optional>

class QTableWidget;

namespace zep {

class PeqCurveView;

class ParametricEqPanel : public SettingsPanel {
    Q_OBJECT
public:
    static constexpr int kListId = 7002;
    static constexpr int kDefaultAllId = 7003;
    static constexpr int kFlattenAllId = 7004;
    static constexpr int kGraphId = 7005;
    static constexpr std::array<uint16_t, kPeqBandCount> kDefaultFrequencies{30, 100, 360, 1500, 6000};
    static constexpr uint8_t kDefaultQ = 10;

    ParametricEqPanel(ConsoleFunctions& function, int mic, QWidget* parent = nullptr);

    int Mic() const { return mic_; }
    void LoadCaptions() override;
    // Shows the bands as the image holds them, the first one selected.
    void ShowBands();
    // Shows them again, keeping the selected band (the first when none is).
    void RefreshBands();

    // The band as the panel shows it, and as the image holds it.
    PeqBand ShownBand(int n) const;
    PeqBand StoredBand(int n) const;
    int SelectedBand() const;
    PeqCurveView& Graph() const { return *graph_; }
    QTableWidget& List() const { return *list_; }

    // What the graph asks for.
    void SelectBand(int n);
    void SetBandCentre(int n, int frequency, int gain);
    void SetBandWidth(int n, int q);

protected:
    void OnRefresh(int section) override;
    void OnClicked(int id) override;

private:
    void BuildLayout();
    void FillHeader();
    void SelectRow(int n);
    void HandAllBandsToGraph();
    // Stores the band's new values and writes what changed: one field alone, or all four bytes when
    // more changed or the band still had a default (0) in the image. False when nothing changed.
    bool ChangeBand(int n, std::optional<uint16_t> frequency, std::optional<int8_t> gain, std::optional<uint8_t> q,
                    uint32_t timeoutMs);

    const int mic_;
    QTableWidget* list_ = nullptr;
    PeqCurveView* graph_ = nullptr;
};

} // namespace zep
