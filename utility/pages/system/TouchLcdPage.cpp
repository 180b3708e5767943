/*
 * Builds the touch-pad settings page: the pad's wake-up hold time, its start mode with password
 * and screen-off options, the screen saver, auto shutdown, and a power-saving group with
 * input-loss shutdown, the console clock and three off and three on schedule rows.
 * TouchLcdControls lists every control with its schema field, and BuildLayout places them and
 * records the grids whose number boxes AlignNumberColumn lines up. Refreshes and user changes run
 * small Enable rules that read field values. ShowClock uses the last clock and whether the console
 * is ready to decide which schedule and clock controls are shown and enabled. A new password is
 * typed into a separate editor and StorePassword writes it as four bytes.
 */
#include "utility/pages/system/TouchLcdPage.h"

#include "protocol/LinkInformation.h"
#include "protocol/schema/Schema.h"
#include "utility/Language.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace zep {
namespace {

using schema::Ref;

// Not a control from the list but the frame registered in BuildLayout around the mode-selection
// options, so EnableModeSelect can enable or disable the group as a whole.
constexpr int kModeSelectFrame = 1911;
constexpr int kOptionIndent = 24; // options under the choice they belong to
constexpr int kModeSelect = 1910;
constexpr int kPasswordOn = 1912;
constexpr int kPasswordShown = 1913;
constexpr int kPasswordChange = 1915;
constexpr int kPasswordNew = 1916;
constexpr int kPasswordOk = 1917;
constexpr int kPasswordCancel = 1918;
constexpr int kScreenOff = 1919;
constexpr int kSaver = 1924;
constexpr int kSaverTest = 1928;
constexpr int kAutoShutdown = 1935;
constexpr int kPowerSavingFrame = 1830;
constexpr int kPowerSavingCaption = 1831;
// The clock and schedule controls: 1832-1853 (with the logo clock 1850) and 1861-1875.
constexpr int kClockFirst = 1832;
// These two ranges cover all schedule ids: the off rows 1832..1849, the logo clock 1850, the first
// on row's label, picker and system box 1851..1853, and the rest of the on rows 1861..1875.
// Enabling the clock range therefore also enables or disables the logo clock box.
constexpr int kClockLast = 1853;
constexpr int kScheduleTailFirst = 1861;
constexpr int kScheduleTailLast = 1875;
constexpr int kLogoClock = 1850;
constexpr int kInputLoss = 1854;
constexpr int kInputLossLast = 1857;
constexpr int kClockButton = 1858;
constexpr int kRtcEnable = 1859;
constexpr int kRtcInitialise = 1860;

// One schedule row: its label, time picker and four switches.
struct ScheduleRow {
    // The fields follow the order of kOffRows' initialisers. Off row 0 has system 1834, lights
    // 1835, doors 1836 and ext protocol 1837, so the layout order system, lights, doors, ext runs
    // through ascending ids.
    int label, picker, system, extProtocol, lights, doors;
};
constexpr std::array<ScheduleRow, 3> kOffRows{{{1832, 1833, 1834, 1837, 1835, 1836},
                                               {1838, 1839, 1840, 1843, 1841, 1842},
                                               {1844, 1845, 1846, 1849, 1847, 1848}}};
// The first on row is split across both id ranges: 1851..1853 sit after the logo clock, and its
// other three switches are 1861..1863.
constexpr std::array<ScheduleRow, 3> kOnRows{{{1851, 1852, 1853, 1861, 1862, 1863},
                                              {1864, 1865, 1866, 1867, 1868, 1869},
                                              {1870, 1871, 1872, 1873, 1874, 1875}}};

// Element `element` of an array field.

struct ScheduleFields {
    // Each ref names an array field, and Element picks the entry for a row's index.
    schema::FieldRef time, system, extProtocol, lights, doors;
};
constexpr ScheduleFields kOffFields{Ref("touchlcd.schedule.off{}.time"), Ref("touchlcd.schedule.off{}.system"),
                                    Ref("touchlcd.schedule.off{}.ext_protocol"), Ref("touchlcd.schedule.off{}.lights"),
                                    Ref("touchlcd.schedule.off{}.doors")};
constexpr ScheduleFields kOnFields{Ref("touchlcd.schedule.on{}.time"), Ref("touchlcd.schedule.on{}.system"),
                                   Ref("touchlcd.schedule.on{}.ext_protocol"), Ref("touchlcd.schedule.on{}.lights"),
                                   Ref("touchlcd.schedule.on{}.doors")};

// For each of the three rows this appends a caption taken from the time field's caption for that
// index, a time picker, and four check boxes in the order system, lights, doors, ext protocol.
void AddScheduleControls(std::vector<ControlDef>& controls, const std::array<ScheduleRow, 3>& rows,
                         const ScheduleFields& fields) {
    for (uint16_t index = 0; index < rows.size(); ++index) {
        const ScheduleRow& row = rows[index];
        // A switch writes its row's word at once, with the short time-out of the schedules.
        const auto box = [&](int id, schema::FieldRef field) {
            return Check(id, Element(field, index)).Timeout(kEditWriteTimeoutMs);
        };
        controls.push_back(Caption(row.label, fields.time->CaptionOf(index), TextRole::Normal));
        controls.push_back(TimeField(row.picker, Element(fields.time, index)));
        controls.push_back(box(row.system, fields.system));
        controls.push_back(box(row.lights, fields.lights));
        controls.push_back(box(row.doors, fields.doors));
        controls.push_back(box(row.extProtocol, fields.extProtocol));
    }
}

// The fixed controls come first, then the three off rows and then the three on rows are appended.
std::vector<ControlDef> TouchLcdControls() {
    std::vector<ControlDef> controls{
        PageHeader(1801, "IDC_PAGETOUCHLCD_HEADER"),
        Caption(1902, "IDC_STATIC_LCDSTART", TextRole::SectionTitle),
        Caption(1903, "IDC_STATIC_LCDSTART_TIME"),
        Number(1904, 1905, Ref("touchlcd.pad.hold_seconds")),
        Caption(1906, "IDC_STATIC_LCDSTART_TIME_SEC", TextRole::Normal),
        Caption(1907, "IDC_STATIC_LCDSTART_TIME_DESC", TextRole::Note),
        Caption(1908, "IDC_STATIC_LCDMODE"),
        Radio(1909, Ref("touchlcd.pad.start_mode"), 0),
        Radio(kModeSelect, Ref("touchlcd.pad.start_mode"), 1),
        Check(kPasswordOn, Ref("touchlcd.password.on")),
        Caption(1914, "IDC_STATIC_LCDPASSWD", TextRole::Normal),
        // Shown masked; a new password goes through the editor below it.
        TextField(kPasswordShown, Ref("touchlcd.password.code")).Timing(WriteTiming::ByPage, kClickWriteTimeoutMs),
        Button(kPasswordChange, "IDC_BUTTON_LCDPASSWD_CHANGE"),
        {.id = kPasswordNew, .kind = ControlKind::TextEdit, .timing = WriteTiming::ByPage,
         .nameKey = "IDC_STATIC_LCDPASSWD"},
        Button(kPasswordOk, "IDC_BUTTON_LCDPASSWD_OK"),
        Button(kPasswordCancel, "IDC_BUTTON_LCDPASSWD_CANCEL"),
        Check(kScreenOff, Ref("touchlcd.screen_off.on")),
        Number(1920, 1921, Ref("touchlcd.screen_off.seconds")),
        Caption(1922, "IDC_STATIC_LCDSTARTSAVER_TIME_SEC", TextRole::Normal),
        Check(kSaver, Ref("touchlcd.saver.on")),
        Number(1925, 1926, Ref("touchlcd.saver.minutes")),
        Caption(1927, "IDC_STATIC_LCDSCRSAVER_TIME_MIN", TextRole::Normal),
        Button(kSaverTest, "IDC_BUTTON_LCDSCRSAVER_TEST"),
        Check(1929, Ref("touchlcd.saver.password")),
        Check(kAutoShutdown, Ref("touchlcd.auto_shutdown.on")),
        Number(1936, 1937, Ref("touchlcd.auto_shutdown.seconds")),
        Caption(1938, "IDC_STATIC_LCDCLOSESAVER_TIME_SEC", TextRole::Normal),
        Caption(kPowerSavingCaption, "IDC_STATIC_PWRSAVER", TextRole::SectionTitle),
        Check(kInputLoss, Ref("touchlcd.input_loss.on")),
        Number(1855, 1856, Ref("touchlcd.input_loss.minutes")),
        Caption(kInputLossLast, "IDC_STATIC_INPUTLOSS_SYSTEMPWR_TIME", TextRole::Normal),
        // Its text is the console's clock, formatted by the key IDC_BUTTON_RTC_TIMESET.
        Button(kClockButton, {}),
        Check(kLogoClock, Ref("touchlcd.clock.logo")),
        Button(kRtcEnable, "IDC_BUTTON_RTC_ENABLE"),
        Button(kRtcInitialise, "IDC_BUTTON_RTC_INIT"),
    };
    AddScheduleControls(controls, kOffRows, kOffFields);
    AddScheduleControls(controls, kOnRows, kOnFields);
    return controls;
}

// An edit of a number with its unit, a fixed width for the number.
QHBoxLayout* NumberWithUnit(QWidget* edit, QWidget* unit) {
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    edit->setFixedWidth(72);
    row->addWidget(edit);
    row->addWidget(unit);
    return row;
}

// Title and text both come from the same key; any answer other than Yes gives false.
bool AskYesNo(QWidget* parent, const char* key) {
    return QMessageBox::question(parent, LangCaption(key), LangMessage(key), QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

// A date a calendar has: the console reports impossible fields when its clock chip has lost its time.
bool IsValidClock(const DeviceClock& clock) {
    return clock.month >= 1 && clock.month <= 12 && clock.day >= 1 && clock.day <= 31 && clock.hour <= 23 &&
           clock.minute <= 59 && clock.second <= 59;
}

} // namespace

// askQuestion starts as AskYesNo and can be replaced; ShowClock's clock question goes through it.
// The shown password is read-only and masked. After the layout is built, the editor is closed, the
// RTC buttons are hidden and OnNoConsole shows an empty clock.
TouchLcdPage::TouchLcdPage(ConsoleFunctions& function, QWidget* parent)
    : SettingsPage(function, TouchLcdControls(), parent), askQuestion(AskYesNo) {
    auto* shown = controlAs<QLineEdit>(kPasswordShown);
    shown->setReadOnly(true);
    shown->setEchoMode(QLineEdit::Password);
    auto* entry = controlAs<QLineEdit>(kPasswordNew);
    entry->setMaxLength(4);
    // The pattern accepts 0 to 4 digits, so partial and empty entries can be typed; pressing
    // Return acts like the OK button.
    entry->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), entry));
    connect(entry, &QLineEdit::returnPressed, this, [this] { OnClicked(kPasswordOk); });
    BuildLayout();
    OpenPasswordEditor(false);
    ShowRtcButtons(false);
    OnNoConsole();
}

// Places each control by id. Every grid whose column 0 holds captions before a number box is
// recorded in numberGrids_ together with how far its column 0 is indented.
void TouchLcdPage::BuildLayout() {
    auto* page = new QVBoxLayout(this);
    page->setSpacing(8);
    page->addWidget(control(1801));

    // The pad: waking up, the mode selection with its password, the savers. Every time's number
    // box stands in one column (numberGrids_, AlignNumberColumn), here and in the power saving below.
    page->addWidget(control(1902));
    QFrame* padFrame = GroupFrame(this);
    auto* pad = new QVBoxLayout(padFrame);
    {
        auto* hold = new QGridLayout;
        qobject_cast<QLabel*>(control(1903))->setWordWrap(false);
        hold->addWidget(control(1903), 0, 0);
        auto* holdTime = NumberWithUnit(control(1904), control(1906));
        holdTime->addSpacing(12);
        holdTime->addWidget(control(1907), 1);
        hold->addLayout(holdTime, 0, 1);
        hold->setColumnStretch(1, 1);
        pad->addLayout(hold);
        numberGrids_.push_back({hold, 0});
    }
    pad->addWidget(control(1908));
    {
        auto* modes = new QHBoxLayout;
        modes->addWidget(control(1909));
        modes->addSpacing(24);
        modes->addWidget(control(kModeSelect));
        modes->addStretch();
        pad->addLayout(modes);
    }
    {
        // The options of the mode selection, indented under it.
        auto* options = new QFrame(padFrame);
        // Registered so EnableModeSelect can enable the whole options frame with one id.
        RegisterWidget(kModeSelectFrame, options);
        auto* box = new QGridLayout(options);
        box->setContentsMargins(kOptionIndent, 0, 0, 0);
        box->addWidget(control(kPasswordOn), 0, 0);
        auto* password = new QHBoxLayout;
        password->addWidget(control(1914));
        control(kPasswordShown)->setFixedWidth(64);
        password->addWidget(control(kPasswordShown));
        password->addWidget(control(kPasswordChange));
        control(kPasswordNew)->setFixedWidth(64);
        password->addWidget(control(kPasswordNew));
        password->addWidget(control(kPasswordOk));
        password->addWidget(control(kPasswordCancel));
        password->addStretch();
        box->addLayout(password, 0, 1);
        box->addWidget(control(kScreenOff), 1, 0);
        auto* screenOff = NumberWithUnit(control(1920), control(1922));
        screenOff->addStretch();
        box->addLayout(screenOff, 1, 1);
        box->setColumnStretch(1, 1);
        pad->addWidget(options);
        // This grid's content margin shifts its column 0 right by kOptionIndent, and the recorded
        // indent lets AlignNumberColumn take that into account.
        numberGrids_.push_back({box, kOptionIndent});
    }
    {
        auto* savers = new QGridLayout;
        savers->addWidget(control(kSaver), 0, 0);
        auto* saver = NumberWithUnit(control(1925), control(1927));
        saver->addSpacing(12);
        saver->addWidget(control(kSaverTest));
        saver->addStretch();
        savers->addLayout(saver, 0, 1);
        auto* saverPassword = new QHBoxLayout;
        // Row 1 of this grid holds a layout, not a widget, in column 0, so AlignNumberColumn
        // leaves it out of the widest-caption count.
        saverPassword->addSpacing(kOptionIndent);
        saverPassword->addWidget(control(1929));
        savers->addLayout(saverPassword, 1, 0, 1, 2);
        savers->addWidget(control(kAutoShutdown), 2, 0);
        auto* close = NumberWithUnit(control(1936), control(1938));
        close->addStretch();
        savers->addLayout(close, 2, 1);
        savers->setColumnStretch(1, 1);
        pad->addLayout(savers);
        numberGrids_.push_back({savers, 0});
    }
    page->addWidget(padFrame);

    // Power saving: no input signal, the clock and the schedules.
    page->addWidget(control(kPowerSavingCaption));
    QFrame* savingFrame = GroupFrame(this);
    RegisterWidget(kPowerSavingFrame, savingFrame);
    auto* saving = new QVBoxLayout(savingFrame);
    {
        auto* inputLoss = new QGridLayout;
        inputLoss->addWidget(control(kInputLoss), 0, 0);
        auto* inputLossTime = NumberWithUnit(control(1855), control(kInputLossLast));
        inputLossTime->addStretch();
        inputLoss->addLayout(inputLossTime, 0, 1);
        inputLoss->setColumnStretch(1, 1);
        saving->addLayout(inputLoss);
        numberGrids_.push_back({inputLoss, 0});
    }
    {
        auto* clock = new QHBoxLayout;
        clock->addWidget(control(kClockButton));
        clock->addSpacing(16);
        clock->addWidget(control(kLogoClock));
        clock->addStretch();
        clock->addWidget(control(kRtcEnable));
        clock->addWidget(control(kRtcInitialise));
        saving->addLayout(clock);
    }
    auto* schedules = new QGridLayout;
    schedules->setHorizontalSpacing(16);
    int line = 0;
    // Rows 0..2 are the off schedules and rows 3..5 the on schedules. The columns are label,
    // picker, system, lights, doors and ext protocol, and column 6 takes the spare width.
    for (const auto* rows : {&kOffRows, &kOnRows}) {
        for (const ScheduleRow& row : *rows) {
            schedules->addWidget(control(row.label), line, 0);
            control(row.picker)->setFixedWidth(80);
            schedules->addWidget(control(row.picker), line, 1);
            int column = 2;
            for (const int id : {row.system, row.lights, row.doors, row.extProtocol})
                schedules->addWidget(control(id), line, column++);
            ++line;
        }
    }
    schedules->setColumnStretch(6, 1);
    saving->addLayout(schedules);
    page->addWidget(savingFrame);
    page->addStretch();
    // Runs only after every grid has been filled and recorded, because it measures the captions
    // already placed.
    AlignNumberColumn();
}

// The base class reloads the texts first. Caption widths change with the language, so the clock
// text is reformatted from the saved shownClock_ and the number column is measured again.
void TouchLcdPage::LoadCaptions() {
    SettingsPage::LoadCaptions();
    ShowClock(shownClock_); // the clock's text follows the language
    AlignNumberColumn();
}

// The first column of every grid with a time is as wide as the widest caption before a time (an
// indented grid's the indent less), so that the number boxes stand one under the other in every
// language. The pad's and the power saving's frames have the same margins.
void TouchLcdPage::AlignNumberColumn() {
    // Example: a plain caption 150 px wide and an indented check box 140 px wide give widest =
    // max(150, 24 + 140) = 164. Plain grids then get a minimum of 164 and the indented grid gets
    // 140, so all number boxes start at the same x.
    int widest = 0;
    for (const NumberGrid& grid : numberGrids_) {
        for (int row = 0; row < grid.layout->rowCount(); ++row) {
            QLayoutItem* item = grid.layout->itemAtPosition(row, 0);
            if (item == nullptr || item->widget() == nullptr) continue;
            // Rows with nothing in column 1 have no number box to align.
            if (grid.layout->itemAtPosition(row, 1) == nullptr) continue; // a row of its own (spans)
            widest = std::max(widest, grid.indent + item->widget()->sizeHint().width());
        }
    }
    for (const NumberGrid& grid : numberGrids_) grid.layout->setColumnMinimumWidth(0, widest - grid.indent);
}

// The flag is remembered because ShowClock also counts these buttons when it decides whether to
// show the power-saving frame.
void TouchLcdPage::ShowRtcButtons(bool shown) {
    rtcButtons_ = shown;
    Show(kRtcEnable, shown);
    Show(kRtcInitialise, shown);
}

// Both the firmware check and the model check must pass.
bool TouchLcdPage::InputLossShown() const {
    // From the firmware that has it, on models that switch an input (a model byte without it shows
    // the group disabled).
    const ConsoleFacts console = Function().Facts();
    return console.HasFirmware(firmware::kInputLossShutdown) && console.Has(ModelFeature::HdmiSwitch);
}

// Shows or hides input loss before enabling its controls; the clock comes last, from the console's
// current clock.
void TouchLcdPage::OnRefresh(int) {
    ShowRange(kInputLoss, kInputLossLast, InputLossShown());
    EnableInputLoss();
    EnableModeSelect();
    EnableSavers();
    ShowClock(Function().GetDeviceClock());
}

// With no ready console ShowClock disables the schedules and hides the clock button and the logo
// box, whatever clock it is given.
void TouchLcdPage::OnNoConsole() {
    OpenPasswordEditor(false);
    ShowClock({});
}

// 1909 and kModeSelect are the two start-mode radios; each of these four ids feeds the
// mode-selection rule.
void TouchLcdPage::OnUserChange(int id) {
    switch (id) {
    case 1909:
    case kModeSelect:
    case kPasswordOn:
    case kScreenOff:
        EnableModeSelect();
        break;
    case kSaver:
    case kAutoShutdown:
        EnableSavers();
        break;
    case kInputLoss:
        EnableInputLoss();
        break;
    default:
        break;
    }
}

// The password-editor buttons work without a console. The remaining buttons send commands and do
// nothing unless the console is ready.
void TouchLcdPage::OnClicked(int id) {
    switch (id) {
    case kPasswordChange:
        OpenPasswordEditor(true);
        return;
    case kPasswordCancel:
        OpenPasswordEditor(false);
        return;
    case kPasswordOk:
        StorePassword();
        return;
    default:
        break;
    }
    if (!Function().IsDeviceReady()) return;
    switch (id) {
    case kSaverTest:
        Function().PreviewScreenSaver(1);
        break;
    case kClockButton:
        // If askQuestion is empty, or the answer is not Yes, the clock is not set.
        if (askQuestion && askQuestion(this, "IDS_MSGBOX_RTC_TIMESET")) Function().SetClock();
        break;
    case kRtcEnable:
    case kRtcInitialise:
        // Both buttons call the same command: true for the enable button, false for initialise.
        Function().SetClockControl(id == kRtcEnable);
        break;
    default:
        break;
    }
}

// Leaves the controls as they are when no console is ready.
void TouchLcdPage::RefreshInputLossEnable() {
    if (Function().IsDeviceReady()) EnableInputLoss();
}

void TouchLcdPage::EnableInputLoss() {
    // One rule, whether the console's status or a refresh asks: a console that has it (firmware and
    // model byte); the time only while the box is set as well.
    const bool allowed = Has(kInputLoss);
    Enable(kInputLoss, allowed);
    // Covers 1855..1857, the number and its unit. For example, with the box cleared on a console
    // that has the feature, the box stays enabled and the time is disabled.
    EnableRange(kInputLoss + 1, kInputLossLast, allowed && FieldValue(Ref("touchlcd.input_loss.on")) != 0);
}

// Example: start mode 1, password off and screen-off on give an enabled frame, disabled password
// controls 1913..1918, and enabled screen-off controls 1920..1922.
void TouchLcdPage::EnableModeSelect() {
    const bool modeSelect = FieldValue(Ref("touchlcd.pad.start_mode")) == 1;
    Enable(kModeSelectFrame, modeSelect);
    // The frame carries its children; each group still follows its own box.
    const bool password = modeSelect && FieldValue(Ref("touchlcd.password.on")) != 0;
    EnableRange(kPasswordShown, kPasswordCancel, password);
    EnableRange(1920, 1922, modeSelect && FieldValue(Ref("touchlcd.screen_off.on")) != 0);
    Enable(kPasswordOn, modeSelect);
    Enable(kScreenOff, modeSelect);
    // This must come after the range enable above, which turned the change button on. While the
    // editor is open (the entry is visible), the button is turned off again.
    if (password) Enable(kPasswordChange, control(kPasswordNew)->isHidden());
}

void TouchLcdPage::EnableSavers() {
    const bool saver = FieldValue(Ref("touchlcd.saver.on")) != 0;
    EnableRange(1925, 1927, saver);
    Enable(1929, saver);
    EnableRange(1936, 1938, FieldValue(Ref("touchlcd.auto_shutdown.on")) != 0);
}

// The entry is cleared each time, so digits typed before cancelling never reappear.
void TouchLcdPage::OpenPasswordEditor(bool open) {
    SetText(kPasswordNew, {});
    Enable(kPasswordChange, !open);
    for (const int id : {kPasswordNew, kPasswordOk, kPasswordCancel}) Show(id, open);
    if (open) control(kPasswordNew)->setFocus();
}

void TouchLcdPage::StorePassword() {
    const QString entered = controlAs<QLineEdit>(kPasswordNew)->text().left(4);
    // The editor closes even when writing is not allowed, so a refused entry is simply dropped.
    OpenPasswordEditor(false);
    if (!MayWrite()) return;
    // One character per byte, the rest zero: two digits store their codes and two zero bytes.
    std::array<uint8_t, 4> bytes{};
    for (qsizetype i = 0; i < entered.size(); ++i)
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(entered[i].unicode());
    // The bytes go into the image first; WriteField then sends the field with the click time-out,
    // and ShowField redisplays the masked value.
    schema::SetBytes(Image(), Ref("touchlcd.password.code"), bytes);
    WriteField(Ref("touchlcd.password.code"), kClickWriteTimeoutMs);
    ShowField(kPasswordShown);
}

void TouchLcdPage::ShowClock(const DeviceClock& clock) {
    // Saved so that LoadCaptions can reformat the same clock in a new language.
    shownClock_ = clock;
    ConsoleFunctions& function = Function();
    const bool connected = function.IsDeviceReady();
    // A clock counts as valid only while a console is ready.
    const bool valid = connected && IsValidClock(clock);
    // The schedules and the clock can be changed only while the console's clock holds a date.
    EnableRange(kClockFirst, kClockLast, valid);
    EnableRange(kScheduleTailFirst, kScheduleTailLast, valid);
    Enable(kClockButton, valid);
    bool clockShown = false;
    bool logoShown = false;
    if (connected) {
        // A console with the firmware and a clock has the schedules; the logo clock came with a later
        // firmware. Both rules hold whether a refresh or the clock asks.
        const bool schedules = Has(kOffRows[0].picker) && clock.month != 0;
        for (const auto* rows : {&kOffRows, &kOnRows}) {
            for (const ScheduleRow& row : *rows) {
                for (const int id : {row.label, row.picker, row.system, row.extProtocol, row.lights, row.doors})
                    Show(id, schedules);
            }
        }
        clockShown = schedules && valid;
        logoShown = Has(kLogoClock) && valid;
        // The frame and its caption are shown when any of their three parts is shown: input loss,
        // the schedules or the RTC buttons.
        const bool savingShown = InputLossShown() || schedules || rtcButtons_;
        Show(kPowerSavingFrame, savingShown);
        Show(kPowerSavingCaption, savingShown);
    }
    // With no console both stay hidden, because the two flags keep their initial false.
    Show(kClockButton, clockShown);
    Show(kLogoClock, logoShown);
    // The text is updated only for a valid clock; otherwise the button keeps its previous text.
    if (valid) {
        SetText(kClockButton, LangFormat("IDC_BUTTON_RTC_TIMESET", int{clock.year}, int{clock.month}, int{clock.day},
                                         int{clock.hour}, int{clock.minute}, int{clock.second}));
    }
}

} // namespace zep
