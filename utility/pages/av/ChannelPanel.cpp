/*
 * Builds the panel for one mixer channel. ChannelControls turns the channel number into a table of
 * rows, each bound to that channel's element of a per-channel field. The base class creates the
 * widgets from that table, and BuildLayout only places them. Most rows are written through the
 * framework's write timings. The volume is the exception: SetVolume writes it, because its byte
 * carries the mute bit, so a new volume also clears mute. OnRefresh and LoadCaptions add what the
 * framework cannot fill itself: whether the start-up number is usable, and the live level text.
 */
#include "utility/pages/av/ChannelPanel.h"

#include "protocol/schema/Schema.h"
#include "utility/Language.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zep {
namespace {

using schema::FieldRef;
using schema::Get;

// Each of these field names holds a placeholder. ChannelControls and the methods below pair each
// field with the channel number as its element.
constexpr const schema::Field* kStartupMode = Get("sound.{}.startup_volume_mode");
constexpr const schema::Field* kStartupVolume = Get("sound.{}.startup_volume");
constexpr const schema::Field* kMute = Get("sound.{}.mute");
constexpr const schema::Field* kVolume = Get("sound.{}.volume");
constexpr const schema::Field* kLiveLevel = Get("status.{}.volume");
constexpr const schema::Field* kLiveMute = Get("status.{}.mute");
// The microphone options are bound without an element, unlike the fields paired through `at`. Both
// microphone panels therefore bind their rows to these same three FieldRefs.
constexpr FieldRef kPhantomPower{Get("sound.mic.phantom_power")};
constexpr FieldRef kCompressor{Get("sound.mic.compressor")};
constexpr FieldRef kEqualiserKind{Get("sound.mic.equaliser")};

// The five levels: label, track bar and number (its up-down part shares the widget) per field.
struct Level {
    int label;
    const schema::Field* field;
    int tickInterval;
};
constexpr Level kLevels[] = {{5011, kVolume, 10},
                             {5021, Get("sound.{}.gain"), 5},
                             {5031, Get("sound.{}.bass"), 7},
                             {5041, Get("sound.{}.mid"), 7},
                             {5051, Get("sound.{}.treble"), 7}};
constexpr int kVolumeSlider = 5012;
constexpr int kVolumeEdit = 5013;

constexpr int kLastVolume = 5062;
constexpr int kSetVolume = 5063;
constexpr int kStartupEdit = 5064;
constexpr int kPhantomFrame = 5071;
constexpr int kCompressorFrame = 5075;
constexpr int kEqualiserFrame = 5083;
constexpr int kEqualiserParametric = 5080;
constexpr int kEqualiserGraphic = 5082;
constexpr int kMuteBox = 5081;
constexpr int kLiveLevelText = 5085;

constexpr int kChannelTrackHeight = 170;

bool IsMic(int channel) { return channel == ChannelPanel::kMic1 || channel == ChannelPanel::kMic2; }

// Rows for the options a channel has are added only for that channel. BuildLayout asks for the
// same ids under the same conditions, so the two must change together.
std::vector<ControlDef> ChannelControls(int channel) {
    const auto element = static_cast<uint16_t>(channel);
    auto at = [element](const schema::Field* field) { return FieldRef{field, element}; };
    std::vector<ControlDef> controls;
    for (const Level& level : kLevels) {
        controls.push_back(Caption(level.label, level.field->caption, TextRole::Normal));
        // A move or a typed number is written at once, and again once it has stayed put if the
        // console's copy changed meanwhile; the volume also unmutes the channel (the page does it).
        const WriteTiming timing = level.field == kVolume ? WriteTiming::ByPage : WriteTiming::AtOnceAndSettled;
        // Only the volume is ByPage. The framework makes no write for it, and OnUserChange passes
        // its value to SetVolume.
        controls.push_back(Slider(level.label + 1, at(level.field), true).Timing(timing, kEditWriteTimeoutMs));
        controls.push_back(Number(level.label + 2, level.label + 3, at(level.field)).Timing(timing, kEditWriteTimeoutMs));
    }
    // Both start-up radios share one field and store 0 and 1. EnableStartupVolume enables the
    // number for any non-zero mode.
    controls.push_back(Radio(kLastVolume, at(kStartupMode), 0));
    controls.push_back(Radio(kSetVolume, at(kStartupMode), 1));
    controls.push_back(
        Number(kStartupEdit, 5065, at(kStartupVolume)).Timing(WriteTiming::AtOnceAndSettled, kEditWriteTimeoutMs));
    // The box says "Mute" itself; a label before it would say it twice.
    controls.push_back(Check(kMuteBox, at(kMute)).Key("IDC_STATIC_VOLUME_MUTE"));
    controls.push_back(Caption(kLiveLevelText, {}, TextRole::Note));
    if (channel == ChannelPanel::kMic1) {
        // Phantom power feeds the first microphone input only.
        controls.push_back(Caption(5072, kPhantomPower->caption, TextRole::Normal));
        controls.push_back(Radio(5073, kPhantomPower, 0));
        controls.push_back(Radio(5074, kPhantomPower, 1));
    }
    if (IsMic(channel)) {
        controls.push_back(Caption(5076, kCompressor->caption, TextRole::Normal));
        // The first button of the compressor stands for 1 and the second for 0. The equaliser is
        // the same: parametric is 1 and graphic is 0.
        controls.push_back(Radio(5077, kCompressor, 1));
        controls.push_back(Radio(5078, kCompressor, 0));
        controls.push_back(Caption(5079, kEqualiserKind->caption, TextRole::Normal));
        controls.push_back(Radio(kEqualiserParametric, kEqualiserKind, 1));
        controls.push_back(Radio(kEqualiserGraphic, kEqualiserKind, 0));
    }
    return controls;
}

} // namespace

// The table comes from ChannelControls in the initialiser, so the widgets exist before BuildLayout
// looks them up by id.
ChannelPanel::ChannelPanel(ConsoleFunctions& function, int channel, QWidget* parent)
    : SettingsPanel(function, ChannelControls(channel), parent), channel_(channel) {
    BuildLayout();
}

void ChannelPanel::BuildLayout() {
    auto* panel = new QHBoxLayout(this);
    panel->setContentsMargins(0, 0, 0, 0);

    // The five levels side by side: caption, track bar (top = highest), number.
    QFrame* levels = GroupFrame(this);
    auto* grid = new QGridLayout(levels);
    grid->setHorizontalSpacing(18);
    int column = 0;
    for (const Level& level : kLevels) {
        auto* slider = controlAs<QSlider>(level.label + 1);
        slider->setTickPosition(QSlider::TicksBothSides);
        slider->setTickInterval(level.tickInterval);
        // A page step moves the bar by one tick interval, for example 7 on bass, mid and treble.
        slider->setPageStep(level.tickInterval);
        slider->setFixedHeight(kChannelTrackHeight); // the same on every channel, whatever its options
        controlAs<QSpinBox>(level.label + 2)->setMinimumWidth(56);
        grid->addWidget(control(level.label), 0, column, Qt::AlignHCenter);
        grid->addWidget(slider, 1, column, Qt::AlignHCenter);
        grid->addWidget(control(level.label + 2), 2, column, Qt::AlignHCenter);
        ++column;
    }
    panel->addWidget(levels, 3, Qt::AlignTop);

    // Start-up volume, mute and the microphone options.
    auto* options = new QVBoxLayout;
    QFrame* startup = GroupFrame(this);
    auto* startupRows = new QGridLayout(startup);
    startupRows->addWidget(control(kLastVolume), 0, 0, 1, 2);
    startupRows->addWidget(control(kSetVolume), 1, 0);
    controlAs<QSpinBox>(kStartupEdit)->setMinimumWidth(56);
    startupRows->addWidget(control(kStartupEdit), 1, 1);
    startupRows->setColumnStretch(2, 1);
    options->addWidget(startup);

    QFrame* mute = GroupFrame(this);
    auto* muteRows = new QGridLayout(mute);
    muteRows->addWidget(control(kMuteBox), 0, 0, 1, 2);
    muteRows->addWidget(control(kLiveLevelText), 1, 0, 1, 3);
    muteRows->setColumnStretch(2, 1);
    options->addWidget(mute);

    // The caption takes the spare width. The frame is registered under frameId, which makes the
    // whole row reachable through control().
    auto optionRow = [this, options](int frameId, int caption, int first, int second) {
        QFrame* frame = GroupFrame(this);
        RegisterWidget(frameId, frame);
        auto* row = new QHBoxLayout(frame);
        row->addWidget(control(caption), 1);
        row->addWidget(control(first));
        row->addWidget(control(second));
        options->addWidget(frame);
    };
    // Only rows created in ChannelControls are laid out: phantom power for MIC #1, and compressor
    // and equaliser for both microphones.
    if (channel_ == kMic1) optionRow(kPhantomFrame, 5072, 5073, 5074);
    if (IsMic(channel_)) {
        optionRow(kCompressorFrame, 5076, 5077, 5078);
        optionRow(kEqualiserFrame, 5079, kEqualiserParametric, kEqualiserGraphic);
    }
    options->addStretch();
    panel->addLayout(options, 2);
}

// This re-formats the live level in the new language. Without a device, the text stays as
// OnNoConsole left it.
void ChannelPanel::LoadCaptions() {
    SettingsPanel::LoadCaptions();
    if (Function().IsDeviceReady()) ShowLiveLevel();
}

void ChannelPanel::OnRefresh(int) {
    EnableStartupVolume();
    ShowLiveLevel();
}

void ChannelPanel::OnNoConsole() { SetText(kLiveLevelText, {}); }

// For rows with a write timing, this runs after the framework's own write. For the ByPage volume,
// it is the only handling.
void ChannelPanel::OnUserChange(int id) {
    switch (id) {
    case kVolumeSlider:
        SetVolume(controlAs<QSlider>(id)->value());
        break;
    case kVolumeEdit:
        SetVolume(controlAs<QSpinBox>(id)->value());
        break;
    case kLastVolume:
    case kSetVolume:
        EnableStartupVolume();
        break;
    case kEqualiserParametric:
    case kEqualiserGraphic:
        emit equaliserKindChanged();
        break;
    default:
        // A level's track bar or number: its partner shows the value too.
        for (const Level& level : kLevels) {
            // ShowField refills the partner from the image, which already holds the stored value,
            // with signals blocked so that no change loops back. Moving the bass bar (5032)
            // refreshes the bass number (5033), and the other way round.
            if (id == level.label + 1) ShowField(level.label + 2);
            if (id == level.label + 2) ShowField(level.label + 1);
        }
        break;
    }
}

// The volume byte holds the mute bit too: a new volume is heard, so it also unmutes the channel.
void ChannelPanel::SetVolume(int volume) {
    const auto element = static_cast<uint16_t>(channel_);
    const FieldRef volumeField{kVolume, element};
    const FieldRef muteField{kMute, element};
    // This is decided before storing. A write is due when the volume differs or the channel was
    // muted. Volume 40 unmuted, set to 40 again: nothing is written. Volume 40 muted, set to 40:
    // it is written to unmute.
    const bool changed = FieldValue(volumeField) != volume || FieldValue(muteField) != 0;
    // Mute is cleared in the image first, so the volume's block write carries the cleared bit with
    // it.
    StoreField(muteField, 0);
    StoreField(volumeField, volume);
    // Both volume controls and the mute box are set with signals blocked, so none of them raises a
    // user change of its own.
    ShowField(kVolumeSlider);
    ShowField(kVolumeEdit);
    SetChecked(kMuteBox, false);
    if (changed) WriteField(volumeField, kEditWriteTimeoutMs);
}

void ChannelPanel::EnableStartupVolume() {
    // The mode is read from the image, not from the radios, so the result is the same on a refresh
    // and after a radio change.
    const bool setAtStart = FieldValue({kStartupMode, static_cast<uint16_t>(channel_)}) != 0;
    Enable(kStartupEdit, setAtStart);
}

void ChannelPanel::ShowLiveLevel() {
    const auto element = static_cast<uint16_t>(channel_);
    // The status fields give the console's current level and mute for this channel. Level 30 while
    // muted shows the muted text formatted with 30.
    const int level = static_cast<int>(FieldValue({kLiveLevel, element}));
    const bool muted = FieldValue({kLiveMute, element}) != 0;
    SetText(kLiveLevelText, LangFormat(muted ? "IDC_STATIC_SOUND_LIVE_MUTED" : "IDC_STATIC_SOUND_LIVE", level));
}

} // namespace zep
