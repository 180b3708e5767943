#include "utility/pages/system/MotorPage.h"

#include "protocol/schema/Schema.h"
#include "utility/AccessibleNames.h"
#include "utility/Language.h"
#include "utility/controls/ClampingSpinBox.h"
#include "utility/pages/SettingsPanel.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace zep {
namespace {

using schema::FieldRef;
using schema::Ref;

// The measurement buttons of each motor: up, check (down, timing starts) and done (stop).
struct MotorButtons {
    int up;
    int check;
    int done;
};
constexpr MotorButtons kButtons[2] = {{2809, 2810, 2811}, {2812, 2813, 2814}};

// Each interlock occupies ten control numbers from its check box c: c + 1 projector list, c + 2 the
// frame around list and delay, c + 3/4 delay edit and its up-down, c + 5 delay label, c + 6/7 time
// edit and its up-down, c + 8 time label.
struct Interlock {
    int check;
    std::string_view checkKey;
    std::string_view delayKey;
    std::string_view timeKey;
    FieldRef projector1; // the interlock follows projector #1 ...
    FieldRef projector2; // ... or projector #2: at most one of the two is set
    FieldRef delay;
    FieldRef time;
};
constexpr Interlock kInterlocks[] = {
    {2831, "IDC_CHECK_PROJON_MOTOR1", "IDC_STATIC_PROJON_MOTOR1DELAY", "IDC_STATIC_PROJON_MOTOR1TIME",
     Ref("motor.screen_down.projector1"), Ref("motor.screen_down.projector2"), Ref("motor.screen_down.delay"),
     Ref("motor.screen_down.time")},
    {2841, "IDC_CHECK_PROJON_MOTOR2", "IDC_STATIC_PROJON_MOTOR2DELAY", "IDC_STATIC_PROJON_MOTOR2TIME",
     Ref("motor.lift_down.projector1"), Ref("motor.lift_down.projector2"), Ref("motor.lift_down.delay"),
     Ref("motor.lift_down.time")},
    {2851, "IDC_CHECK_PROJOFF_MOTOR1", "IDC_STATIC_PROJOFF_MOTOR1DELAY", "IDC_STATIC_PROJOFF_MOTOR1TIME",
     Ref("motor.screen_up.projector1"), Ref("motor.screen_up.projector2"), Ref("motor.screen_up.delay"),
     Ref("motor.screen_up.time")},
    {2861, "IDC_CHECK_PROJOFF_MOTOR2", "IDC_STATIC_PROJOFF_MOTOR2DELAY", "IDC_STATIC_PROJOFF_MOTOR2TIME",
     Ref("motor.lift_up.projector1"), Ref("motor.lift_up.projector2"), Ref("motor.lift_up.delay"),
     Ref("motor.lift_up.time")},
};
constexpr int kScreenOn = 0, kLiftOn = 1, kScreenOff = 2, kLiftOff = 3;

// A measured run is the lowering time of the motor's on-interlock and the raising time of its
// off-interlock.
constexpr int kMeasuredInterlocks[2][2] = {{kScreenOn, kScreenOff}, {kLiftOn, kLiftOff}};

const Interlock* InterlockOf(int id) {
    for (const Interlock& interlock : kInterlocks)
        if (id == interlock.check || id == interlock.check + 1) return &interlock;
    return nullptr;
}

// MotorControl's bytes: in the select byte the driven motor's pair of bits is 11, the other's 00;
// in the state byte the driven pair is 01 up, 10 down, 00 stop, and the other motor's pair is 11.
enum class Move : uint8_t { Stop = 0, Up = 1, Down = 2 };
uint8_t SelectByte(MotorPage::Motor motor) { return static_cast<uint8_t>(0x03 << (2 * motor)); }
uint8_t StateByte(MotorPage::Motor motor, Move move) {
    return static_cast<uint8_t>((0x0F & ~SelectByte(motor)) | (static_cast<uint8_t>(move) << (2 * motor)));
}

constexpr int kMeasureTickMs = 1000;
// The delays and times: written at once, and again once the value stayed put, each time it changed.
ControlDef Seconds(int id, FieldRef field) {
    return Number(id, id + 1, field).Timing(WriteTiming::AtOnceAndSettled, kEditWriteTimeoutMs);
}

std::vector<ControlDef> MotorControls() {
    std::vector<ControlDef> controls{
        PageHeader(2801, "IDC_PAGEMOTOR_HEADER"),
        Caption(2803, "IDC_STATIC_MOTOR_INTERLOCK_TEST1", TextRole::SectionTitle),
        Caption(2804, "IDC_STATIC_MOTOR_INTERLOCK_TEST2", TextRole::Instruction),
        Caption(2805, "IDC_STATIC_MOTOR_INTERLOCK_TEST3", TextRole::Note),
        Caption(2806, "IDC_STATIC_MOTOR_INTERLOCK_TEST4", TextRole::Note),
        Caption(2807, "IDC_STATIC_MOTOR_INTERLOCK_TEST5", TextRole::Note),
        Caption(2808, "IDC_STATIC_MOTOR_INTERLOCK_TEST6", TextRole::Note),
        Button(2809, "IDC_BUTTON_MOTOR1_UP"),
        Button(2810, "IDC_BUTTON_MOTOR1_DOWN"),
        Button(2811, "IDC_BUTTON_MOTOR1_STOP"),
        Button(2812, "IDC_BUTTON_MOTOR2_UP"),
        Button(2813, "IDC_BUTTON_MOTOR2_DOWN"),
        Button(2814, "IDC_BUTTON_MOTOR2_STOP"),
        Caption(2822, "IDC_STATIC_PROJON_INTERLOCK1", TextRole::SectionTitle),
        Caption(2823, "IDC_STATIC_PROJON_INTERLOCK2", TextRole::Note),
        Caption(2825, "IDC_STATIC_PROJOFF_INTERLOCK1", TextRole::SectionTitle),
        Caption(2826, "IDC_STATIC_PROJOFF_INTERLOCK2", TextRole::Note),
    };
    for (const Interlock& interlock : kInterlocks) {
        const int c = interlock.check;
        // The check box and the projector list stand for a pair of bits: the page writes them.
        controls.push_back({.id = c, .kind = ControlKind::CheckBox, .captionKey = interlock.checkKey,
                            .timing = WriteTiming::ByPage});
        controls.push_back({.id = c + 1, .kind = ControlKind::ComboBox, .timing = WriteTiming::ByPage,
                            .nameKey = "IDS_ACC_INTERLOCK_PROJECTOR"});
        controls.push_back(Seconds(c + 3, interlock.delay));
        controls.push_back(Caption(c + 5, interlock.delayKey, TextRole::Normal));
        controls.push_back(Seconds(c + 6, interlock.time));
        controls.push_back(Caption(c + 8, interlock.timeKey, TextRole::Normal));
    }
    return controls;
}

} // namespace

// The four interlock rows have the same controls: each is named after its row ("Screen down, Delay").
QString MotorPage::AccessibleNameOf(const ControlDef& def) const {
    for (const Interlock& interlock : kInterlocks) {
        const int offset = def.id - interlock.check;
        const char* key = offset == 1 ? "IDS_ACC_INTERLOCK_PROJECTOR"
                          : offset == 3 ? interlock.delayKey.data()
                          : offset == 6 ? interlock.timeKey.data()
                                        : nullptr;
        if (key == nullptr) continue;
        return QStringLiteral("%1, %2").arg(LangText(interlock.checkKey.data()), NameFromLabel(LangText(key)));
    }
    return {};
}

MotorPage::MotorPage(ConsoleFunctions& function, QWidget* parent)
    : SettingsPage(function, MotorControls(), parent) {
    for (Motor motor : {kScreen, kLift}) {
        auto* timer = new QTimer(this);
        timer->setInterval(kMeasureTickMs);
        connect(timer, &QTimer::timeout, this, [this, motor] { OnMeasureTick(motor); });
        measurements_[motor].timer = timer;
    }
    BuildLayout();
    for (Motor motor : {kScreen, kLift}) SetMeasuring(motor, false);
    OnNoConsole();
}

void MotorPage::BuildLayout() {
    auto* page = new QVBoxLayout(this);
    page->setSpacing(10);
    page->addWidget(control(2801));

    // Measuring the run time.
    {
        QFrame* frame = GroupFrame(this);
        auto* box = new QVBoxLayout(frame);
        box->addWidget(control(2803));
        box->addWidget(control(2804));
        auto* steps = new QGridLayout;
        steps->addWidget(control(2805), 0, 0);
        steps->addWidget(control(2806), 0, 1);
        steps->addWidget(control(2807), 1, 0);
        steps->addWidget(control(2808), 1, 1);
        steps->setColumnStretch(0, 1);
        steps->setColumnStretch(1, 1);
        box->addLayout(steps);
        auto* buttons = new QHBoxLayout;
        for (const MotorButtons& motor : kButtons) {
            for (int id : {motor.up, motor.check, motor.done}) {
                control(id)->setMinimumWidth(110);
                buttons->addWidget(control(id));
            }
            buttons->addSpacing(32);
        }
        buttons->addStretch();
        box->addLayout(buttons);
        page->addWidget(frame);
    }

    // The interlocks, those of a projector turning on and those of one turning off.
    const auto interlockGroup = [&](int title, int note, std::initializer_list<int> which) {
        QFrame* frame = GroupFrame(this);
        auto* box = new QVBoxLayout(frame);
        box->addWidget(control(title));
        box->addWidget(control(note));
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(12);
        int row = 0;
        for (int index : which) {
            const int c = kInterlocks[index].check;
            grid->addWidget(control(c), row, 0);
            // List and delay share a frame: they are enabled with the check box, the time is not.
            auto* inner = new QFrame(frame);
            RegisterWidget(c + 2, inner);
            auto* choice = new QHBoxLayout(inner);
            choice->setContentsMargins(0, 0, 0, 0);
            choice->addWidget(control(c + 1));
            choice->addSpacing(12);
            choice->addWidget(control(c + 5));
            controlAs<QSpinBox>(c + 3)->setMinimumWidth(70);
            choice->addWidget(control(c + 3));
            grid->addWidget(inner, row, 1);
            grid->addWidget(control(c + 8), row, 2, Qt::AlignRight);
            controlAs<QSpinBox>(c + 6)->setMinimumWidth(70);
            grid->addWidget(control(c + 6), row, 3);
            ++row;
        }
        grid->setColumnStretch(4, 1);
        box->addLayout(grid);
        page->addWidget(frame);
    };
    interlockGroup(2822, 2823, {kScreenOn, kLiftOn});
    interlockGroup(2825, 2826, {kScreenOff, kLiftOff});
    page->addStretch();
}

void MotorPage::LoadCaptions() {
    SettingsPage::LoadCaptions();
    // The interlocks of both groups share their columns: the widest check box and labels set them.
    for (const int offset : {0, 5, 8}) {
        int widest = 0;
        for (const Interlock& interlock : kInterlocks) {
            QWidget* widget = control(interlock.check + offset);
            widget->setMinimumWidth(0);
            widest = std::max(widest, widget->sizeHint().width());
        }
        for (const Interlock& interlock : kInterlocks) control(interlock.check + offset)->setMinimumWidth(widest);
    }
}

std::vector<std::pair<int, QString>> MotorPage::ComboItems(const ControlDef& def) const {
    if (InterlockOf(def.id) != nullptr)
        return {{0, QStringLiteral("PROJECTOR #1")}, {1, QStringLiteral("PROJECTOR #2")}};
    return SettingsPage::ComboItems(def);
}

void MotorPage::OnRefresh(int) {
    // Consoles before the firmware with a second projector know only projector #1.
    const bool twoProjectors = Has(kInterlocks[0].projector2);
    for (const Interlock& interlock : kInterlocks) {
        const bool second = FieldValue(interlock.projector2) != 0;
        Show(interlock.check + 1, twoProjectors);
        SetComboValue(interlock.check + 1, second ? 1 : 0);
        SetChecked(interlock.check, second || FieldValue(interlock.projector1) != 0);
        EnableInterlock(interlock.check);
    }
}

void MotorPage::OnNoConsole() {
    // The values stay as the console had them; a run being measured ends with the connection.
    StopMeasuring();
}

void MotorPage::OnUserChange(int id) {
    const Interlock* interlock = InterlockOf(id);
    if (interlock == nullptr) return;
    const bool on = IsChecked(interlock->check);
    const int projector = ComboValue(interlock->check + 1).value_or(0);
    StoreField(interlock->projector1, on && projector == 0);
    StoreField(interlock->projector2, on && projector == 1);
    WriteField(interlock->projector1, kClickWriteTimeoutMs);
    EnableInterlock(interlock->check);
}

void MotorPage::EnableInterlock(int checkId) { EnableRange(checkId + 1, checkId + 5, IsChecked(checkId)); }

void MotorPage::OnClicked(int id) {
    if (!MayWrite()) return;
    for (Motor motor : {kScreen, kLift}) {
        const MotorButtons& buttons = kButtons[motor];
        Measurement& measurement = measurements_[motor];
        if (id == buttons.up) {
            Function().MotorControl(SelectByte(motor), StateByte(motor, Move::Up));
            measurement.timer->stop();
            measurement.seconds = 0;
        } else if (id == buttons.check) {
            Function().MotorControl(SelectByte(motor), StateByte(motor, Move::Down));
            SetMeasuring(motor, true);
        } else if (id == buttons.done) {
            Function().MotorControl(SelectByte(motor), StateByte(motor, Move::Stop));
            const int measured = measurement.seconds + 1;
            SetMeasuring(motor, false);
            // A second or less is a slip of the finger, not a run.
            if (measured > 1) TakeMeasuredTime(motor, measured);
        }
    }
}

void MotorPage::OnMeasureTick(Motor motor) { ++measurements_[motor].seconds; }

// Idle: up and check usable, done not. Measuring: only done, and the clock runs.
void MotorPage::SetMeasuring(Motor motor, bool measuring) {
    const MotorButtons& buttons = kButtons[motor];
    Enable(buttons.up, !measuring);
    Enable(buttons.check, !measuring);
    Enable(buttons.done, measuring);
    Measurement& measurement = measurements_[motor];
    measurement.seconds = 0;
    if (measuring) measurement.timer->start();
    else measurement.timer->stop();
}

void MotorPage::StopMeasuring() {
    for (Motor motor : {kScreen, kLift}) SetMeasuring(motor, false);
}

// The measured run becomes the motor's lowering and raising time, written as an edit would write it.
void MotorPage::TakeMeasuredTime(Motor motor, int seconds) {
    for (int index : kMeasuredInterlocks[motor]) {
        const Interlock& interlock = kInterlocks[index];
        auto* spin = controlAs<ClampingSpinBox>(interlock.check + 6);
        SetNumber(interlock.check + 6, std::clamp(seconds, spin->ChoiceMinimum(), spin->ChoiceMaximum()));
        const int64_t before = FieldValue(interlock.time);
        if (StoreFromControl(interlock.check + 6) && FieldValue(interlock.time) != before)
            WriteField(interlock.time, kEditWriteTimeoutMs);
    }
}

} // namespace zep
