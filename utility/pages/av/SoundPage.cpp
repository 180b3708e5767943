#include "utility/pages/av/SoundPage.h"

#include "protocol/schema/Schema.h"
#include "utility/pages/av/ChannelPanel.h"
#include "utility/pages/av/GraphicEqPanel.h"
#include "utility/pages/av/ParametricEqPanel.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zep {
namespace {

using schema::Ref;

constexpr int kHeaderId = 5001;
constexpr int kLastSource = 3;           // channels 0-3 are the sources the console switches between
constexpr uint8_t kSourceModeCode = 0x10; // SelectMode code of source channel 0
constexpr int kEqualiserGraphicValue = 0;
constexpr const char* kButtonKeys[SoundPage::kChannels] = {
    "IDC_CHECK_SOUNDSET01", "IDC_CHECK_SOUNDSET02", "IDC_CHECK_SOUNDSET03",
    "IDC_CHECK_SOUNDSET04", "IDC_CHECK_SOUNDSET05", "IDC_CHECK_SOUNDSET06"};

std::vector<ControlDef> SoundControls() {
    std::vector<ControlDef> controls{PageHeader(kHeaderId, "IDC_PAGESOUND_HEADER")};
    for (int channel = 0; channel < SoundPage::kChannels; ++channel)
        controls.push_back(Button(SoundPage::kFirstButton + channel, kButtonKeys[channel]));
    return controls;
}

} // namespace

SoundPage::SoundPage(ConsoleFunctions& function, QWidget* parent)
    : SettingsPage(function, SoundControls(), parent) {
    for (int channel = 0; channel < kChannels; ++channel) {
        channels_[static_cast<size_t>(channel)] = new ChannelPanel(function, channel, this);
        connect(channels_[static_cast<size_t>(channel)], &ChannelPanel::equaliserKindChanged, this, [this] {
            if (current_ >= 0) ChooseChannel(current_, false); // the other equaliser's panel
        });
    }
    for (int mic = 0; mic < 2; ++mic) {
        graphic_[static_cast<size_t>(mic)] = new GraphicEqPanel(function, mic, this);
        parametric_[static_cast<size_t>(mic)] = new ParametricEqPanel(function, mic, this);
    }
    BuildLayout();
    ShowPanels(-1, false); // no channel until a console reports its live one
}

void SoundPage::BuildLayout() {
    auto* page = new QVBoxLayout(this);
    page->setSpacing(8);
    page->addWidget(control(kHeaderId));

    QFrame* buttonFrame = GroupFrame(this);
    auto* buttons = new QHBoxLayout(buttonFrame);
    for (int channel = 0; channel < kChannels; ++channel) {
        QPushButton& button = ChannelButton(channel);
        button.setCheckable(true);
        button.setMinimumWidth(96);
        button.setStyleSheet(QStringLiteral("QPushButton:checked { font-weight: bold; }"));
        buttons->addWidget(&button);
    }
    buttons->addStretch();
    page->addWidget(buttonFrame);

    // One channel panel and at most one equaliser show at a time, in the same places: the channel
    // panels share one cell, as tall as the tallest of them (MIC#1's, with phantom power) whichever
    // shows, so the equaliser below stays in place from channel to channel.
    auto* channelCell = new QGridLayout;
    channelCell->setContentsMargins(0, 0, 0, 0);
    for (ChannelPanel* panel : channels_) {
        QSizePolicy policy = panel->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        panel->setSizePolicy(policy);
        channelCell->addWidget(panel, 0, 0);
    }
    page->addLayout(channelCell);
    for (int mic = 0; mic < 2; ++mic) {
        page->addWidget(graphic_[static_cast<size_t>(mic)]);
        page->addWidget(parametric_[static_cast<size_t>(mic)]);
    }
    page->addStretch();
}

QPushButton& SoundPage::ChannelButton(int channel) const {
    return *controlAs<QPushButton>(kFirstButton + channel);
}

void SoundPage::LoadCaptions() {
    SettingsPage::LoadCaptions();
    for (ChannelPanel* panel : channels_) panel->LoadCaptions();
    for (int mic = 0; mic < 2; ++mic) {
        graphic_[static_cast<size_t>(mic)]->LoadCaptions();
        parametric_[static_cast<size_t>(mic)]->LoadCaptions();
    }
}

int SoundPage::ConsoleChannel() const {
    const auto channel = static_cast<int>(FieldValue(Ref("status.sound.channel")));
    return channel <= kMainOut ? channel : 0;
}

// The console already is on the channel it reports: choosing it on a refresh switches nothing.
void SoundPage::OnRefresh(int) {
    if (current_ < 0) {
        ChooseChannel(ConsoleChannel(), false);
    } else {
        ShowPanels(shown_, false);
    }
}

// The page keeps showing the channel it showed, with the values the console held; the next
// connection shows that console's live channel.
void SoundPage::OnNoConsole() {
    current_ = -1;
    for (ChannelPanel* panel : channels_) panel->Refresh(); // forgets an edit that has not settled
    for (int mic = 0; mic < 2; ++mic) {
        graphic_[static_cast<size_t>(mic)]->Refresh();
        parametric_[static_cast<size_t>(mic)]->Refresh();
    }
}

void SoundPage::OnClicked(int id) {
    const int channel = id - kFirstButton;
    if (channel < 0 || channel >= kChannels) return;
    if (!MayWrite()) {
        PressButton(shown_); // a click without a console changes nothing
        return;
    }
    ChooseChannel(channel, true);
}

void SoundPage::ChooseChannel(int channel, bool switchSource) {
    current_ = channel;
    PressButton(channel);
    ShowPanels(channel, true);
    if (switchSource && channel <= kLastSource) Function().SelectMode(static_cast<uint8_t>(kSourceModeCode + channel));
}

void SoundPage::PressButton(int channel) {
    for (int other = 0; other < kChannels; ++other) SetChecked(kFirstButton + other, other == channel);
}

void SoundPage::ShowPanels(int channel, bool firstBand) {
    shown_ = channel;
    for (ChannelPanel* panel : channels_) {
        const bool shown = panel->Channel() == channel;
        if (shown) panel->Refresh();
        panel->setVisible(shown);
    }
    const bool graphic = FieldValue(Ref("sound.mic.equaliser")) == kEqualiserGraphicValue;
    for (int mic = 0; mic < 2; ++mic) {
        const bool thisMic = channel == ChannelPanel::kMic1 + mic;
        GraphicEqPanel* geq = graphic_[static_cast<size_t>(mic)];
        ParametricEqPanel* peq = parametric_[static_cast<size_t>(mic)];
        if (thisMic && graphic) geq->Refresh();
        if (thisMic && !graphic) {
            if (firstBand) {
                peq->ShowBands();
            } else {
                peq->RefreshBands();
            }
        }
        geq->setVisible(thisMic && graphic);
        peq->setVisible(thisMic && !graphic);
    }
}

void SoundPage::ShowSingleChannel(int channel) {
    for (int other = 0; other < kChannels; ++other) ChannelButton(other).setVisible(channel < 0 || other == channel);
    if (!Function().IsDeviceReady()) return;
    if (channel >= 0) {
        PressButton(channel);
        ShowPanels(channel, false);
    } else if (current_ < 0) {
        ChooseChannel(ConsoleChannel(), false);
    } else {
        PressButton(current_);
        ShowPanels(current_, false);
    }
}

} // namespace zep
