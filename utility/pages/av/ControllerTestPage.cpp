/*
 * Mirrors the live state of the console's control pad and turns each click into a direct console
 * command. No button or box here is bound to a settings field. OnRefresh reads the console's
 * status fields from the image and checks the button that stands for each reported state.
 * OnUserChange calls a ConsoleFunctions command for the clicked control instead of writing bytes.
 * The constructor sets the fixed legends and builds the radio groups before any refresh, since
 * ShowChecked finds a row's group through its first button. Which controls are enabled follows the
 * system power.
 */
#include "utility/pages/av/ControllerTestPage.h"

#include "protocol/schema/Schema.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <vector>

namespace zep {
namespace {

using schema::Get;

// The console's state, as its status replies put it into the image.
constexpr const schema::Field* kSystemPower = Get("status.system.power");
// Status fields read through FieldValue. kStatusVolume and kStatusMute take a channel element; the
// others are read with element 0 or none.
constexpr const schema::Field* kStartMode = Get("status.system.start_mode");
constexpr const schema::Field* kMode = Get("status.mode");
constexpr const schema::Field* kStatusVolume = Get("status.{}.volume"); // elements: sources 0..3, MIC #1, MIC #2
constexpr const schema::Field* kStatusMute = Get("status.{}.mute");
constexpr uint16_t kMic1 = 4;
constexpr uint16_t kMic2 = 5;

constexpr int kTestHeader = 23001;
constexpr std::array<int, 3> kSystem{23004, 23005, 23006}; // SYSTEM OFF, START MODE #1 ON, #2 ON
// A mode button's index in this array is the mode number both shown and sent: kModes[2] is MODE #3
// and mode 2.
constexpr std::array<int, 4> kModes{23009, 23010, 23011, 23012};

// A volume (shown, not edited) and its mute box. Channel 0 is the current source (function layer).
struct VolumeRow {
    int label;
    const char* text;
    int edit;
    int upDown;
    int mute;
    int channel;
};
constexpr VolumeRow kVolumes[] = {{23014, "SOURCE", 23075, 23015, 10102, 0},
                                  {23016, "MIC #1", 23017, 23018, 10103, 5},
                                  {23019, "MIC #2", 23020, 23021, 10104, 6}};

// HDMI output k shows input 1..4: four radio buttons from `first`.
struct HdmiRow {
    int label;
    const char* text;
    uint8_t output;
    int first;
    const schema::Field* route;
};
constexpr HdmiRow kHdmi[] = {{23023, "OUT #1", 1, 23024, Get("status.hdmi.out1")},
                             {23028, "OUT #2", 2, 23029, Get("status.hdmi.out2")},
                             {23033, "OUT #3", 3, 23034, Get("status.hdmi.out3")}};

// All projectors (target 0) or one of them: power off/on, input #1..#4 from `input1`, cut and show.
struct ProjectorRow {
    int label;
    const char* text;
    int target;
    int off;
    int on;
    int input1;
    int cut;
    int show;
};
constexpr ProjectorRow kProjectorRows[] = {{23039, "ALL", 0, 23040, 23041, 23044, 23048, 23049},
                                        {23050, "PROJECTOR #1", 1, 23051, 23052, 23054, 23059, 23060},
                                        {23061, "PROJECTOR #2", 2, 23062, 23063, 23065, 23070, 23071}};
// The status of projector 1 and 2: power, input 0..3, picture cut.
constexpr std::array<const schema::Field*, 2> kProjectorPower{Get("status.projector1.power"),
                                                              Get("status.projector2.power")};
constexpr std::array<const schema::Field*, 2> kProjectorInput{Get("status.projector1.input"),
                                                              Get("status.projector2.input")};
constexpr std::array<const schema::Field*, 2> kProjectorCut{Get("status.projector1.picture"),
                                                            Get("status.projector2.picture")};

// Motor k: select 1 << 2k; the state pair 01 up, 10 down, 00 stop.
struct MotorRow {
    int label;
    const char* text;
    int shift;
    int up;
    int stop;
    int down;
    const schema::Field* motion;
};
constexpr MotorRow kMotors[] = {{23073, "MOTOR #1", 0, 23074, 23076, 23077, Get("status.motor1")},
                                {23078, "MOTOR #2", 2, 23079, 23080, 23081, Get("status.motor2")}};

// Group titles and column titles: the panel's own captions, the same in every language.
constexpr int kSystemTitle = 23002;
constexpr int kModeTitle = 23008;
constexpr int kVolumeTitle = 23013;
constexpr int kHdmiTitle = 23022;
constexpr int kProjectorTitle = 23038;
constexpr int kPowerColumn = 23042;
constexpr int kInputColumn = 23043;
constexpr int kPictureColumn = 23053;
constexpr int kMotorTitle = 23072;

// This is a radio bound to no field. With ByPage the framework writes nothing, and a click only
// reaches OnUserChange.
ControlDef LiveRadio(int id) {
    return {.id = id, .kind = ControlKind::RadioButton, .timing = WriteTiming::ByPage};
}

// The header and the group and column titles take their text from language keys. Every other
// caption row starts empty and gets a fixed legend in the constructor.
std::vector<ControlDef> Tlk3300Controls() {
    std::vector<ControlDef> controls{PageHeader(kTestHeader, "IDC_PAGETLK3300_HEADER")};
    // Group and column titles speak the user's language; the buttons keep the legends of the pad.
    for (const auto& [id, key] : {std::pair{kSystemTitle, "IDS_TLK3300_SYSTEM"}, std::pair{kModeTitle, "IDS_TLK3300_MODE"},
                                  std::pair{kVolumeTitle, "IDS_TLK3300_VOLUME"}, std::pair{kHdmiTitle, "IDS_TLK3300_HDMI"},
                                  std::pair{kProjectorTitle, "IDS_TLK3300_PROJECTORS"},
                                  std::pair{kMotorTitle, "IDS_TLK3300_MOTORS"}})
        controls.push_back(Caption(id, key));
    for (const auto& [id, key] : {std::pair{kPowerColumn, "IDS_TLK3300_POWER"}, std::pair{kInputColumn, "IDS_TLK3300_INPUT"},
                                  std::pair{kPictureColumn, "IDS_TLK3300_PICTURE"}})
        controls.push_back(Caption(id, key, TextRole::Normal));
    for (int id : kSystem) controls.push_back(LiveRadio(id));
    for (int id : kModes) controls.push_back(LiveRadio(id));
    for (const VolumeRow& row : kVolumes) {
        controls.push_back(Caption(row.label, {}, TextRole::Normal));
        // SetNumber measures against the range 0..99, so a reported level above 99 is shown as it
        // is and marked.
        controls.push_back({.id = row.edit, .kind = ControlKind::NumberEdit, .minimum = 0, .maximum = 99,
                            .buddyId = row.upDown, .timing = WriteTiming::ByPage});
        controls.push_back({.id = row.mute, .kind = ControlKind::CheckBox, .timing = WriteTiming::ByPage});
    }
    for (const HdmiRow& row : kHdmi) {
        controls.push_back(Caption(row.label, {}, TextRole::Normal));
        for (int input = 0; input < 4; ++input) controls.push_back(LiveRadio(row.first + input));
    }
    for (const ProjectorRow& row : kProjectorRows) {
        controls.push_back(Caption(row.label, {}, TextRole::Normal));
        for (int id : {row.off, row.on, row.cut, row.show}) controls.push_back(LiveRadio(id));
        for (int input = 0; input < 4; ++input) controls.push_back(LiveRadio(row.input1 + input));
    }
    for (const MotorRow& row : kMotors) {
        controls.push_back(Caption(row.label, {}, TextRole::Normal));
        for (int id : {row.up, row.stop, row.down}) controls.push_back(LiveRadio(id));
    }
    return controls;
}

} // namespace

// SetText works with signals blocked, so setting these legends raises no user change.
ControllerTestPage::ControllerTestPage(ConsoleFunctions& function, QWidget* parent)
    : SettingsPage(function, Tlk3300Controls(), parent) {
    // The panel's own captions.
    const std::pair<int, const char*> captions[] = {
        {kSystem[0], "SYSTEM OFF"}, {kSystem[1], "START MODE #1 ON"}, {kSystem[2], "START MODE #2 ON"}};
    for (const auto& [id, text] : captions) SetText(id, QString::fromLatin1(text));
    // Modes are counted from 1 on the buttons, so kModes[0] reads MODE #1.
    for (size_t m = 0; m < kModes.size(); ++m) SetText(kModes[m], QStringLiteral("MODE #%1").arg(m + 1));
    for (const VolumeRow& row : kVolumes) {
        SetText(row.label, QString::fromLatin1(row.text));
        SetText(row.mute, QStringLiteral("MUTE"));
        // The console's level, shown as it reports it: editing it would send nothing.
        auto* spin = controlAs<QSpinBox>(row.edit);
        spin->setReadOnly(true);
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        spin->setFocusPolicy(Qt::NoFocus);
    }
    for (const HdmiRow& row : kHdmi) {
        SetText(row.label, QString::fromLatin1(row.text));
        for (int input = 0; input < 4; ++input) SetText(row.first + input, QStringLiteral("IN #%1").arg(input + 1));
    }
    for (const ProjectorRow& row : kProjectorRows) {
        SetText(row.label, QString::fromLatin1(row.text));
        SetText(row.off, QStringLiteral("OFF"));
        SetText(row.on, QStringLiteral("ON"));
        SetText(row.cut, QStringLiteral("CUT"));
        SetText(row.show, QStringLiteral("SHOW"));
        for (int input = 0; input < 4; ++input) SetText(row.input1 + input, QStringLiteral("#%1").arg(input + 1));
    }
    for (const MotorRow& row : kMotors) {
        SetText(row.label, QString::fromLatin1(row.text));
        SetText(row.up, QStringLiteral("UP"));
        SetText(row.stop, QStringLiteral("STOP"));
        SetText(row.down, QStringLiteral("DOWN"));
    }
    // The groups must exist before the first refresh, because ShowChecked reaches a row's group
    // through its first button.
    MakeRadioGroups();
    BuildLayout();
}

void ControllerTestPage::MakeRadioGroups() {
    // The framework groups radio buttons by their field; these show the console's state and belong
    // to no field, so each row of them is a group of its own.
    std::vector<std::vector<int>> groups{{kSystem.begin(), kSystem.end()}, {kModes.begin(), kModes.end()}};
    for (const HdmiRow& row : kHdmi) groups.push_back({row.first, row.first + 1, row.first + 2, row.first + 3});
    for (const ProjectorRow& row : kProjectorRows) {
        groups.push_back({row.off, row.on});
        groups.push_back({row.input1, row.input1 + 1, row.input1 + 2, row.input1 + 3});
        groups.push_back({row.cut, row.show});
    }
    for (const MotorRow& row : kMotors) groups.push_back({row.up, row.stop, row.down});
    // Each group keeps the default exclusivity, uses the control number as the button id, and is
    // owned by the page.
    for (const std::vector<int>& ids : groups) {
        auto* group = new QButtonGroup(this);
        for (int id : ids) group->addButton(controlAs<QAbstractButton>(id), id);
    }
}

void ControllerTestPage::BuildLayout() {
    auto* page = new QVBoxLayout(this);
    page->setSpacing(8);
    page->addWidget(control(kTestHeader));

    // A titled group: its caption above a frame holding `content`.
    auto group = [this](int title, QLayout* content) {
        auto* box = new QVBoxLayout;
        box->addWidget(control(title));
        QFrame* frame = GroupFrame(this);
        frame->setLayout(content);
        box->addWidget(frame, 1);
        return box;
    };

    auto* top = new QHBoxLayout;
    auto* system = new QVBoxLayout;
    for (int id : kSystem) system->addWidget(control(id));
    system->addStretch();
    top->addLayout(group(kSystemTitle, system), 2);
    auto* modes = new QVBoxLayout;
    for (int id : kModes) modes->addWidget(control(id));
    modes->addStretch();
    top->addLayout(group(kModeTitle, modes), 2);
    // The columns are label, number and mute. Row 3 and column 3 take the spare space, so the
    // three rows stay at the top left.
    auto* volumes = new QGridLayout;
    for (int r = 0; r < 3; ++r) {
        const VolumeRow& row = kVolumes[r];
        volumes->addWidget(control(row.label), r, 0);
        controlAs<QSpinBox>(row.edit)->setMinimumWidth(56);
        volumes->addWidget(control(row.edit), r, 1);
        volumes->addWidget(control(row.mute), r, 2);
    }
    volumes->setRowStretch(3, 1);
    volumes->setColumnStretch(3, 1);
    top->addLayout(group(kVolumeTitle, volumes), 3);
    auto* motors = new QGridLayout;
    for (int r = 0; r < 2; ++r) {
        const MotorRow& row = kMotors[r];
        motors->addWidget(control(row.label), r, 0);
        motors->addWidget(control(row.up), r, 1);
        motors->addWidget(control(row.stop), r, 2);
        motors->addWidget(control(row.down), r, 3);
    }
    motors->setRowStretch(2, 1);
    motors->setColumnStretch(4, 1);
    top->addLayout(group(kMotorTitle, motors), 3);
    page->addLayout(top);

    auto* hdmi = new QGridLayout;
    for (int r = 0; r < 3; ++r) {
        const HdmiRow& row = kHdmi[r];
        hdmi->addWidget(control(row.label), r, 0);
        for (int input = 0; input < 4; ++input) hdmi->addWidget(control(row.first + input), r, 1 + input);
    }
    hdmi->setColumnStretch(5, 1);
    page->addLayout(group(kHdmiTitle, hdmi));

    auto* projectors = new QGridLayout;
    projectors->setHorizontalSpacing(14);
    // The column titles span the buttons under them: power over columns 1–2, input over 3–6 and
    // picture over 7–8, matching the row loop below.
    projectors->addWidget(control(kPowerColumn), 0, 1, 1, 2);
    projectors->addWidget(control(kInputColumn), 0, 3, 1, 4);
    projectors->addWidget(control(kPictureColumn), 0, 7, 1, 2);
    for (int r = 0; r < 3; ++r) {
        const ProjectorRow& row = kProjectorRows[r];
        projectors->addWidget(control(row.label), r + 1, 0);
        projectors->addWidget(control(row.off), r + 1, 1);
        projectors->addWidget(control(row.on), r + 1, 2);
        for (int input = 0; input < 4; ++input) projectors->addWidget(control(row.input1 + input), r + 1, 3 + input);
        projectors->addWidget(control(row.cut), r + 1, 7);
        projectors->addWidget(control(row.show), r + 1, 8);
    }
    projectors->setColumnStretch(9, 1);
    page->addLayout(group(kProjectorTitle, projectors));
    page->addStretch();
}

void ControllerTestPage::ShowChecked(std::span<const int> group, std::optional<int> checked,
                                     std::optional<int64_t> reported) {
    // Every id in `group` must belong to the same QButtonGroup made by MakeRadioGroups; the first
    // button's group stands for all of them.
    QButtonGroup* buttons = controlAs<QAbstractButton>(group.front())->group();
    // An exclusive group keeps one button checked: to show none, exclusivity is off meanwhile.
    buttons->setExclusive(false);
    // With `checked` empty, every button of the row ends up cleared.
    for (int id : group) SetChecked(id, checked && *checked == id);
    buttons->setExclusive(true);
    // A state no button stands for is the console's all the same: the row says what it reported.
    for (int id : group) MarkOutside(id, checked || !reported ? QString() : QString::number(*reported));
}

void ControllerTestPage::OnRefresh(int) {
    const auto value = [this](const schema::Field* field, uint16_t element = 0) {
        return FieldValue({field, element});
    };
    const bool systemOn = value(kSystemPower) != 0;
    // When the system is off, SYSTEM OFF is checked. When it is on, a non-zero start mode checks
    // START MODE #2 ON, otherwise #1.
    ShowChecked(kSystem, !systemOn ? kSystem[0] : value(kStartMode) != 0 ? kSystem[2] : kSystem[1]);
    // The mode value picks its button by index: mode 1 checks MODE #2.
    ShowChecked(kModes, kModes[static_cast<size_t>(value(kMode))]);
    for (const HdmiRow& row : kHdmi) {
        const int64_t input = value(row.route);
        const int ids[] = {row.first, row.first + 1, row.first + 2, row.first + 3};
        // A route of 1..4 checks IN #1..#4, so 3 checks row.first + 2. Any other value checks
        // nothing and marks the row with that value.
        ShowChecked(ids, input >= 1 && input <= 4 ? std::optional(row.first + static_cast<int>(input) - 1) : std::nullopt,
                    input);
    }
    const bool on[2] = {value(kProjectorPower[0]) != 0, value(kProjectorPower[1]) != 0};
    const int64_t input[2] = {value(kProjectorInput[0]), value(kProjectorInput[1])};
    const bool cut[2] = {value(kProjectorCut[0]) != 0, value(kProjectorCut[1]) != 0};
    for (const ProjectorRow& row : kProjectorRows) {
        // All projectors: on when either is, on an input when both are, cut when either is.
        const size_t p = static_cast<size_t>(std::max(row.target - 1, 0));
        const bool all = row.target == 0;
        const bool shownOn = all ? on[0] || on[1] : on[p];
        const bool shownCut = all ? cut[0] || cut[1] : cut[p];
        const std::optional<int64_t> shownInput =
            all && input[0] != input[1] ? std::nullopt : std::optional(input[p]);
        const int power[] = {row.off, row.on};
        const int inputs[] = {row.input1, row.input1 + 1, row.input1 + 2, row.input1 + 3};
        const int picture[] = {row.cut, row.show};
        ShowChecked(power, shownOn ? row.on : row.off);
        // The two projectors on different inputs: no button, and nothing wrong either.
        ShowChecked(inputs, shownInput ? std::optional(row.input1 + static_cast<int>(*shownInput)) : std::nullopt);
        ShowChecked(picture, shownCut ? row.cut : row.show);
    }
    for (const MotorRow& row : kMotors) {
        const int64_t motion = value(row.motion);
        const int ids[] = {row.up, row.stop, row.down};
        // 1 checks UP, 0 STOP and 2 DOWN. A value of 3 checks none and marks the row with "3".
        ShowChecked(ids,
                    motion == 1   ? std::optional(row.up)
                    : motion == 0 ? std::optional(row.stop)
                    : motion == 2 ? std::optional(row.down)
                                  : std::nullopt,
                    motion);
    }
    // The levels and the enabling come after all the radio rows are set.
    RefreshLevels();
    EnableForSystemPower(systemOn);
}

void ControllerTestPage::RefreshLevels() {
    // Without a ready device, the numbers and mute boxes keep what they showed.
    if (!Function().IsDeviceReady()) return;
    // The source volume is the current source's: channel 1..4 from the operating mode.
    const uint16_t elements[] = {static_cast<uint16_t>(FieldValue({kMode})), kMic1, kMic2};
    for (size_t r = 0; r < std::size(kVolumes); ++r) {
        const int64_t volume = FieldValue({kStatusVolume, elements[r]});
        SetNumber(kVolumes[r].edit, static_cast<int>(volume)); // above 99: shown as it is, marked
        SetChecked(kVolumes[r].mute, FieldValue({kStatusMute, elements[r]}) != 0);
    }
}

// With the system off, only the two start buttons are enabled. With it on, everything is enabled
// except those two.
void ControllerTestPage::EnableForSystemPower(bool systemOn) {
    Enable(kSystem[0], systemOn);
    Enable(kSystem[1], !systemOn);
    Enable(kSystem[2], !systemOn);
    for (int id : kModes) Enable(id, systemOn);
    for (const VolumeRow& row : kVolumes) {
        Enable(row.edit, systemOn);
        Enable(row.mute, systemOn);
    }
    for (const HdmiRow& row : kHdmi) EnableRange(row.first, row.first + 3, systemOn);
    for (const ProjectorRow& row : kProjectorRows) {
        for (int id : {row.off, row.on, row.cut, row.show}) Enable(id, systemOn);
        EnableRange(row.input1, row.input1 + 3, systemOn);
    }
    for (const MotorRow& row : kMotors)
        for (int id : {row.up, row.stop, row.down}) Enable(id, systemOn);
}

void ControllerTestPage::OnUserChange(int id) {
    ConsoleFunctions& console = Function();
    if (id == kSystem[0] || id == kSystem[1] || id == kSystem[2]) {
        // The arguments are (on, second start mode). SYSTEM OFF sends (false, false), START MODE
        // #1 ON sends (true, false) and #2 sends (true, true).
        console.SetSystemPower(id != kSystem[0], id == kSystem[2]);
        return;
    }
    if (const auto mode = std::find(kModes.begin(), kModes.end(), id); mode != kModes.end()) {
        // This sends the button's index, so MODE #3 sends 2.
        console.SelectMode(static_cast<uint8_t>(mode - kModes.begin()));
        return;
    }
    for (const VolumeRow& row : kVolumes) {
        if (id != row.mute) continue;
        // Mute when the console's level is not muted, else unmute.
        const bool muted = (console.GetChannelLevel(row.channel) & 0x80) != 0;
        console.SetChannelMute(row.channel, muted ? 0 : 1);
        return;
    }
    for (const HdmiRow& row : kHdmi) {
        if (id >= row.first && id < row.first + 4) {
            // IN #1..#4 send input 1..4 to this row's output. OUT #2's third button sends (2, 3).
            console.RouteHdmi(row.output, static_cast<uint8_t>(id - row.first + 1));
            return;
        }
    }
    for (const ProjectorRow& row : kProjectorRows) {
        // Cut sends 0x21 and show sends 0x22. Input buttons count up from 0x11, so #3 sends 0x13.
        // Target 0 goes to all projectors.
        if (id == row.off || id == row.on) console.ProjectorPower(row.target, id == row.on ? 1 : 0);
        else if (id == row.cut || id == row.show) console.ProjectorCommand(row.target, id == row.cut ? 0x21 : 0x22);
        else if (id >= row.input1 && id < row.input1 + 4)
            console.ProjectorCommand(row.target, static_cast<uint8_t>(0x11 + id - row.input1));
    }
    for (const MotorRow& row : kMotors) {
        // pair is -1 for ids that are not this motor's. Motor #2 (shift 2) DOWN sends select 1 <<
        // 2 = 4 and state 2 << 2 = 8.
        const int pair = id == row.up ? 1 : id == row.down ? 2 : id == row.stop ? 0 : -1;
        if (pair >= 0) console.MotorControl(static_cast<uint8_t>(1 << row.shift), static_cast<uint8_t>(pair << row.shift));
    }
}

// The read-only levels take their row's fixed legend (SOURCE, MIC #1, MIC #2) as their
// screen-reader name. Every other control is left to the framework.
QString ControllerTestPage::AccessibleNameOf(const ControlDef& def) const {
    for (const VolumeRow& row : kVolumes)
        if (def.id == row.edit) return QString::fromLatin1(row.text);
    return {};
}

} // namespace zep
