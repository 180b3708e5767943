/*
 * Builds and drives the infrared remote panel of projector 1. A list has one row per function,
 * showing which code slots hold a learned code, the long-press setting and the send interval.
 * Below it are the controls that edit the ticked function. Clicking a row sets selected_, and
 * ShowFunction then loads that function's values into the combos, the slot buttons and, for input
 * functions, the source-mode checks. A combo change is stored into the function's element of an
 * indexed field and written at once, then Refresh redraws the rows. Learn, erase, clear-all and
 * test are console commands sent through ConsoleFunctions, not stored settings.
 */
#include "utility/pages/av/ProjectorInfraredPanel.h"

#include "protocol/schema/Schema.h"
#include "utility/ConfigFileActions.h"
#include "utility/Language.h"
#include "utility/controls/CheckList.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace zep {
namespace {

using schema::Ref;

// Control ids of the panel. Each is the key by which control(), controlAs() and the overrides find
// a widget, so the ids tested in OnUserChange and OnClicked must stay in step with these.
constexpr int kClearAll = 9002;
constexpr int kList = 9003;
constexpr int kLongPressLabel = 9004;
constexpr int kLongPressList = 9005;
constexpr int kLongPressTimeList = 9006;
constexpr int kLongPressTimeUnit = 9007;
constexpr int kCountLabel = 9008;
constexpr int kCountList = 9009;
constexpr int kIntervalLabel = 9010;
constexpr int kIntervalList = 9011;
constexpr int kIntervalUnit = 9012;
// The IR 1..IR 4 radio buttons. Position k in this array is the slot index k used in the learn and
// erase masks.
constexpr int kSlotButtons[4] = {9013, 9014, 9015, 9016};
constexpr int kTest = 9017;
constexpr int kLearn = 9018;
constexpr int kErase = 9019;
constexpr int kModesLabel = 9021;
// The source-mode checks, in the same order as kModeFields, so the position found in OnUserChange
// picks the matching field.
constexpr int kModeChecks[4] = {9022, 9023, 9024, 9025};
constexpr int kProcessingTimeLabel = 9041;
constexpr int kProcessingTime = 9042;
constexpr int kProcessingTimeUnit = 9044;

// Operation bytes for IrLearn. kAllSlots sets the bits of all four slots, just as 1 << slot sets
// the bit of one.
constexpr uint8_t kLearnOperation = 1;
constexpr uint8_t kEraseOperation = 2;
constexpr uint8_t kAllSlots = 0x0F;
constexpr int kFirstInputFunction = 4; // functions 4..7 select the projector's inputs 1..4

// What the test of each function sends. Cut and show break the rule of the other codes (0x80 | the
// action code: cut 0x21, show 0x22); the console's firmware takes 0xA2 and 0xA1, so they stay.
constexpr uint8_t kTestCodes[ProjectorInfraredPanel::kFunctionCount] = {0x81, 0x80, 0xA2, 0xA1,
                                                                        0x91, 0x92, 0x93, 0x94};

// Fields with a {} element, where Element(field, f) picks function f's value. kLearned is indexed
// per slot as 4 * f + k, so function 2, slot 3 is element 11.
constexpr const schema::Field* kLongPressTime = schema::Get("projector1.ir.{}.long_press_time");
constexpr const schema::Field* kLongPress = schema::Get("projector1.ir.{}.long_press");
constexpr const schema::Field* kInterval = schema::Get("projector1.ir.{}.interval");
constexpr const schema::Field* kCodes = schema::Get("projector1.ir.{}.codes");
constexpr const schema::Field* kLearned = schema::Get("projector1.ir.learned.{}");
constexpr schema::FieldRef kModeFields[4] = {Ref("projector1.ir.input.pc"), Ref("projector1.ir.input.laptop"),
                                             Ref("projector1.ir.input.aux1"),
                                             Ref("projector1.ir.input.aux2")};

// Display name of a stored value, taken from the field's value names in the current language.
QString NameOf(const schema::Field* field, int64_t value) {
    return QString::fromStdString(schema::NameOfValue({field}, value, LangTextUtf8));
}

// Combos and checks with ByPage timing: this panel's OnUserChange stores and writes them itself.
ControlDef PageCombo(int id) {
    return {.id = id, .kind = ControlKind::ComboBox, .timing = WriteTiming::ByPage};
}
ControlDef PageCheck(int id, std::string_view key) {
    return {.id = id, .kind = ControlKind::CheckBox, .captionKey = key, .timing = WriteTiming::ByPage};
}

std::vector<ControlDef> InfraredControls() {
    std::vector<ControlDef> controls{
        Caption(9001, "IDC_GROUP_PIR_REMOCON"),
        Button(kClearAll, "IDC_BUTTON_PIR_CLEAR"),
        CheckListControl(kList),
        Caption(kLongPressLabel, "IDC_STATIC_PIR_LONG", TextRole::Normal),
        PageCombo(kLongPressList),
        PageCombo(kLongPressTimeList).Name("IDS_ACC_LONG_PRESS_TIME"),
        Caption(kLongPressTimeUnit, "IDC_STATIC_PIR_LONGTIME", TextRole::Note),
        Caption(kCountLabel, "IDC_STATIC_PIR_SENDCNT", TextRole::Normal),
        PageCombo(kCountList),
        Caption(kIntervalLabel, "IDC_STATIC_PIR_TERMTIME", TextRole::Normal),
        PageCombo(kIntervalList),
        Caption(kIntervalUnit, "IDC_STATIC_PIR_TERMTIME2", TextRole::Note),
        Button(kLearn, "IDC_BUTTON_PIR_SAVE"),
        Button(kErase, "IDC_BUTTON_PIR_DELETE"),
        Button(kTest, "IDC_BUTTON_PIR_TEST"),
        Caption(kModesLabel, "IDC_STATIC_PIR_IMATCH", TextRole::Normal),
        PageCheck(kModeChecks[0], "IDC_CHECK_PIR_IMATCH_PC"),
        PageCheck(kModeChecks[1], "IDC_CHECK_PIR_IMATCH_LAPTOP"),
        PageCheck(kModeChecks[2], "IDC_CHECK_PIR_IMATCH_AUX1"),
        PageCheck(kModeChecks[3], "IDC_CHECK_PIR_IMATCH_AUX2"),
        Caption(9032, "IDC_STATIC_PIR_SET"),
        Caption(9033, "IDC_STATIC_PIR_OFFSET", TextRole::Normal),
        Number(9034, 9035, Ref("projector1.ir.offset"))
            .Timing(WriteTiming::AtOnceAndSettled, kEditWriteTimeoutMs),
        Caption(9036, "IDC_STATIC_PIR_OFFSET2", TextRole::Note),
        Caption(9037, "IDC_STATIC_PIR_DUTY", TextRole::Normal),
        Number(9038, 9039, Ref("projector1.ir.duty"))
            .Timing(WriteTiming::AtOnceAndSettled, kEditWriteTimeoutMs),
        Caption(9040, "IDC_STATIC_PIR_DUTY2", TextRole::Note),
        Caption(kProcessingTimeLabel, "IDC_STATIC_PIR_TXWAIT", TextRole::Normal),
        Decimal(kProcessingTime, 9043, Ref("projector1.ir.processing_time"), 0.1)
            .Timing(WriteTiming::AtOnceAndSettled, kEditWriteTimeoutMs),
        Caption(kProcessingTimeUnit, "IDC_STATIC_PIR_TXWAIT2", TextRole::Note),
    };
    // The code slots of the selected function: one group, not bound to a setting.
    for (int k = 0; k < 4; ++k)
        controls.push_back({.id = kSlotButtons[k], .kind = ControlKind::RadioButton});
    return controls;
}

} // namespace

// confirm starts as the standard yes/no question; a caller can replace it after construction.
ProjectorInfraredPanel::ProjectorInfraredPanel(ConsoleFunctions& function, QWidget* parent)
    : SettingsPanel(function, InfraredControls(), parent),
      confirm(ConfigFileActions::StandardDialogs().question) {
    for (int k = 0; k < 4; ++k)
        controlAs<QAbstractButton>(kSlotButtons[k])->setText(QStringLiteral("IR %1").arg(k + 1));
    // IR 1 starts checked so that SelectedSlot has an answer before any function is shown.
    controlAs<QAbstractButton>(kSlotButtons[0])->setChecked(true);
    // The row clicked is needed, not only that one was.
    connect(controlAs<CheckList>(kList), &CheckList::rowClicked, this, &ProjectorInfraredPanel::OnRowClicked);
    BuildLayout();
    // The source-mode checks stay hidden until an input function (4..7) is selected.
    ShowRange(kModesLabel, kModeChecks[3], false);
}

// Stacks the title row with Clear all, a framed group holding the list and the function grid, then
// a caption and a framed output grid. The grid's column 4 takes the spare width, so the first four
// columns keep their size.
void ProjectorInfraredPanel::BuildLayout() {
    auto* panel = new QVBoxLayout(this);
    panel->setContentsMargins(0, 0, 0, 0);

    auto* title = new QHBoxLayout;
    title->addWidget(control(9001), 1);
    title->addWidget(control(kClearAll));
    panel->addLayout(title);
    QFrame* remoteFrame = GroupFrame(this);
    auto* remote = new QVBoxLayout(remoteFrame);
    remote->addWidget(control(kList));

    auto* function = new QGridLayout;
    function->setHorizontalSpacing(8);
    function->addWidget(control(kLongPressLabel), 0, 0);
    function->addWidget(control(kLongPressList), 0, 1);
    function->addWidget(control(kLongPressTimeList), 0, 2);
    function->addWidget(control(kLongPressTimeUnit), 0, 3);
    function->addWidget(control(kCountLabel), 1, 0);
    function->addWidget(control(kCountList), 1, 1);
    function->addWidget(control(kIntervalLabel), 2, 0);
    function->addWidget(control(kIntervalList), 2, 1);
    function->addWidget(control(kIntervalUnit), 2, 2);
    function->setColumnStretch(4, 1);

    auto* slotRow = new QHBoxLayout;
    slotRow->setSpacing(8);
    for (int id : kSlotButtons)
        slotRow->addWidget(control(id));
    slotRow->addSpacing(16);
    for (int id : {kLearn, kErase, kTest})
        slotRow->addWidget(control(id));
    slotRow->addStretch();
    // The slot buttons and the learn, erase and test buttons share row 3, across all five grid
    // columns.
    function->addLayout(slotRow, 3, 0, 1, 5);

    auto* modes = new QHBoxLayout;
    modes->setSpacing(12);
    for (int id : kModeChecks)
        modes->addWidget(control(id));
    modes->addStretch();
    function->addWidget(control(kModesLabel), 4, 0);
    function->addLayout(modes, 4, 1, 1, 4);
    remote->addLayout(function);
    panel->addWidget(remoteFrame);

    panel->addWidget(control(9032));
    QFrame* outputFrame = GroupFrame(this);
    auto* output = new QGridLayout(outputFrame);
    output->setHorizontalSpacing(8);
    // Offset and duty rows: a caption, a number edit spanning columns 1..2, and a unit caption.
    for (const auto& [row, ids] :
         {std::pair{0, std::array{9033, 9034, 9036}}, std::pair{1, std::array{9037, 9038, 9040}}}) {
        output->addWidget(control(ids[0]), row, 0);
        control(ids[1])->setMinimumWidth(72);
        output->addWidget(control(ids[1]), row, 1, 1, 2);
        output->addWidget(control(ids[2]), row, 3);
    }
    output->addWidget(control(kProcessingTimeLabel), 2, 0);
    // 9042 is kProcessingTime; its up-down 9043 sits beside it in column 2.
    control(9042)->setFixedWidth(56);
    output->addWidget(control(9042), 2, 1);
    output->addWidget(control(9043), 2, 2);
    output->addWidget(control(kProcessingTimeUnit), 2, 3);
    output->setColumnStretch(3, 1);
    panel->addWidget(outputFrame);
    panel->addStretch();
}

// The four function combos use fields with a {} element, which no single ControlDef field covers.
// Building a Combo from the bare field gives the base class the value names to list. Any other
// combo passes through unchanged.
std::vector<std::pair<int, QString>> ProjectorInfraredPanel::ComboItems(const ControlDef& def) const {
    const schema::Field* field = def.id == kLongPressList       ? kLongPress
                                 : def.id == kLongPressTimeList ? kLongPressTime
                                 : def.id == kCountList         ? kCodes
                                 : def.id == kIntervalList      ? kInterval
                                                                : nullptr;
    if (field == nullptr) return SettingsPanel::ComboItems(def);
    return SettingsPanel::ComboItems(Combo(def.id, {field}));
}

// Header and row texts come from language text, so the rows are rebuilt whenever the captions are.
void ProjectorInfraredPanel::LoadCaptions() {
    SettingsPanel::LoadCaptions();
    FillRows();
}

void ProjectorInfraredPanel::FillRows() {
    auto* list = controlAs<CheckList>(kList);
    // Headers and row names are each one language string split at '|'; a missing piece leaves an
    // empty caption or name.
    const QStringList headers = LangText("IDC_LIST_PIR_DATA_HDR").split(QLatin1Char('|'));
    const QStringList names = LangText("IDC_LIST_PIR_DATA_RAW").split(QLatin1Char('|'));
    // Column widths as designed, wider where a language's captions need it.
    const QFontMetrics metrics(list->font());
    // Eight columns: name, four slots, long press, interval, and a last column of width 0 that the
    // loop below never widens. Example: a header 100 px wide needs 116, so column 1 becomes 116
    // instead of 40.
    QList<int> widths{120, 40, 40, 40, 40, 120, 80, 0};
    for (int column = 0; column + 1 < widths.size(); ++column) {
        int needed = column < headers.size() ? metrics.horizontalAdvance(headers[column].trimmed()) + 16 : 0;
        // The name column must also fit every function name, with 32 px of room.
        if (column == 0)
            for (const QString& name : names)
                needed = std::max(needed, metrics.horizontalAdvance(name.trimmed()) + 32);
        widths[column] = std::max(widths[column], needed);
    }
    QStringList captions;
    for (int column = 0; column < widths.size(); ++column)
        captions << (column < headers.size() ? headers[column].trimmed() : QString());
    // Clearing and re-adding keeps the tick on selected_'s row, because AddRow is told whether
    // each row is the selected one. With nothing selected, no row is ticked.
    list->Clear();
    list->SetColumns(captions, widths);
    for (int f = 0; f < kFunctionCount; ++f) {
        list->AddRow({f < names.size() ? names[f].trimmed() : QString()}, selected_ == f, f);
        for (int column = 1; column < widths.size(); ++column)
            list->topLevelItem(f)->setTextAlignment(column, Qt::AlignCenter);
    }
    // Before the rows are sized, sizeHintForRow(0) can be 0, and then the font height plus 6 is
    // used. The list is fixed at a height that shows all eight rows without scrolling.
    const int rowHeight = list->sizeHintForRow(0) > 0 ? list->sizeHintForRow(0) : metrics.height() + 6;
    list->setFixedHeight(rowHeight * kFunctionCount + list->header()->sizeHint().height() +
                         2 * list->frameWidth() + 2);
}

// Redraws the row texts from the image. Columns 1..4 mark each slot O (learned) or X, and slots
// past the code count stay blank.
void ProjectorInfraredPanel::OnRefresh(int) {
    const uint8_t* image = Image();
    auto* list = controlAs<CheckList>(kList);
    const QString seconds = LangText("IDC_LIST_PIR_DATA_SEC");
    for (int f = 0; f < kFunctionCount && f < list->RowCount(); ++f) {
        QTreeWidgetItem* row = list->topLevelItem(f);
        // The codes value is an index where 0 means one code, so slot k is shown when k <= count,
        // as in EnableByCount. Example: count 1 shows IR 1 and IR 2 and blanks IR 3 and IR 4.
        const int64_t count = FieldValue(Element(kCodes, f));
        for (int k = 0; k < 4; ++k) {
            const uint8_t first = schema::GetBytes(image, Element(kLearned, 4 * f + k))[0];
            // A first byte of 0x00 or 0xFF counts as no code learned.
            const bool learned = first != 0x00 && first != 0xFF;
            row->setText(1 + k, k > count ? QString() : learned ? QStringLiteral("O") : QStringLiteral("X"));
        }
        const int64_t type = FieldValue(Element(kLongPress, f));
        const int64_t time = FieldValue(Element(kLongPressTime, f));
        const int64_t interval = FieldValue(Element(kInterval, f));
        // A word with a value the console never stores is not shown.
        if (type < 3 && time < 10 && interval < 10) {
            const QString typeText = NameOf(kLongPress, type);
            // Long-press type 0 shows only its name; any other type adds the press time and the
            // seconds text.
            row->setText(
                5, type == 0
                       ? typeText
                       : QStringLiteral("%1 (%2%3)").arg(typeText, NameOf(kLongPressTime, time), seconds));
            // The interval matters only when more than one code is sent, that is, when the count
            // index is above 0.
            row->setText(6, count > 0 ? NameOf(kInterval, interval) + seconds : QString());
        }
    }
    // The processing-time row is enabled only when the firmware has its field.
    EnableRange(kProcessingTimeLabel, kProcessingTimeUnit, Has(kProcessingTime));
}

// Ignored when writing is not allowed or the row is out of range. Otherwise only the clicked row
// stays ticked and it becomes the current item.
void ProjectorInfraredPanel::OnRowClicked(int row) {
    if (!MayWrite() || row < 0 || row >= kFunctionCount) return;
    auto* list = controlAs<CheckList>(kList);
    list->CheckOnly(row);
    list->setCurrentItem(list->topLevelItem(row));
    selected_ = row;
    ShowFunction();
}

// With nothing selected, the lower controls keep what they already show.
void ProjectorInfraredPanel::ShowFunction() {
    if (!selected_) return;
    const int f = *selected_;
    const bool input = f >= kFirstInputFunction;
    ShowRange(kModesLabel, kModeChecks[3], input);
    for (int m = 0; m < 4; ++m)
        SetChecked(kModeChecks[m], input && FieldValue(kModeFields[m]) == f - 3);
    SetComboValue(kLongPressList, static_cast<int>(FieldValue(Element(kLongPress, f))));
    SetComboValue(kCountList, static_cast<int>(FieldValue(Element(kCodes, f))));
    // IR 1 is checked again for each function, so a slot chosen for the previous function is not
    // carried over.
    SetChecked(kSlotButtons[0], true);
    EnableByCount(static_cast<int>(FieldValue(Element(kCodes, f))));
    EnableByLongPress(static_cast<int>(FieldValue(Element(kLongPress, f))));
}

// countIndex is the code-count index: slot k is usable when countIndex >= k, so 0 enables only IR
// 1 and 3 enables all four. A disabled slot that was checked hands its check to IR 1.
void ProjectorInfraredPanel::EnableByCount(int countIndex) {
    Enable(kSlotButtons[0], true);
    for (int k = 1; k < 4; ++k) {
        const bool usable = countIndex >= k;
        Enable(kSlotButtons[k], usable);
        if (!usable && controlAs<QAbstractButton>(kSlotButtons[k])->isChecked())
            SetChecked(kSlotButtons[0], true);
    }
    // The interval row is enabled only with two or more codes; otherwise its combo is cleared with
    // nullopt.
    const bool several = countIndex >= 1;
    EnableRange(kIntervalLabel, kIntervalUnit, several);
    SetComboValue(kIntervalList,
                  several && selected_
                      ? std::optional(static_cast<int>(FieldValue(Element(kInterval, *selected_))))
                      : std::nullopt);
}

// Type 0 means no timed long press, so the time list is disabled and cleared. Any other type shows
// the selected function's stored time.
void ProjectorInfraredPanel::EnableByLongPress(int type) {
    const bool timed = type != 0;
    Enable(kLongPressTimeList, timed);
    Enable(kLongPressTimeUnit, timed);
    SetComboValue(kLongPressTimeList,
                  timed && selected_
                      ? std::optional(static_cast<int>(FieldValue(Element(kLongPressTime, *selected_))))
                      : std::nullopt);
}

// A checked but disabled button yields nullopt, so learn and erase do nothing for a slot beyond
// the code count.
std::optional<int> ProjectorInfraredPanel::SelectedSlot() const {
    for (int k = 0; k < 4; ++k) {
        const auto* button = controlAs<QAbstractButton>(kSlotButtons[k]);
        if (button->isChecked() && button->isEnabled()) return k;
    }
    return std::nullopt;
}

// A mode check stores f - 3 when checked and 0 when unchecked, then writes only that mode field.
// This applies to input functions only, since the checks are hidden for the others.
void ProjectorInfraredPanel::OnUserChange(int id) {
    if (!selected_) return;
    const int f = *selected_;
    const auto modeCheck = std::find(std::begin(kModeChecks), std::end(kModeChecks), id);
    if (modeCheck != std::end(kModeChecks)) {
        if (f < kFirstInputFunction) return;
        const schema::FieldRef mode = kModeFields[modeCheck - std::begin(kModeChecks)];
        StoreField(mode, controlAs<QAbstractButton>(id)->isChecked() ? f - 3 : 0);
        WriteField(mode, kClickWriteTimeoutMs);
        return;
    }
    // The changed combo maps to its indexed field, and the value goes into function f's element.
    const schema::Field* field = id == kLongPressList       ? kLongPress
                                 : id == kLongPressTimeList ? kLongPressTime
                                 : id == kCountList         ? kCodes
                                 : id == kIntervalList      ? kInterval
                                                            : nullptr;
    const std::optional<int> value = ComboValue(id);
    // Stops on an unknown id, an empty combo, or when StoreField reports false; otherwise the
    // element is written at once.
    if (field == nullptr || !value || !StoreField(Element(field, f), *value)) return;
    WriteField(Element(field, f), kClickWriteTimeoutMs);
    // The dependent controls follow the new value before Refresh redraws the row.
    if (id == kLongPressList) EnableByLongPress(*value);
    if (id == kCountList) EnableByCount(*value);
    Refresh();
}

// Nothing is sent while the console is not ready. Functions are numbered 1..8 on the console,
// hence f + 1 below.
void ProjectorInfraredPanel::OnClicked(int id) {
    if (!Function().IsDeviceReady()) return;
    switch (id) {
    case kClearAll:
        // Every code would have to be learned again with the projector's remote: ask first.
        if (confirm && !confirm(this, "IDS_MSG_PIR_CLEAR_ALL")) break;
        // An erase with kAllSlots is sent once per function, eight commands in all.
        for (int f = 0; f < kFunctionCount; ++f)
            Function().IrLearn(static_cast<uint8_t>(f + 1), kEraseOperation, kAllSlots);
        break;
    case kLearn:
    case kErase:
        // The slot mask has one bit per slot: IR 3 (slot 2) gives 1 << 2 = 0x04.
        if (const std::optional<int> slot = SelectedSlot(); selected_ && slot) {
            Function().IrLearn(static_cast<uint8_t>(*selected_ + 1),
                               id == kLearn ? kLearnOperation : kEraseOperation,
                               static_cast<uint8_t>(1 << *slot));
        }
        break;
    case kTest:
        // Sends the function's test code to projector 1; kTestCodes is indexed by function.
        if (selected_) Function().ProjectorCommand(1, kTestCodes[*selected_]);
        break;
    default:
        break;
    }
}

} // namespace zep
