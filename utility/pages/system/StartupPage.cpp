/*
 * Builds the start-up settings page. StartupControls lists every control with its id and the
 * schema field it edits, the constructor hands that list to SettingsPage, and BuildLayout then
 * places the created controls by id into frames, rows and grids. After each refresh the
 * amplifier-delay group is shown only when the console has the delay control, and the sensor's two
 * start-mode radios are enabled only while the sensor-switches-power box is set. A user change to
 * that box re-runs the same rule, and with no console the amplifier group is hidden.
 */
#include "utility/pages/system/StartupPage.h"

#include "protocol/schema/Schema.h"
#include "utility/pages/SettingsPanel.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zep {
namespace {

using schema::Ref;

// Not a control from StartupControls but the frame registered in BuildLayout; together with 2119
// it bounds the range that ShowRange shows or hides as one group.
constexpr int kAmpDelayFrame = 2115;
// The amplifier-delay number control; whether the console has it decides whether its whole group
// is shown.
constexpr int kAmpDelay = 2117;
constexpr int kSensorSystemPower = 2191;

// Audio input and USB host of each source mode: radio buttons from 2143 + 4m (audio) and 2163 + 4m
// (USB), for the values 0, 1, 2 in that order; labels at 2142 + 4m and 2162 + 4m.
constexpr schema::FieldRef kAudioFields[4] = {Ref("startup.audio.pc"), Ref("startup.audio.laptop"),
                                              Ref("startup.audio.aux1"), Ref("startup.audio.aux2")};
// Both arrays are indexed by source mode 0..3 in the order PC, laptop, AUX1, AUX2, and the loop in
// StartupControls depends on each holding exactly four entries.
constexpr schema::FieldRef kUsbFields[4] = {Ref("startup.usb.pc"), Ref("startup.usb.laptop"), Ref("startup.usb.aux1"),
                                            Ref("startup.usb.aux2")};

// The fixed controls come first, then the loop appends a caption and three radios per mode for
// audio and for USB.
std::vector<ControlDef> StartupControls() {
    constexpr schema::FieldRef powerOn = Ref("startup.power_on_state");
    std::vector<ControlDef> controls{
        PageHeader(2101, "IDC_PAGESTARTUP_HEADER"),
        Check(1811, Ref("startup.pad_beep")),
        Check(1821, Ref("startup.aux_hdmi_toggle")),
        Caption(2111, "IDC_STATIC_STARTUP_POWERON"),
        Radio(2112, powerOn, 0),
        Radio(2113, powerOn, 1),
        Radio(2114, powerOn, 2),
        Caption(2116, "IDC_STATIC_AMP_DELAY"),
        // The field holds five bits: the edit offers exactly 0..31 seconds.
        Number(kAmpDelay, 2118, Ref("startup.amp_delay")),
        Caption(2119, "IDC_STATIC_AMP_DELAY2", TextRole::Note),
        Caption(2141, "IDC_STATIC_AUDIO"),
        Caption(2161, "IDC_STATIC_USB"),
        Caption(2181, "IDC_STATIC_SENSOR"),
        Caption(2182, "IDC_STATIC_SENSOR_TYPE", TextRole::Normal),
        Radio(2183, Ref("startup.sensor.contact"), 0),
        Radio(2184, Ref("startup.sensor.contact"), 1),
        Caption(2185, "IDC_STATIC_SENSOR_TRIGGER", TextRole::Normal),
        Radio(2186, Ref("startup.sensor.trigger"), 0),
        Radio(2187, Ref("startup.sensor.trigger"), 1),
        Caption(2188, "IDC_STATIC_SENSOR_ACTIVE", TextRole::Normal),
        Check(2189, Ref("startup.sensor.mute")),
        Check(2190, Ref("startup.sensor.pd_contact")),
        Check(kSensorSystemPower, Ref("startup.sensor.system_power")),
        Radio(2192, Ref("startup.sensor.start_mode"), 0),
        Radio(2193, Ref("startup.sensor.start_mode"), 1),
    };
    // Each mode takes four ids: one caption and three radios. For m = 2 (AUX1) the audio caption
    // is 2150 with radios 2151, 2152, 2153 for values 0, 1, 2, and the USB caption is 2170 with
    // radios 2171..2173, so no two modes share an id.
    for (int m = 0; m < 4; ++m) {
        controls.push_back(Caption(2142 + 4 * m, kAudioFields[m]->caption, TextRole::Normal));
        controls.push_back(Caption(2162 + 4 * m, kUsbFields[m]->caption, TextRole::Normal));
        for (int value = 0; value < 3; ++value) {
            controls.push_back(Radio(2143 + 4 * m + value, kAudioFields[m], value));
            controls.push_back(Radio(2163 + 4 * m + value, kUsbFields[m], value));
        }
    }
    return controls;
}

} // namespace

// The base class creates the controls from the list before BuildLayout places them. OnNoConsole
// runs last so the amplifier group starts hidden until a refresh shows it.
StartupPage::StartupPage(ConsoleFunctions& function, QWidget* parent)
    : SettingsPage(function, StartupControls(), parent) {
    BuildLayout();
    OnNoConsole();
}

void StartupPage::BuildLayout() {
    auto* page = new QVBoxLayout(this);
    page->setSpacing(8);
    page->addWidget(control(2101));

    auto* pad = new QHBoxLayout;
    pad->addWidget(control(1811));
    pad->addSpacing(24);
    pad->addWidget(control(1821));
    pad->addStretch();
    page->addLayout(pad);

    // Power-on state and amplifier delay side by side.
    auto* top = new QHBoxLayout;
    {
        auto* box = new QVBoxLayout;
        box->addWidget(control(2111));
        QFrame* frame = GroupFrame(this);
        auto* radios = new QHBoxLayout(frame);
        for (int id : {2112, 2113, 2114}) radios->addWidget(control(id));
        radios->addStretch();
        box->addWidget(frame);
        top->addLayout(box, 3);
    }
    {
        // A frameless frame registered under kAmpDelayFrame, so the caption and the inner frame
        // can be shown or hidden together with the delay controls.
        QFrame* frame = GroupFrame(this);
        frame->setFrameShape(QFrame::NoFrame);
        RegisterWidget(kAmpDelayFrame, frame);
        auto* box = new QVBoxLayout(frame);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(control(2116));
        QFrame* inner = GroupFrame(frame);
        auto* row = new QHBoxLayout(inner);
        // Gives the spin box a usable width before the note next to it takes up the rest of the
        // row.
        controlAs<QSpinBox>(2117)->setMinimumWidth(64);
        row->addWidget(control(2117));
        row->addWidget(control(2119), 1);
        box->addWidget(inner);
        top->addWidget(frame, 2);
    }
    page->addLayout(top);

    // Audio input and USB host of each source mode: the value-0 button stands last in each row.
    auto* routing = new QHBoxLayout;
    // Each tuple holds the section caption id, the first label id and the first button id. For the
    // audio mode m = 1 the row is label 2146, then buttons 2148 (value 1), 2149 (value 2) and 2147
    // (value 0).
    for (const auto& [caption, labelBase, buttonBase] :
         {std::tuple{2141, 2142, 2143}, std::tuple{2161, 2162, 2163}}) {
        auto* box = new QVBoxLayout;
        box->addWidget(control(caption));
        QFrame* frame = GroupFrame(this);
        auto* grid = new QGridLayout(frame);
        for (int m = 0; m < 4; ++m) {
            grid->addWidget(control(labelBase + 4 * m), m, 0);
            grid->addWidget(control(buttonBase + 4 * m + 1), m, 1);
            grid->addWidget(control(buttonBase + 4 * m + 2), m, 2);
            grid->addWidget(control(buttonBase + 4 * m + 0), m, 3);
        }
        // The empty fifth column takes all the spare width, which keeps the radios packed to the
        // left.
        grid->setColumnStretch(4, 1);
        box->addWidget(frame);
        routing->addLayout(box, 1);
    }
    page->addLayout(routing);

    // The door / presence sensor.
    page->addWidget(control(2181));
    // Row 0 holds the contact type, row 1 the trigger, row 2 the active options. Row 3 puts the
    // system-power box in column 1 and the start-mode radios from column 2 on.
    QFrame* sensorFrame = GroupFrame(this);
    auto* sensor = new QGridLayout(sensorFrame);
    sensor->addWidget(control(2182), 0, 0);
    sensor->addWidget(control(2183), 0, 1);
    sensor->addWidget(control(2184), 0, 2);
    sensor->addWidget(control(2185), 1, 0);
    sensor->addWidget(control(2186), 1, 1);
    sensor->addWidget(control(2187), 1, 2);
    sensor->addWidget(control(2188), 2, 0);
    sensor->addWidget(control(2189), 2, 1);
    sensor->addWidget(control(2190), 2, 2);
    sensor->addWidget(control(kSensorSystemPower), 3, 1);
    auto* startMode = new QHBoxLayout;
    startMode->addWidget(control(2192));
    startMode->addWidget(control(2193));
    startMode->addStretch();
    // The start-mode row spans columns 2 and 3; column 3 is the stretching one.
    sensor->addLayout(startMode, 3, 2, 1, 2);
    sensor->setColumnStretch(3, 1);
    page->addWidget(sensorFrame);
    page->addStretch();
}

// The section number is ignored, so every refresh re-applies both rules.
void StartupPage::OnRefresh(int) {
    // The amplifier delay exists from a firmware on.
    ShowRange(kAmpDelayFrame, 2119, Has(kAmpDelay));
    EnableSensorStartMode();
}

// Without a console the amplifier group stays hidden, whatever a previous console had.
void StartupPage::OnNoConsole() { ShowRange(kAmpDelayFrame, 2119, false); }

// Only the system-power box feeds another rule on this page; other changes need no update here.
void StartupPage::OnUserChange(int id) {
    if (id == kSensorSystemPower) EnableSensorStartMode();
}

// The start-mode radios are enabled only while the stored field for sensor-switches-power is
// nonzero.
void StartupPage::EnableSensorStartMode() {
    const bool sensorSwitchesPower = FieldValue(Ref("startup.sensor.system_power")) != 0;
    Enable(2192, sensorSwitchesPower);
    Enable(2193, sensorSwitchesPower);
}

} // namespace zep
