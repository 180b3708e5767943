/*
 * Builds and drives the RS-232 panel of either projector. It holds command edits for slots 0..13
 * of the console's command table, send-count and interval lists, line settings, timing values and
 * the input of each source mode. The edits are not bound to fields. ApplySlot packs an edit's text
 * into a length-prefixed slot of the image and writes it when the edit is left, when its test
 * button is pressed, or for every slot in ApplyAll. ShowSlots does the reverse on refresh. Import
 * reads a protocol file into the controls and the image and then writes everything with ApplyAll;
 * export writes the controls' current texts to a file.
 */
#include "utility/pages/av/ProjectorSerialPanel.h"

#include "common/DataPaths.h"
#include "protocol/ProjectorProtocolFile.h"
#include "utility/FileDialogFilter.h"

#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace zep {

using schema::Ref;

// A command slot of the console's table and the controls that show it. The rows on the screen are
// not in the order of the slots (the inputs come before cut and show), so everything goes by slot.
struct Rs232Slot {
    // Slots 0..7 are commands, 8..11 power-check entries and 12..13 lamp-check entries, as
    // SlotField maps them.
    int slot; // 0..13 in the console's command table
    // label and edit are the ids of the row's caption and its command edit; labelKey is the
    // caption's language key.
    int label;
    const char* labelKey;
    int edit;
    int test;         // the test button, 0 for the answers
    uint8_t testCode; // the action code the test sends
    int sends;        // the send-count and interval lists of the eight commands, else 0
    int interval;
};

namespace {

using Slot = Rs232Slot;

// In screen order. A test sends 0x80 | the command's action code (power off 0x80, on 0x81, inputs
// 0x91..0x94, queries 0xB1, 0xB2), except cut and show: their action codes are 0x21 and 0x22, but the
// console takes 0xA2 for the cut test and 0xA1 for the show test. Its firmware answers these codes,
// so they stay as they are.
constexpr std::array<Slot, 13> kSlots{{
    {0, 8011, "IDC_STATIC_PRS_PON", 8012, 8018, 0x81, 8014, 8016},
    {1, 8021, "IDC_STATIC_PRS_POFF", 8022, 8028, 0x80, 8024, 8026},
    {4, 8031, "IDC_STATIC_PRS_IN1", 8032, 8038, 0x91, 8034, 8036},
    {5, 8041, "IDC_STATIC_PRS_IN2", 8042, 8048, 0x92, 8044, 8046},
    {6, 8051, "IDC_STATIC_PRS_IN3", 8052, 8058, 0x93, 8054, 8056},
    {7, 8061, "IDC_STATIC_PRS_IN4", 8062, 8068, 0x94, 8064, 8066},
    {2, 8071, "IDC_STATIC_PRS_CUT", 8072, 8078, 0xA2, 8074, 8076},
    {3, 8081, "IDC_STATIC_PRS_SHOW", 8082, 8088, 0xA1, 8084, 8086},
    {8, 8017, "IDC_STATIC_PRS_PWRCHECK", 8019, 8020, 0xB1, 0, 0},
    {9, 8037, "IDC_STATIC_PRS_PONCHECK", 8023, 0, 0, 0, 0},
    {10, 8039, "IDC_STATIC_PRS_POFFCHECK", 8025, 0, 0, 0, 0},
    {12, 8133, "IDC_STATIC_PRS_LAMPCHECK", 8029, 8030, 0xB2, 0, 0},
    {13, 8135, "IDC_STATIC_PRS_LAMPFORMAT", 8033, 0, 0, 0, 0},
}};

constexpr int kCharMode = 8003;
constexpr int kLampHours = 8035;
constexpr int kLampHoursLabel = 8136;
constexpr int kReply = 8040;
constexpr int kClearReply = 8043;
constexpr int kBaudList = 8093;
constexpr int kDataBitsList = 8095;
constexpr int kParityList = 8097;
constexpr int kStopBitsList = 8099;
// Combo ids of the four source-mode inputs, whose captions are 8102..8105.
constexpr int kInputLists[4] = {8106, 8107, 8108, 8109};
// The timing values: label, edit, up-down, unit. The first row is the transmit wait.
struct TimingRow {
    int label, edit, spin, unit;
    const char* unitKey;
};
constexpr TimingRow kTimingRows[4] = {{8141, 8142, 8143, 8144, "IDC_STATIC_PRS_TXWAIT2"},
                                      {8005, 8006, 8007, 8008, "IDC_STATIC_PRS_RXTIME2"},
                                      {8111, 8112, 8113, 8114, "IDC_STATIC_PRS_PWRCHECKTIME2"},
                                      {8121, 8122, 8123, 8124, "IDC_STATIC_PRS_LAMPCHECKTIME2"}};

// Timeout for the writes this panel issues itself through WriteField.
constexpr uint32_t kWriteTimeoutMs = 1000;

// A text edit with no field. The command edits and the two read-only displays are filled and
// written by this panel's own code.
ControlDef Edit(int id) {
    return {.id = id, .kind = ControlKind::TextEdit};
}

std::vector<ControlDef> Rs232Controls(const Rs232Projector& p) {
    std::vector<ControlDef> controls{
        Caption(8001, "IDC_STATIC_PRS_PROTOCOL"),
        Check(kCharMode, p.charMode),
        Caption(8013, "IDC_STATIC_PRS_PON_SENDCNT", TextRole::Normal),
        Caption(8015, "IDC_STATIC_PRS_PON_TERMTIME", TextRole::Normal),
        Caption(kLampHoursLabel, "IDC_STATIC_PRS_LAMPHOURS", TextRole::Normal),
        Edit(kLampHours),
        Caption(8134, "IDC_STATIC_PRS_RECV", TextRole::Normal),
        Edit(kReply),
        Button(kClearReply, {}),
        Caption(8091, "IDC_STATIC_PRS_COMM"),
        Caption(8092, p.baud->caption, TextRole::Normal),
        Combo(kBaudList, p.baud),
        Caption(8094, p.dataBits->caption, TextRole::Normal),
        Combo(kDataBitsList, p.dataBits),
        Caption(8096, p.parity->caption, TextRole::Normal),
        Combo(kParityList, p.parity),
        Caption(8098, p.stopBits->caption, TextRole::Normal),
        Combo(kStopBitsList, p.stopBits),
        Caption(8101, "IDC_STATIC_PRS_IMATCH"),
    };
    // Each slot gets a caption and an edit. It gets a test button only when it has one, and both
    // lists only for the eight commands, bound to element slot.slot of the sends and interval
    // fields.
    for (const Slot& slot : kSlots) {
        controls.push_back(Caption(slot.label, slot.labelKey, TextRole::Normal));
        controls.push_back(Edit(slot.edit));
        if (slot.test != 0) controls.push_back(Button(slot.test, {}));
        if (slot.sends != 0) {
            controls.push_back(Combo(slot.sends, {p.sends, static_cast<uint16_t>(slot.slot)}));
            controls.push_back(Combo(slot.interval, {p.intervals, static_cast<uint16_t>(slot.slot)}));
        }
    }
    // Timing values are written at once and again once they settle, each time only when they changed.
    const schema::FieldRef timing[4] = {p.txWait, p.rxTime, p.powerCheckPeriod, p.lampCheckPeriod};
    // Up-down step of each timing value, in the order of timing: transmit wait and receive time
    // 0.1, power-check period 10, lamp-check period 1.
    const double steps[4] = {0.1, 0.1, 10, 1};
    for (int i = 0; i < 4; ++i) {
        const TimingRow& row = kTimingRows[i];
        controls.push_back(Caption(row.label, timing[i]->caption, TextRole::Normal));
        controls.push_back(Decimal(row.edit, row.spin, timing[i], steps[i])
                               .Timing(WriteTiming::AtOnceAndSettled, kEditWriteTimeoutMs));
        controls.push_back(Caption(row.unit, row.unitKey, TextRole::Note));
    }
    for (int m = 0; m < 4; ++m) {
        controls.push_back(Caption(8102 + m, p.inputs[m]->caption, TextRole::Normal));
        controls.push_back(Combo(kInputLists[m], p.inputs[m]));
    }
    return controls;
}

} // namespace

// ---- The two projectors.

namespace {

consteval Rs232Projector Projector1() {
    return {.target = 1,
            .name = Ref("projector1.name"),
            .baud = Ref("projector1.rs232.line.baud"),
            .dataBits = Ref("projector1.rs232.line.data_bits"),
            .stopBits = Ref("projector1.rs232.line.stop_bits"),
            .parity = Ref("projector1.rs232.line.parity"),
            .charMode = Ref("projector1.rs232.char_mode"),
            .rxTime = Ref("projector1.rs232.rx_time"),
            .powerCheckPeriod = Ref("projector1.rs232.power_check.period"),
            .lampCheckPeriod = Ref("projector1.rs232.lamp_check.period"),
            .txWait = Ref("projector1.rs232.tx_wait"),
            .lampHours = Ref("projector1.lamp_hours"),
            .inputs = {Ref("projector1.rs232.input.pc"), Ref("projector1.rs232.input.laptop"),
                       Ref("projector1.rs232.input.aux1"), Ref("projector1.rs232.input.aux2")},
            .sends = schema::Get("projector1.rs232.{}.sends"),
            .intervals = schema::Get("projector1.rs232.{}.interval"),
            .commands = schema::Get("projector1.rs232.{}.command"),
            .powerCheck = schema::Get("projector1.rs232.power_check.{}"),
            .lampCheck = schema::Get("projector1.rs232.lamp_check.{}"),
            .port = {}};
}

consteval Rs232Projector Projector2() {
    return {.target = 2,
            .name = Ref("projector2.name"),
            .baud = Ref("projector2.rs232.line.baud"),
            .dataBits = Ref("projector2.rs232.line.data_bits"),
            .stopBits = Ref("projector2.rs232.line.stop_bits"),
            .parity = Ref("projector2.rs232.line.parity"),
            .charMode = Ref("projector2.rs232.char_mode"),
            .rxTime = Ref("projector2.rs232.rx_time"),
            .powerCheckPeriod = Ref("projector2.rs232.power_check.period"),
            .lampCheckPeriod = Ref("projector2.rs232.lamp_check.period"),
            .txWait = Ref("projector2.rs232.tx_wait"),
            .lampHours = Ref("projector2.lamp_hours"),
            .inputs = {Ref("projector2.rs232.input.pc"), Ref("projector2.rs232.input.laptop"),
                       Ref("projector2.rs232.input.aux1"), Ref("projector2.rs232.input.aux2")},
            .sends = schema::Get("projector2.rs232.{}.sends"),
            .intervals = schema::Get("projector2.rs232.{}.interval"),
            .commands = schema::Get("projector2.rs232.{}.command"),
            .powerCheck = schema::Get("projector2.rs232.power_check.{}"),
            .lampCheck = schema::Get("projector2.rs232.lamp_check.{}"),
            .port = Ref("projector2.port")};
}

constexpr Rs232Projector kProjector1 = Projector1();
constexpr Rs232Projector kProjector2 = Projector2();

} // namespace

// Index 1 picks projector 2's fields; any other index picks projector 1's.
ProjectorSerialPanel::ProjectorSerialPanel(ConsoleFunctions& function, int projectorIndex, QWidget* parent)
    : ProjectorSerialPanel(function, projectorIndex == 1 ? kProjector2 : kProjector1, parent) {}

// ---- The panel.

ProjectorSerialPanel::ProjectorSerialPanel(ConsoleFunctions& function, const Rs232Projector& projector,
                                           QWidget* parent)
    : SettingsPanel(function, Rs232Controls(projector), parent), projector_(projector),
      dialogs_(ConfigFileActions::StandardDialogs()) {
    // The lambda captures a reference into kSlots, a constant array that outlives the panel.
    for (const Slot& slot : kSlots) {
        auto* edit = controlAs<QLineEdit>(slot.edit);
        // A command is written when its edit is left (or Enter is pressed), once it is complete.
        connect(edit, &QLineEdit::editingFinished, this, [this, &slot] {
            // Not forced, so an edit left unchanged writes nothing.
            if (MayWrite()) ApplySlot(slot, false);
        });
        if (slot.test != 0) controlAs<QPushButton>(slot.test)->setText(QStringLiteral("\u25B6"));
    }
    controlAs<QPushButton>(kClearReply)->setText(QStringLiteral("X"));
    // Lamp hours and the reply are only shown, never typed into.
    for (int id : {kLampHours, kReply}) {
        auto* display = controlAs<QLineEdit>(id);
        display->setReadOnly(true);
        display->setFocusPolicy(Qt::ClickFocus);
    }
    controlAs<QLineEdit>(kLampHours)->setAlignment(Qt::AlignRight);
    BuildLayout();
}

void ProjectorSerialPanel::BuildLayout() {
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(12);

    // Commands, queries and the reply.
    auto* left = new QVBoxLayout;
    left->addWidget(control(8001));
    QFrame* commandsFrame = GroupFrame(this);
    auto* grid = new QGridLayout(commandsFrame);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    int row = 0;
    // The character-mode check spans the first row; the next row holds the headings of the send
    // and interval columns.
    grid->addWidget(control(kCharMode), row++, 0, 1, 5, Qt::AlignLeft);
    grid->addWidget(control(8013), row, 2);
    grid->addWidget(control(8015), row++, 3);
    for (const Slot& slot : kSlots) {
        // A separator goes before slot 8, the first query, dividing the commands from the queries
        // and answers.
        if (slot.slot == 8) grid->addWidget(SeparatorLine(commandsFrame), row++, 0, 1, 5);
        grid->addWidget(control(slot.label), row, 0);
        const bool listed = slot.sends != 0;
        // Rows without lists let the edit span columns 1..3.
        grid->addWidget(control(slot.edit), row, 1, 1, listed ? 1 : 3);
        if (listed) {
            grid->addWidget(control(slot.sends), row, 2);
            grid->addWidget(control(slot.interval), row, 3);
        }
        if (slot.test != 0) grid->addWidget(control(slot.test), row, 4);
        ++row;
    }
    grid->addWidget(SeparatorLine(commandsFrame), row++, 0, 1, 5);
    auto* lampHours = new QHBoxLayout;
    controlAs<QLineEdit>(kLampHours)->setMaximumWidth(90);
    lampHours->addWidget(control(kLampHours));
    lampHours->addStretch();
    grid->addWidget(control(kLampHoursLabel), row, 0);
    grid->addLayout(lampHours, row++, 1, 1, 3);
    grid->addWidget(control(8134), row, 0);
    grid->addWidget(control(kReply), row, 1, 1, 3);
    grid->addWidget(control(kClearReply), row++, 4);
    grid->setColumnStretch(1, 1);
    for (const Slot& slot : kSlots)
        if (slot.test != 0) control(slot.test)->setMaximumWidth(40);
    control(kClearReply)->setMaximumWidth(40);
    left->addWidget(commandsFrame);
    left->addStretch();
    columns->addLayout(left, 1);

    // Serial line and timing, and the input of each source mode.
    auto* right = new QVBoxLayout;
    right->addWidget(control(8091));
    QFrame* lineFrame = GroupFrame(this);
    auto* line = new QGridLayout(lineFrame);
    line->setVerticalSpacing(4);
    row = 0;
    for (const auto& [label, list] : {std::pair{8092, kBaudList}, std::pair{8094, kDataBitsList},
                                      std::pair{8096, kParityList}, std::pair{8098, kStopBitsList}}) {
        line->addWidget(control(label), row, 0);
        line->addWidget(control(list), row++, 1, 1, 3);
    }
    line->addWidget(SeparatorLine(lineFrame), row++, 0, 1, 4);
    for (const TimingRow& timing : kTimingRows) {
        line->addWidget(control(timing.label), row, 0);
        controlAs<QLineEdit>(timing.edit)->setFixedWidth(64);
        line->addWidget(control(timing.edit), row, 1);
        line->addWidget(control(timing.spin), row, 2);
        line->addWidget(control(timing.unit), row++, 3);
    }
    line->setColumnStretch(3, 1);
    right->addWidget(lineFrame);

    right->addWidget(control(8101));
    QFrame* inputFrame = GroupFrame(this);
    auto* inputs = new QGridLayout(inputFrame);
    inputs->setVerticalSpacing(4);
    for (int m = 0; m < 4; ++m) {
        inputs->addWidget(control(8102 + m), m, 0);
        inputs->addWidget(control(kInputLists[m]), m, 1);
    }
    inputs->setColumnStretch(2, 1);
    right->addWidget(inputFrame);
    right->addStretch();
    columns->addLayout(right, 0);
}

// The check box decides how bytes are shown: as characters when checked, in hex otherwise.
ByteTextMode ProjectorSerialPanel::Mode() const {
    return controlAs<QAbstractButton>(kCharMode)->isChecked() ? ByteTextMode::Characters : ByteTextMode::Hex;
}

// Maps a table slot to its field: 0..7 to commands, 8..11 to the power-check entries, 12..13 to
// the lamp-check entries. For example, slot 9 is powerCheck element 1 and slot 13 is lampCheck
// element 1.
schema::FieldRef ProjectorSerialPanel::SlotField(const Slot& slot) const {
    if (slot.slot < 8) return {projector_.commands, static_cast<uint16_t>(slot.slot)};
    if (slot.slot < 12) return {projector_.powerCheck, static_cast<uint16_t>(slot.slot - 8)};
    return {projector_.lampCheck, static_cast<uint16_t>(slot.slot - 12)};
}

// Packs an edit into the slot layout: byte 0 is the byte count, the bytes follow, and the rest is
// zero. Three parsed bytes give {3, b0, b1, b2, 0, ...}, kCommandSlotBytes long in all.
std::vector<uint8_t> ProjectorSerialPanel::SlotFromEdit(const Slot& slot) const {
    const QByteArray text = controlAs<QLineEdit>(slot.edit)->text().toUtf8();
    // The text is parsed with kProjectorCommandText, whatever the mode check shows.
    const std::vector<uint8_t> bytes =
        ParseByteText({text.constData(), static_cast<size_t>(text.size())}, kProjectorCommandText);
    std::vector<uint8_t> buffer(schema::kCommandSlotBytes, 0);
    buffer[0] = static_cast<uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), buffer.begin() + 1);
    return buffer;
}

void ProjectorSerialPanel::ApplySlot(const Slot& slot, bool force) {
    uint8_t* image = Image();
    if (image == nullptr) return;
    const schema::FieldRef field = SlotField(slot);
    const std::vector<uint8_t> buffer = SlotFromEdit(slot);
    const std::span<const uint8_t> stored = schema::GetBytes(image, field);
    // Only the length and the command bytes count; what lies after them is not part of the command.
    const size_t used = 1 + size_t{buffer[0]};
    // Example: a two-byte command compares three bytes; if they match the stored slot, nothing is
    // written unless force is set.
    if (!force &&
        std::equal(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(used), stored.begin()))
        return;
    // The whole slot buffer, zero tail included, replaces the stored bytes before the write.
    schema::SetBytes(image, field, buffer);
    WriteField(field, kWriteTimeoutMs);
}

// Writes the whole panel to the console. The line lists, send counts, intervals and mode check are
// first stored from their controls, then written field by field. Every command slot is written
// with force, whether it changed or not.
void ProjectorSerialPanel::ApplyAll() {
    // Nothing is stored or written while the console is not ready.
    if (!Function().IsDeviceReady()) return;
    for (int list : {kBaudList, kDataBitsList, kParityList, kStopBitsList})
        StoreFromControl(list);
    for (const Slot& slot : kSlots) {
        if (slot.sends == 0) continue;
        StoreFromControl(slot.sends);
        StoreFromControl(slot.interval);
    }
    StoreFromControl(kCharMode);
    WriteField(projector_.name, kWriteTimeoutMs);
    WriteField(projector_.charMode, kWriteTimeoutMs);
    WriteField(projector_.baud, kWriteTimeoutMs);
    WriteField(projector_.dataBits, kWriteTimeoutMs); // the line-format byte
    // The eight commands by slot: each pair, then its command; then the queries and answers.
    for (uint16_t command = 0; command < 8; ++command) {
        WriteField({projector_.sends, command}, kWriteTimeoutMs);
        for (const Slot& slot : kSlots)
            if (slot.slot == command) ApplySlot(slot, true);
    }
    for (const Slot& slot : kSlots)
        if (slot.slot >= 8) ApplySlot(slot, true);
}

// Fills each edit from the image, in the current display mode.
void ProjectorSerialPanel::ShowSlots() {
    const uint8_t* image = Image();
    if (image == nullptr) return;
    for (const Slot& slot : kSlots) {
        const std::span<const uint8_t> stored = schema::GetBytes(image, SlotField(slot));
        // A length byte above 63 describes no slot: show the 63 bytes the slot can hold.
        const size_t length = std::min<size_t>(stored[0], schema::kCommandSlotBytes - 1);
        SetText(slot.edit, QString::fromStdString(FormatByteText(stored.subspan(1, length), Mode())));
    }
}

void ProjectorSerialPanel::ShowLampHours() {
    if (Image() == nullptr) return;
    // Lamp hours come from the image and are shown as a plain number.
    SetText(kLampHours, QString::number(FieldValue(projector_.lampHours)));
}

// The answer bytes are shown in the mode the check box currently selects and are not stored.
void ProjectorSerialPanel::ShowReply(std::span<const uint8_t> answer) {
    SetText(kReply, QString::fromStdString(FormatByteText(answer, Mode())));
}

void ProjectorSerialPanel::EnableTransmitWait() {
    // Projector 1 has no port field and counts as having a port; projector 2 needs a port value
    // other than 0. The firmware must also have the transmit-wait field.
    const bool portChosen = !projector_.port || FieldValue(projector_.port) != 0;
    const TimingRow& txWait = kTimingRows[0];
    const bool enabled = Has(projector_.txWait) && portChosen;
    for (int id : {txWait.label, txWait.edit, txWait.spin, txWait.unit})
        Enable(id, enabled);
}

void ProjectorSerialPanel::OnRefresh(int) {
    // Projector 2 with port 0 disables the whole panel.
    if (projector_.port) SetControlsEnabled(FieldValue(projector_.port) != 0);
    ShowLampHours();
    ShowSlots();
    EnableTransmitWait();
}

void ProjectorSerialPanel::OnUserChange(int id) {
    if (id != kCharMode) return;
    // The framework wrote the flags byte; the commands are shown again in the new mode.
    for (const Slot& slot : kSlots) {
        // Each edit's text is parsed and formatted again in the mode just chosen; the image is not
        // changed here.
        const QByteArray text = controlAs<QLineEdit>(slot.edit)->text().toUtf8();
        const std::vector<uint8_t> bytes =
            ParseByteText({text.constData(), static_cast<size_t>(text.size())}, kProjectorCommandText);
        SetText(slot.edit, QString::fromStdString(FormatByteText(bytes, Mode())));
    }
}

void ProjectorSerialPanel::OnClicked(int id) {
    if (id == kClearReply) {
        SetText(kReply, QString());
        return;
    }
    const auto slot =
        std::find_if(kSlots.begin(), kSlots.end(), [id](const Slot& s) { return s.test == id; });
    // Only test buttons get past this point; other ids stop here, as does any click while writing
    // is not allowed.
    if (slot == kSlots.end() || !MayWrite()) return;
    // The edit's command is written first, forced, so the console sends what the edit shows. Then
    // the test code goes to this panel's projector.
    ApplySlot(*slot, true);
    Function().ProjectorCommand(projector_.target, slot->testCode);
}

// ---- Protocol files.

QString ProjectorSerialPanel::ProtocolFolder() { return QString::fromStdString(zep::ProtocolFolder()); }

void ProjectorSerialPanel::ImportProtocol() {
    if (!Function().IsDeviceReady()) return;
    const FileDialogTexts texts = FileDialogTextsOf("IDS_FILTER_PROJ232");
    const QString path = dialogs_.openFileName(this, FileDialogFolder({ProtocolFolder()}), texts.filter, texts.defaultSuffix);
    // A cancelled dialog returns an empty path, and nothing changes.
    if (path.isEmpty()) return;
    ProjectorProtocol protocol;
    // An unreadable file shows an error and leaves the image and the controls as they were.
    if (!ReadProjectorProtocol(path.toStdString(), protocol)) {
        dialogs_.error(this, "IDS_MSG_PROJFILE_READ_ERROR", path);
        return;
    }
    uint8_t* image = Image();
    if (image == nullptr || !Function().IsDeviceReady()) return; // the console went while the dialog was open

    // The file's name names the projector (UTF-8, cut at a character boundary to fit).
    const QByteArray name = QFileInfo(path).completeBaseName().toUtf8();
    schema::SetText(image, projector_.name, {name.constData(), static_cast<size_t>(name.size())});

    // The line settings; a list the file names nothing for keeps its selection, and a short line
    // leaves all four without one, so they keep the image's values.
    const SerialLineChoice line = ParseSerialInfo(protocol.serialInfo);
    // Example: a complete line that names no parity leaves the parity list as it is and sets the
    // other three lists.
    for (const auto& [list, value] :
         {std::pair{kBaudList, line.baud}, std::pair{kDataBitsList, line.dataBits},
          std::pair{kStopBitsList, line.stopBits}, std::pair{kParityList, line.parity}}) {
        if (!line.complete)
            SetComboValue(list, std::nullopt);
        else if (value)
            SetComboValue(list, value);
    }

    // kProtocolSlotKeys ties each command of the file to a table slot, and its text goes into that
    // slot's edit.
    for (size_t i = 0; i < kProtocolSlotKeys.size(); ++i) {
        for (const Slot& slot : kSlots)
            if (slot.slot == kProtocolSlotKeys[i].slot)
                SetText(slot.edit, QString::fromStdString(protocol.commands[i]));
    }
    // Character mode is cleared both in the image and on the check box, so ApplyAll, which stores
    // from the control, keeps 0.
    StoreField(projector_.charMode, 0);
    SetChecked(kCharMode, false);

    // A new protocol starts with the power commands sent twice and every other command once, all
    // 0.5 s apart (the file holds no counts).
    for (uint16_t command = 0; command < 8; ++command) {
        // Zeroes the image bytes that a write of each command's sends element covers.
        const schema::BlockWrite pair = schema::WriteOf({projector_.sends, command});
        std::fill_n(image + pair.imageOffset, pair.length, uint8_t{0});
    }
    StoreField({projector_.sends, 0}, 1);
    StoreField({projector_.sends, 1}, 1);
    // The lists are redrawn from the image, so ApplyAll, which stores from the controls, keeps
    // these values.
    for (const Slot& slot : kSlots) {
        if (slot.sends == 0) continue;
        ShowField(slot.sends);
        ShowField(slot.interval);
    }
    // Writes everything, forced; ApplyAll returns at once if the console has gone.
    ApplyAll();
    // The page refreshes itself on this signal.
    emit protocolImported();
}

// Writes the controls' current values to a file; the console is not needed.
void ProjectorSerialPanel::ExportProtocol() {
    const FileDialogTexts texts = FileDialogTextsOf("IDS_FILTER_PROJ232");
    const QString path = dialogs_.saveFileName(this, FileDialogFolder({ProtocolFolder()}), texts.filter, texts.defaultSuffix);
    if (path.isEmpty()) return;
    ProjectorProtocol protocol;
    // An empty combo passes nullopt to FormatSerialInfo.
    protocol.serialInfo = FormatSerialInfo(ComboValue(kBaudList), ComboValue(kDataBitsList),
                                           ComboValue(kStopBitsList), ComboValue(kParityList));
    for (size_t i = 0; i < kProtocolSlotKeys.size(); ++i) {
        for (const Slot& slot : kSlots)
            if (slot.slot == kProtocolSlotKeys[i].slot)
                protocol.commands[i] = controlAs<QLineEdit>(slot.edit)->text().toStdString();
    }
    // A failed write shows an error naming the path.
    if (!WriteProjectorProtocol(path.toStdString(), protocol))
        dialogs_.error(this, "IDS_MSG_PROJFILE_CREATE_ERROR", path);
}

} // namespace zep
