/*
 * Builds one microphone's graphic equaliser: for each band, a caption, a slider bound to that
 * mic's band field, and a gain caption, one grid column per band inside a framed group. The gain
 * captions are rewritten from the field value on each refresh and after each slider change, so the
 * text follows both the console's data and a drag.
 */
#include "utility/pages/av/GraphicEqPanel.h"

#include "protocol/schema/Schema.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace zep {
namespace {

// Indexed by mic, 0 or 1; the band is the field's element.
constexpr const schema::Field* kGeqBandsOfMic[] = {schema::Get("sound.mic1.geq.{}"), schema::Get("sound.mic2.geq.{}")};

constexpr int kGeqTitle = 5100;
constexpr int kFirstLabel = 5101;
constexpr int kFirstSlider = 5111;
constexpr int kFirstGain = 5121; // the band's gain in dB under its track bar
constexpr int kTickInterval = 5;
constexpr int kGeqTrackHeight = 140;

// Turns a mic and band into the field reference used by the slider, its caption and ShowGain.
schema::FieldRef BandField(int mic, int band) { return {kGeqBandsOfMic[mic], static_cast<uint16_t>(band)}; }

std::vector<ControlDef> GraphicControls(int mic) {
    std::vector<ControlDef> controls{Caption(kGeqTitle, "IDC_SUBGEQ_STATIC_BAND", TextRole::SectionTitle)};
    for (int band = 0; band < GraphicEqPanel::kBands; ++band) {
        const schema::FieldRef field = BandField(mic, band);
        controls.push_back(Caption(kFirstLabel + band, field->CaptionOf(field.element), TextRole::Normal));
        controls.push_back(Slider(kFirstSlider + band, field, true).Timeout(0));
        controls.push_back(Caption(kFirstGain + band, {}, TextRole::Note));
    }
    return controls;
}

} // namespace

GraphicEqPanel::GraphicEqPanel(ConsoleFunctions& function, int mic, QWidget* parent)
    : SettingsPanel(function, GraphicControls(mic), parent), mic_(mic) {
    BuildLayout();
}

void GraphicEqPanel::BuildLayout() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(control(kGeqTitle));
    QFrame* frame = GroupFrame(this);
    auto* grid = new QGridLayout(frame);
    grid->setHorizontalSpacing(12);
    for (int band = 0; band < kBands; ++band) {
        auto* slider = controlAs<QSlider>(kFirstSlider + band);
        slider->setTickPosition(QSlider::TicksBothSides);
        slider->setTickInterval(kTickInterval);
        slider->setPageStep(kTickInterval);
        slider->setFixedHeight(kGeqTrackHeight);
        auto* gain = controlAs<QLabel>(kFirstGain + band);
        gain->setAlignment(Qt::AlignCenter);
        gain->setWordWrap(false);
        // Wide enough for "-15 dB", the widest gain text, so the column keeps its width as the
        // gain changes.
        gain->setMinimumWidth(gain->fontMetrics().horizontalAdvance(QStringLiteral("-15 dB")));
        grid->addWidget(slider, 0, band, Qt::AlignHCenter);
        grid->addWidget(gain, 1, band, Qt::AlignHCenter);
        grid->addWidget(control(kFirstLabel + band), 2, band, Qt::AlignHCenter);
    }
    outer->addWidget(frame);
}

void GraphicEqPanel::OnRefresh(int) {
    for (int band = 0; band < kBands; ++band) ShowGain(band);
}

void GraphicEqPanel::OnUserChange(int id) {
    // Only the ten sliders, 5111 to 5120, update a caption.
    if (id >= kFirstSlider && id < kFirstSlider + kBands) ShowGain(id - kFirstSlider);
}

void GraphicEqPanel::ShowGain(int band) {
    const int gain = static_cast<int>(FieldValue(BandField(mic_, band)));
    // Positive gains get a plus sign: 3 shows "+3 dB", 0 shows "0 dB" and -4 shows "-4 dB".
    SetText(kFirstGain + band, gain > 0 ? QStringLiteral("+%1 dB").arg(gain) : QStringLiteral("%1 dB").arg(gain));
}

} // namespace zep
