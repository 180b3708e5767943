/*
 * Builds the HDMI page: a four-mode by four-output video matrix with an audio list per mode, plus
 * framed groups for HDMI audio, matrix-model resolution, front lamp, output port resolutions,
 * output #1 content and colour space. OnRefresh enables, shows or clears each group from the
 * console model's features. It refills each list whose items depend on the model before showing
 * the stored value. Titles come from "|"-separated language entries with built-in fallbacks. A
 * list change stores its item value masked to the field's width and writes that field.
 */
#include "utility/pages/av/HdmiPage.h"

#include "common/DebugLog.h"
#include "protocol/schema/Schema.h"
#include "utility/AccessibleNames.h"
#include "utility/Language.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace zep {
namespace {

using F = ModelFeature;

using schema::Ref;

constexpr int kHdmiHeader = 10105;
// Front button lamp.
constexpr int kLampFrame = 2281, kLampLabel = 2282, kLampOn = 2283, kLampOff = 2284;
// Matrix: column titles OUT #1..#4 and AUDIO, row titles MODE #1..#4, then per mode the video lists of
// outputs #1..#4 and the audio list, five numbers apart.
constexpr int kMatrixFrame = 10201, kMatrixLabel = 10212;
// kOut4Title is the fourth column title (10203 + 3), enabled by its own feature rather than by the
// matrix.
constexpr int kHdmiColumnTitles = 10203, kOut4Title = 10206, kRowTitles = 10208;
// Each mode takes five numbers, with the audio list as its fifth column: mode 2 output 3 is 10227,
// and mode 2 audio is 10228.
constexpr int VideoList(int mode, int output) { return 10214 + 5 * mode + output; }
constexpr int AudioList(int mode) { return 10218 + 5 * mode; }
// Audio on the HDMI outputs.
constexpr int kAudioFrame = 10106, kAudioLabel = 10107, kAudioNote = 1961;
// The three audio radios are 10108, 10109 and 10110, so the layout loop and EnableRange walk them
// as one range.
constexpr int kAudioMute = 10108, kAudioMix = 10110;
// Audio output port: never shown.
constexpr int kAudioPortLabel = 2134, kAudioPortList = 2135;
// Resolution of the matrix models.
constexpr int kEdidFrame = 10111, kEdidLabel = 10112, kEdidFirst = 1962, kEdidFourth = 1965;
// Resolution of output ports 1 and 2.
constexpr int kPortFrame = 2128, kPortLabel = 2129, kPort1Label = 2130, kPort1List = 2131;
constexpr int kPort2Label = 2132, kPort2List = 2133;
// What HDMI output #1 shows.
constexpr int kOutputFrame = 2120, kOutputLabel = 2121, kOutputFirst = 2122, kOutputLast = 2127;
// Colour space and multiview display.
constexpr int kColourFrame = 1955, kColourLabel = 1956, kOsdList = 1957, kOsdLabel = 1958, kColourList = 1959;

// One field per output, indexed by mode; ComboItems matches a list's field against these to tell
// video lists apart.
constexpr schema::FieldRef kVideoFields[4] = {Ref("hdmi.mode{}.out1"), Ref("hdmi.mode{}.out2"),
                                              Ref("hdmi.mode{}.out3"), Ref("hdmi.mode{}.out4")};

// Label and radio captions of the matrix-model resolution.
std::pair<std::string, std::string> MatrixResolutionKeys(const ConsoleModel& model) {
    // The model's suffix picks its own label and radio keys.
    const std::string suffix(model.matrixResolution);
    return {"IDC_STATIC_HDMI4_EDID_" + suffix, "IDC_RADIO_HDMI4_EDID_" + suffix};
}

// Part `index` of a "|"-separated language entry, or `fallback` when the entry has no such part.
QString Part(const char* key, int index, const QString& fallback = {}) {
    const QStringList parts = LangText(key).split(QLatin1Char('|'));
    // Parts are trimmed, and an index past the last part or a blank part gives the fallback.
    const QString part = index < parts.size() ? parts[index].trimmed() : QString();
    return part.isEmpty() ? fallback : part;
}

std::vector<std::pair<int, QString>> ValueListItems(std::string_view key) {
    std::vector<std::pair<int, QString>> items;
    // An empty key gives no items, so a model without a port value list gets empty port lists.
    if (key.empty()) return items;
    // A field carrying only the value list key, so ValueNames can name the values as it would for
    // a bound field.
    const schema::Field list{.valueList = key};
    for (const auto& [value, name] : schema::ValueNames({&list}, LangTextUtf8))
        items.emplace_back(static_cast<int>(value), QString::fromStdString(name));
    return items;
}

// The bits a value of the field can have: item values from a language file may be wider.
int64_t FieldMask(const schema::Field& field) {
    // A Bits field of width 3 gives mask 7; every other kind keeps the low byte.
    return field.kind == schema::Kind::Bits ? (int64_t{1} << field.width) - 1 : 0xFF;
}

ControlDef List(int id, schema::FieldRef field) {
    return Combo(id, field).Timing(WriteTiming::ByPage, kClickWriteTimeoutMs);
}

// Radios store fixed values: the audio radios store 0, 6 and 5 of hdmi.audio, and the resolution
// radios 0 to 3 of hdmi.resolution, a field the port 1 list shares. The output radios store 0 to 5
// of hdmi.output1.
std::vector<ControlDef> HdmiControls() {
    constexpr schema::FieldRef resolution = Ref("hdmi.resolution");
    constexpr schema::FieldRef audio = Ref("hdmi.audio");
    std::vector<ControlDef> controls{
        PageHeader(kHdmiHeader, "IDC_PAGEHDMI4_HEADER"),
        Caption(kLampLabel, "IDC_STATIC_FRONT_LEDONOFF"),
        Radio(kLampOn, Ref("hdmi.front_lamp"), 0),
        Radio(kLampOff, Ref("hdmi.front_lamp"), 1),
        Caption(kMatrixLabel, "IDC_STATIC_HDMI4_MODE"),
        Caption(kAudioLabel, "IDC_STATIC_HDMI4_AUDIO"),
        Caption(kAudioNote, "IDC_STATIC_HDMI4_AUDIO2", TextRole::Warning),
        Radio(kAudioMute, audio, 0),
        Radio(kAudioMute + 1, audio, 6),
        Radio(kAudioMix, audio, 5),
        Caption(kAudioPortLabel, "IDC_STATIC_HDMI4_AUDIOPORT", TextRole::Normal),
        {.id = kAudioPortList, .kind = ControlKind::ComboBox, .timing = WriteTiming::ByPage},
        Caption(kEdidLabel, {}),
        Caption(kPortLabel, "IDC_STATIC_HDMI_EDID"),
        Caption(kPort1Label, "IDC_STATIC_HDMI_EDID1", TextRole::Normal),
        List(kPort1List, resolution),
        Caption(kPort2Label, "IDC_STATIC_HDMI_EDID2", TextRole::Normal),
        List(kPort2List, Ref("hdmi.port2_resolution")),
        Caption(kOutputLabel, "IDC_STATIC_MATRIX"),
        Caption(kColourLabel, "IDC_STATIC_HDMI_COLOR"),
        List(kColourList, Ref("hdmi.colour")),
        Caption(kOsdLabel, "IDC_STATIC_HDMI_OSD"),
        List(kOsdList, Ref("hdmi.osd")),
    };
    // Column and row titles start empty, and LoadCaptions fills them.
    for (int i = 0; i < 5; ++i) controls.push_back(Caption(kHdmiColumnTitles + i, {}, TextRole::Normal));
    for (int mode = 0; mode < 4; ++mode) {
        controls.push_back(Caption(kRowTitles + mode, {}, TextRole::Normal));
        for (int output = 0; output < 4; ++output)
            controls.push_back(List(VideoList(mode, output), {kVideoFields[output].field, static_cast<uint16_t>(mode)}));
        controls.push_back(List(AudioList(mode), {schema::Get("hdmi.mode{}.audio"), static_cast<uint16_t>(mode)}));
    }
    for (int value = 0; value < 4; ++value) controls.push_back(Radio(kEdidFirst + value, resolution, value));
    for (int value = 0; value <= kOutputLast - kOutputFirst; ++value)
        controls.push_back(Radio(kOutputFirst + value, Ref("hdmi.output1"), value));
    return controls;
}

} // namespace

HdmiPage::HdmiPage(ConsoleFunctions& function, QWidget* parent)
    : SettingsPage(function, HdmiControls(), parent) {
    BuildLayout();
    // The audio output port is not offered by any console.
    Show(kAudioPortLabel, false);
    Show(kAudioPortList, false);
}

// The matrix's twenty lists are named after their mode and column ("MODE #2, OUT #3").
QString HdmiPage::AccessibleNameOf(const ControlDef& def) const {
    // Covers 10214 through AudioList(3) = 10233. With the fallback titles, 10227 is 13 past the
    // first, giving mode 2 and column 3, named "MODE #3, OUT #4". Column 4 is the AUDIO title, and
    // empty titles give no name.
    const int first = VideoList(0, 0);
    if (def.id < first || def.id > AudioList(3)) return {};
    const int mode = (def.id - first) / 5;
    const int column = (def.id - first) % 5;
    const auto* row = controlAs<QLabel>(kRowTitles + mode);
    const auto* title = controlAs<QLabel>(kHdmiColumnTitles + column);
    if (row == nullptr || title == nullptr || row->text().isEmpty() || title->text().isEmpty()) return {};
    return QStringLiteral("%1, %2").arg(NameFromLabel(row->text()), NameFromLabel(title->text()));
}

void HdmiPage::BuildLayout() {
    // A group: its caption over a frame, the frame numbered so the model rules can enable it as a whole.
    // Returns the caption and frame for a row, and the frame's own layout for the content.
    auto group = [this](int frameId, int captionId) {
        auto* frame = new QFrame(this);
        frame->setFrameShape(QFrame::StyledPanel);
        RegisterWidget(frameId, frame);
        auto* outer = new QVBoxLayout;
        outer->addWidget(control(captionId));
        outer->addWidget(frame, 1);
        // The caller adds the outer layout to the page and puts the group's content into the
        // frame's layout.
        return std::pair{outer, new QVBoxLayout(frame)};
    };
    auto* page = new QVBoxLayout(this);
    page->setSpacing(8);
    page->addWidget(control(kHdmiHeader));

    // The matrix: outputs across, modes down.
    auto [matrixGroup, matrixBox] = group(kMatrixFrame, kMatrixLabel);
    auto* matrix = new QGridLayout;
    matrix->setHorizontalSpacing(12);
    for (int i = 0; i < 5; ++i) matrix->addWidget(control(kHdmiColumnTitles + i), 0, 1 + i, Qt::AlignCenter);
    for (int mode = 0; mode < 4; ++mode) {
        matrix->addWidget(control(kRowTitles + mode), mode + 1, 0);
        for (int output = 0; output < 4; ++output) matrix->addWidget(control(VideoList(mode, output)), mode + 1, 1 + output);
        matrix->addWidget(control(AudioList(mode)), mode + 1, 5);
    }
    // Column 0 holds the row titles and keeps its natural width.
    for (int column = 1; column <= 5; ++column) matrix->setColumnStretch(column, 1);
    matrixBox->addLayout(matrix);
    page->addLayout(matrixGroup);

    auto* middle = new QHBoxLayout;
    auto [audioGroup, audio] = group(kAudioFrame, kAudioLabel);
    for (int id = kAudioMute; id <= kAudioMix; ++id) audio->addWidget(control(id));
    audio->addWidget(control(kAudioNote));
    audio->addStretch();
    middle->addLayout(audioGroup, 3);
    auto [edidGroup, edid] = group(kEdidFrame, kEdidLabel);
    for (int id = kEdidFirst; id <= kEdidFourth; ++id) edid->addWidget(control(id));
    edid->addStretch();
    middle->addLayout(edidGroup, 2);
    auto [lampGroup, lamp] = group(kLampFrame, kLampLabel);
    lamp->addWidget(control(kLampOn));
    lamp->addWidget(control(kLampOff));
    lamp->addStretch();
    middle->addLayout(lampGroup, 2);
    page->addLayout(middle);

    auto* bottom = new QHBoxLayout;
    auto [portGroup, ports] = group(kPortFrame, kPortLabel);
    auto* portGrid = new QGridLayout;
    portGrid->addWidget(control(kPort1Label), 0, 0);
    portGrid->addWidget(control(kPort1List), 0, 1);
    portGrid->addWidget(control(kPort2Label), 1, 0);
    portGrid->addWidget(control(kPort2List), 1, 1);
    // Laid out even though the constructor and each refresh hide it.
    portGrid->addWidget(control(kAudioPortLabel), 2, 0);
    portGrid->addWidget(control(kAudioPortList), 2, 1);
    portGrid->setColumnStretch(1, 1);
    ports->addLayout(portGrid);
    ports->addStretch();
    bottom->addLayout(portGroup, 3);
    auto [outputGroup, output] = group(kOutputFrame, kOutputLabel);
    auto* outputGrid = new QGridLayout;
    for (int value = 0; value <= kOutputLast - kOutputFirst; ++value)
        outputGrid->addWidget(control(kOutputFirst + value), value % 3, value / 3);
    output->addLayout(outputGrid);
    output->addStretch();
    bottom->addLayout(outputGroup, 3);
    auto [colourGroup, colour] = group(kColourFrame, kColourLabel);
    colour->addWidget(control(kColourList));
    colour->addWidget(control(kOsdLabel));
    colour->addWidget(control(kOsdList));
    colour->addStretch();
    bottom->addLayout(colourGroup, 2);
    page->addLayout(bottom);
    page->addStretch();
}

void HdmiPage::LoadCaptions() {
    SettingsPanel::LoadCaptions();
    static const char* const kColumnDefaults[] = {"OUT #1", "OUT #2", "OUT #3", "OUT #4", "AUDIO"};
    for (int i = 0; i < 5; ++i)
        SetText(kHdmiColumnTitles + i, Part("IDC_STATIC_HDMI4_MODE01", i, QString::fromLatin1(kColumnDefaults[i])));
    // With no part in the language entry, mode index 1 shows "MODE #2", and column 4 shows
    // "AUDIO".
    for (int mode = 0; mode < 4; ++mode)
        SetText(kRowTitles + mode, Part("IDC_STATIC_HDMI4_MODE10", mode, QStringLiteral("MODE #%1").arg(mode + 1)));
    // The resolution texts depend on the model, so they are also set again at each refresh.
    ShowResolutionTexts();
}

void HdmiPage::ShowResolutionTexts() {
    const auto [label, radios] = MatrixResolutionKeys(Model());
    SetText(kEdidLabel, LangText(label.c_str()));
    for (int i = 0; i < 4; ++i) SetText(kEdidFirst + i, Part(radios.c_str(), i));
}

std::vector<std::pair<int, QString>> HdmiPage::ComboItems(const ControlDef& def) const {
    const ConsoleModel& model = Model();
    // Three items valued 1 to 3, for a list that stays hidden.
    if (def.id == kAudioPortList) {
        std::vector<std::pair<int, QString>> items;
        for (int i = 0; i < 3; ++i)
            items.emplace_back(i + 1, Part("IDC_COMBO_HDMI4_AUDIOPORT", i, QStringLiteral("OUT #%1").arg(i + 1)));
        return items;
    }
    if (def.id == kPort1List || def.id == kPort2List) {
        std::vector<std::pair<int, QString>> items = ValueListItems(model.portResolutions);
        // Output port 1 offers the values up to 14 only.
        if (def.id == kPort1List) std::erase_if(items, [](const auto& item) { return item.first > 14; });
        return items;
    }
    const bool video = std::any_of(std::begin(kVideoFields), std::end(kVideoFields),
                                   [&def](schema::FieldRef field) { return field.field == def.field.field; });
    const bool audio = def.field.field == schema::Get("hdmi.mode{}.audio");
    if (!video && !audio) return SettingsPanel::ComboItems(def);
    // A non-matrix model gets no items in any matrix list.
    if (!model.Has(F::Matrix)) return {};
    std::vector<std::pair<int, QString>> items = SettingsPanel::ComboItems(def);
    // The matrix with a scaler routes its four inputs only: no CUT, no NO SEL.
    if (video && model.Has(F::Scaler)) std::erase_if(items, [](const auto& item) { return item.first < 1 || item.first > 4; });
    return items;
}

// A checked button in an exclusive QButtonGroup cannot be unchecked, so exclusivity is lifted
// around each uncheck and then restored. A button without a group is unchecked directly.
void HdmiPage::UncheckRadios(int first, int last) {
    for (int id = first; id <= last; ++id) {
        auto* button = controlAs<QAbstractButton>(id);
        QButtonGroup* group = button->group();
        if (group) group->setExclusive(false);
        SetChecked(id, false);
        if (group) group->setExclusive(true);
    }
}

void HdmiPage::OnRefresh(int) {
    const ConsoleModel& model = Model();
    const bool matrix = model.Has(F::Matrix);
    const bool dualPort = model.Has(F::SecondOutputPort);

    // The multiview display is a service setting: shown only with the debug log on.
    Show(kOsdLabel, DebugLogEnabled() && dualPort);
    Show(kOsdList, DebugLogEnabled() && dualPort);

    // 2281 to 2284 are the frame, label and both radios, enabled for every model.
    EnableRange(kLampFrame, kLampOff, true);

    // Matrix.
    Enable(kMatrixFrame, matrix);
    Enable(kMatrixLabel, matrix);
    // The fourth column's title follows FourthOutput, and the others follow the matrix feature.
    for (int i = 0; i < 5; ++i)
        Enable(kHdmiColumnTitles + i, kHdmiColumnTitles + i == kOut4Title ? model.Has(F::FourthOutput) : matrix);
    for (int mode = 0; mode < 4; ++mode) {
        Enable(kRowTitles + mode, matrix);
        for (int output = 0; output < 4; ++output) {
            const int id = VideoList(mode, output);
            // Refilled before ShowField, so the items match the current model when the stored
            // value is selected.
            FillCombo(id);
            // An output at or above the model's matrixOutputs is disabled and cleared. With 2,
            // outputs #3 and #4 are empty in every mode.
            const bool usable = output < model.matrixOutputs;
            Enable(id, usable);
            if (usable) ShowField(id);
            else SetComboValue(id, std::nullopt);
        }
        FillCombo(AudioList(mode));
        Enable(AudioList(mode), matrix);
        if (matrix) ShowField(AudioList(mode));
        else SetComboValue(AudioList(mode), std::nullopt);
    }

    // Audio on the HDMI outputs: usable on the models that embed it, shown also on every matrix.
    const bool audioUsable = model.Has(F::HdmiAudio);
    for (int id : {kAudioFrame, kAudioLabel, kAudioNote}) Enable(id, audioUsable);
    EnableRange(kAudioMute, kAudioMix, audioUsable);
    // Unchecked only when neither feature applies, so a matrix model without HDMI audio keeps
    // whichever radio is checked, though disabled.
    if (!audioUsable && !matrix) UncheckRadios(kAudioMute, kAudioMix);

    // Hidden again at each refresh, as in the constructor.
    Show(kAudioPortLabel, false);
    Show(kAudioPortList, false);
    Enable(kAudioPortLabel, false);
    Enable(kAudioPortList, false);

    // Matrix-model resolution: the fourth choice exists on the matrix with a scaler only.
    for (int id : {kEdidFrame, kEdidLabel}) Enable(id, matrix);
    // The first three resolution radios follow the matrix. The fourth follows Scaler alone and is
    // hidden and unchecked without it.
    EnableRange(kEdidFirst, kEdidFourth - 1, matrix);
    const bool scaler = model.Has(F::Scaler);
    Enable(kEdidFourth, scaler);
    Show(kEdidFourth, scaler);
    if (!scaler) UncheckRadios(kEdidFourth, kEdidFourth);

    // Output port resolution.
    for (int id : {kPortFrame, kPortLabel, kPort1Label, kPort1List}) Enable(id, !matrix);
    Enable(kPort2Label, dualPort);
    Enable(kPort2List, dualPort);
    FillCombo(kPort1List);
    FillCombo(kPort2List);
    // Port 1 shows its value on every model, even when disabled on a matrix; it shares
    // hdmi.resolution with the resolution radios.
    ShowField(kPort1List);
    if (dualPort) ShowField(kPort2List);
    else SetComboValue(kPort2List, std::nullopt);

    // What HDMI output #1 shows.
    EnableRange(kOutputFrame, kOutputLast, model.Has(F::Multiview));
    // Without Multiview, no output radio stays checked.
    if (!model.Has(F::Multiview)) UncheckRadios(kOutputFirst, kOutputLast);

    // Colour space and multiview display.
    for (int id : {kColourFrame, kColourLabel, kColourList, kOsdLabel, kOsdList}) Enable(id, dualPort);
    FillCombo(kColourList);
    FillCombo(kOsdList);
    if (dualPort) {
        ShowField(kColourList);
        ShowField(kOsdList);
    } else {
        SetComboValue(kColourList, std::nullopt);
        SetComboValue(kOsdList, std::nullopt);
    }

    // Resolution captions are read again here because their keys come from the current model.
    ShowResolutionTexts();
}

void HdmiPage::OnUserChange(int id) {
    const ControlDef* def = Def(id);
    const std::optional<int> value = ComboValue(id);
    // Only a bound control with a combo value is stored and written; every other change ends here.
    if (def == nullptr || !def->IsBound() || !value) return;
    // An item value from the language file wider than its field keeps only the field's bits.
    StoreField(def->field, *value & FieldMask(*def->field.field));
    WriteField(def->field, def->writeTimeoutMs);
}

} // namespace zep
