/*
 * Builds one page of sixteen external protocol rows, lays them out as a grid, and moves each row
 * between its controls and its record in the settings image. OnRefresh fills the port list for the
 * linked unit, then shows the port, the line settings and the data bytes from the image. A change
 * of the port or a serial list, leaving a data edit, or a test click calls ApplyRow. ApplyRow
 * packs all of the row's controls into one record and writes it only when it differs from the
 * image. The trigger list is bound to its own field and never goes through ApplyRow.
 */
#include "utility/pages/av/ExternalProtocolPage.h"

#include "common/DataPaths.h"
#include "protocol/ByteText.h"
#include "protocol/schema/Schema.h"
#include "utility/AccessibleNames.h"
#include "utility/ConfigFileActions.h"
#include "utility/FileDialogFilter.h"
#include "utility/Language.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace zep {
namespace {

using schema::Get;

constexpr int kProtocolHeader = 5201;
constexpr int kDataHelp = 5202; // how data is typed, beside the document button
// These are in column order. BuildLayout puts them over grid columns kPort, kTrigger, kData, kBaud
// (spanning the four serial columns) and kTest, and AccessibleNameOf reads the first three by
// offset.
constexpr int kProtocolColumnTitles[] = {5203, 5204, 5205, 5206, 5207}; // port, trigger, data, serial settings, test

// Offsets of a row's controls from its first number.
enum RowOffset { kTitle = 0, kPort, kTrigger, kData, kBaud, kDataBits, kStopBits, kParity, kTest };

// Each field is indexed by entry number. The port field's image offset is also where ApplyRow
// writes the whole record, whose byte 0 is the port.
constexpr const schema::Field* kPortField = Get("protocol.entry{}.port");
constexpr const schema::Field* kBaudField = Get("protocol.entry{}.baud");
constexpr const schema::Field* kDataBitsField = Get("protocol.entry{}.data_bits");
constexpr const schema::Field* kStopBitsField = Get("protocol.entry{}.stop_bits");
constexpr const schema::Field* kParityField = Get("protocol.entry{}.parity");
constexpr const schema::Field* kLengthField = Get("protocol.entry{}.length");
constexpr const schema::Field* kDataField = Get("protocol.entry{}.data");
constexpr const schema::Field* kTriggerField = Get("protocol.entry{}.trigger");

// A stored baud above this counts as unset, and OnRefresh then shows all four serial lists with no
// choice.
constexpr uint8_t kHighestBaud = 13;
// Fills the record's unused bytes, and is stored for a port or baud list with no choice.
constexpr uint8_t kNone = 0xFF;
// Request 0x61: the console sends entry e at once (value e + 1).
constexpr uint8_t kProtocolTestMessage = 33;

// The output ports of a console: the first unit (0x11) has its own set.
struct Port {
    const char* text;
    int value;
};
// Each pair is the text shown in the port list and the value stored in record byte 0. ComboItems
// picks the first set only when the link's address is 0x11.
constexpr Port kFirstUnitPorts[] = {{"RS485", 1}, {"RS232", 3}, {"PROJ", 6}, {"PAD", 2}, {"SYSTEM", 0}};
constexpr Port kOtherUnitPorts[] = {{"MASTER", 3}, {"RS232/485", 5}, {"D1(RS232)", 1}, {"D2(RS232)", 4}, {"SYSTEM", 0}};

// Rows are ten numbers apart, so the distance from the first row's title gives the row by division
// and the column offset by remainder. For example, 5243 is 32 past 5211, which is row 3, offset 2
// (kTrigger).
int ProtocolRowOf(int id) { return (id - ExternalProtocolPage::RowControl(0, 0)) / 10; }
int OffsetOf(int id) { return (id - ExternalProtocolPage::RowControl(0, 0)) % 10; }

// The header, column captions, data help and document button come first, then nine controls per
// row. Row r of protocol index p is entry 16p + r, so index 1 row 0 is entry 16.
std::vector<ControlDef> ProtocolControls(int protocolIndex) {
    std::vector<ControlDef> controls{
        PageHeader(kProtocolHeader, "IDC_PAGEPROTOCOL_HEADER"),
        Caption(kProtocolColumnTitles[0], "IDC_STATIC_PROTOCOL_PORT"),
        Caption(kProtocolColumnTitles[1], "IDC_STATIC_PROTOCOL_FUNCMAP"),
        Caption(kProtocolColumnTitles[2], "IDC_STATIC_PROTOCOL_DATA"),
        Caption(kProtocolColumnTitles[3], "IDC_STATIC_PROTOCOL_COMM"),
        Caption(kProtocolColumnTitles[4], "IDC_STATIC_PROTOCOL_TEST"),
        Caption(kDataHelp, "IDC_STATIC_PROTOCOL_DATAHELP", TextRole::Note),
        Button(ExternalProtocolPage::kDocumentButton, "IDC_BUTTON_PROTOCOL_FILEOPEN")};
    for (int row = 0; row < ExternalProtocolPage::kRows; ++row) {
        const auto id = [row](int offset) { return ExternalProtocolPage::RowControl(row, offset); };
        const auto entry = static_cast<uint16_t>(ExternalProtocolPage::kRows * protocolIndex + row);
        // The record's lists are applied with the whole row; the trigger is written on its own.
        const auto recordList = [&](int offset, const schema::Field* field) {
            return Combo(id(offset), {field, entry}).Timing(WriteTiming::ByPage, kClickWriteTimeoutMs);
        };
        // Created without a text; LoadCaptions gives it the row's entry number.
        controls.push_back(Caption(id(kTitle), {}, TextRole::Normal));
        controls.push_back(recordList(kPort, kPortField));
        controls.push_back(Combo(id(kTrigger), {kTriggerField, entry}));
        // Not bound to a field: ApplyRow parses its text into the record, and OnRefresh fills it
        // from the stored bytes.
        controls.push_back({.id = id(kData), .kind = ControlKind::TextEdit, .timing = WriteTiming::ByPage});
        controls.push_back(recordList(kBaud, kBaudField));
        controls.push_back(recordList(kDataBits, kDataBitsField));
        controls.push_back(recordList(kStopBits, kStopBitsField));
        controls.push_back(recordList(kParity, kParityField));
        controls.push_back(Button(id(kTest), {}));
    }
    return controls;
}

} // namespace

ExternalProtocolPage::DocumentHooks ExternalProtocolPage::StandardDocumentHooks() {
    DocumentHooks hooks;
    hooks.choose = ConfigFileActions::StandardDialogs().openFileName;
    // The desktop's own application for the file; never a program named here, never a shell.
    hooks.open = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    // The path is shown under the language message, so the user sees which file failed to open.
    hooks.failed = [](QWidget* parent, const QString& path) {
        const char* key = "IDS_MSG_EXTPROTOCOL_OPENFAIL";
        QMessageBox::warning(parent, LangCaption(key), LangMessage(key) + QStringLiteral("\n\n") + path);
    };
    return hooks;
}

ExternalProtocolPage::ExternalProtocolPage(ConsoleFunctions& function, int protocolIndex, QWidget* parent)
    : SettingsPage(function, ProtocolControls(protocolIndex), parent), protocolIndex_(protocolIndex) {
    for (int row = 0; row < kRows; ++row) {
        // The data edit writes once editing finishes, not on each keystroke, and only when
        // MayWrite allows it, as for a test click.
        connect(controlAs<QLineEdit>(RowControl(row, kData)), &QLineEdit::editingFinished, this, [this, row] {
            if (MayWrite()) ApplyRow(row);
        });
        SetText(RowControl(row, kTest), QStringLiteral("\u25B6"));
    }
    BuildLayout();
}

// A row's control is named after its row and its column ("No. 3, Trigger"), so sixteen rows of the
// same controls are told apart; the four serial lists say which of the line's settings they hold.
QString ExternalProtocolPage::AccessibleNameOf(const ControlDef& def) const {
    // Ids outside the sixteen rows give no name. A serial list takes part offset − kBaud of the
    // "|"-separated column entry, so data bits takes part 1. Port, trigger and data take their
    // column title's text, while the title and test button have no column and get no name.
    const int first = RowControl(0, kTitle);
    // RowControl(kRows, kTitle) is one past the last row's numbers.
    if (def.id < first || def.id >= RowControl(kRows, kTitle)) return {};
    const int row = (def.id - first) / 10;
    const int offset = (def.id - first) % 10;
    QString column;
    if (offset >= kBaud && offset <= kParity) {
        column = LangText("IDC_STATIC_COMMCONF_COLUMNS").split(QLatin1Char('|')).value(offset - kBaud);
    } else if (offset >= kPort && offset <= kData) {
        if (const auto* title = controlAs<QLabel>(kProtocolColumnTitles[offset - kPort])) column = NameFromLabel(title->text());
    }
    const auto* rowTitle = controlAs<QLabel>(RowControl(row, kTitle));
    if (column.isEmpty() || rowTitle == nullptr) return {};
    return QStringLiteral("%1, %2").arg(NameFromLabel(rowTitle->text()), column);
}

void ExternalProtocolPage::BuildLayout() {
    auto* page = new QVBoxLayout(this);
    page->setSpacing(8);
    page->addWidget(control(kProtocolHeader));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->addWidget(control(kProtocolColumnTitles[0]), 0, kPort);
    grid->addWidget(control(kProtocolColumnTitles[1]), 0, kTrigger);
    grid->addWidget(control(kProtocolColumnTitles[2]), 0, kData);
    grid->addWidget(control(kProtocolColumnTitles[3]), 0, kBaud, 1, 4);
    grid->addWidget(control(kProtocolColumnTitles[4]), 0, kTest);
    // A control's grid column equals its offset, so row r fills grid row r + 1 under the titles in
    // row 0. Only the data column stretches.
    for (int row = 0; row < kRows; ++row) {
        for (int offset = kTitle; offset <= kTest; ++offset) grid->addWidget(control(RowControl(row, offset)), row + 1, offset);
        controlAs<QPushButton>(RowControl(row, kTest))->setFixedWidth(36);
    }
    grid->setColumnStretch(kData, 1);
    grid->setColumnMinimumWidth(kData, 160);
    page->addLayout(grid);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(control(kDataHelp), 1);
    bottom->addSpacing(24);
    bottom->addWidget(control(kDocumentButton), 0, Qt::AlignTop);
    page->addLayout(bottom);
    page->addStretch();
}

void ExternalProtocolPage::LoadCaptions() {
    SettingsPanel::LoadCaptions();
    const QString tip = LangText("IDC_STATIC_PROTOCOL_DATAHELP"); // the note is each data edit's tool tip too
    for (int row = 0; row < kRows; ++row) {
        // Titles show the one-based entry number: index 1 row 2 is entry 18 and shows 19.
        SetText(RowControl(row, kTitle), LangFormat("IDC_STATIC_PROTOCOL", Entry(row) + 1));
        control(RowControl(row, kData))->setToolTip(tip);
    }
}

std::vector<std::pair<int, QString>> ExternalProtocolPage::ComboItems(const ControlDef& def) const {
    std::vector<std::pair<int, QString>> items;
    switch (OffsetOf(def.id)) {
    case kPort: {
        const LinkInformation* info = Function().GetLinkInfo();
        // Without link information, the other units' ports are offered.
        const bool firstUnit = info != nullptr && info->address == 0x11;
        for (const Port& port : firstUnit ? std::span<const Port>(kFirstUnitPorts) : std::span<const Port>(kOtherUnitPorts))
            items.emplace_back(port.value, QString::fromLatin1(port.text));
        return items;
    }
    default:
        return SettingsPanel::ComboItems(def);
    }
}

void ExternalProtocolPage::OnRefresh(int) {
    for (int row = 0; row < kRows; ++row) {
        const uint16_t entry = Entry(row);
        const int port = RowControl(row, kPort);
        FillCombo(port); // the ports depend on the console's unit
        ShowField(port);
        if (FieldValue({kBaudField, entry}) > kHighestBaud) {
            for (int offset : {kBaud, kDataBits, kStopBits, kParity}) SetComboValue(RowControl(row, offset), std::nullopt);
        }
        const int64_t length = FieldValue({kLengthField, entry});
        QString text;
        // The data text is shown only when the stored length fits the data area. A length of 3
        // shows the first three data bytes as hex text, and a length above the maximum leaves the
        // edit empty.
        if (length <= schema::kExtProtocolMaxData) {
            const std::span<const uint8_t> bytes = schema::GetBytes(Image(), {kDataField, entry});
            text = QString::fromStdString(FormatByteText(bytes.first(static_cast<size_t>(length)), ByteTextMode::Hex));
        }
        SetText(RowControl(row, kData), text);
    }
}

void ExternalProtocolPage::OnUserChange(int id) {
    const int offset = OffsetOf(id);
    // The trigger list has its own field and is not handled here; data edits write through
    // editingFinished.
    if (offset == kPort || (offset >= kBaud && offset <= kParity)) ApplyRow(ProtocolRowOf(id));
}

void ExternalProtocolPage::OnClicked(int id) {
    if (id == kDocumentButton) {
        OpenDocument();
        return;
    }
    if (OffsetOf(id) != kTest || !MayWrite()) return;
    const int row = ProtocolRowOf(id);
    // The row is written first so the console sends what the row shows. The request carries the
    // one-based entry, so entry 18 sends 19.
    ApplyRow(row);
    Function().SendSimple(kProtocolTestMessage, static_cast<uint8_t>(Entry(row) + 1));
}

// Record bytes are: 0 port, 1 baud, 2 the packed line settings, 3 the data length, then the data
// bytes, with the rest kNone. Without an image nothing happens. With no choice in the three lists,
// byte 2 is 1 | 3<<1 | 3<<3 = 1 + 6 + 24 = 31.
void ExternalProtocolPage::ApplyRow(int row) {
    uint8_t* image = Image();
    if (image == nullptr) return;
    const uint16_t entry = Entry(row);
    const auto value = [this, row](int offset, int none) { return ComboValue(RowControl(row, offset)).value_or(none); };
    std::array<uint8_t, schema::kExtProtocolRecordBytes> record;
    // Bytes past the data stay kNone, so the same controls always build the same record and the
    // comparison below holds.
    record.fill(kNone);
    record[0] = static_cast<uint8_t>(value(kPort, kNone));
    record[1] = static_cast<uint8_t>(value(kBaud, kNone));
    // A list without a choice stores data bits 1, stop bits 3 and parity 3.
    record[2] = static_cast<uint8_t>((value(kDataBits, 1) & 1) | (value(kStopBits, 3) & 3) << 1 |
                                     (value(kParity, 3) & 3) << 3);
    const QByteArray text = controlAs<QLineEdit>(RowControl(row, kData))->text().toUtf8();
    const std::vector<uint8_t> bytes = ParseByteText({text.constData(), static_cast<size_t>(text.size())},
                                                     kExternalProtocolText);
    // The length byte is the parsed byte count, which OnRefresh later uses to cut the stored data
    // bytes for display.
    record[3] = static_cast<uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), record.begin() + 4);

    uint8_t* stored = image + schema::ImageOffset({kPortField, entry});
    // An unchanged record sends nothing, so leaving an edit unchanged or testing an unchanged row
    // writes no field.
    if (std::equal(record.begin(), record.end(), stored)) return;
    std::copy(record.begin(), record.end(), stored);
    WriteField({kPortField, entry}, kClickWriteTimeoutMs); // the port travels with its whole record
}

void ExternalProtocolPage::OpenDocument() {
    const FileDialogTexts texts = FileDialogTextsOf("IDS_FILTER_EXTPROTOCOL");
    // The same folder as the projector pages' protocol files, in the user's data folder.
    const QString folder = FileDialogFolder({QString::fromStdString(ProtocolFolder())});
    const QString path = documents.choose(this, folder, texts.filter, texts.defaultSuffix);
    // An empty path means the dialog was cancelled. The failure hook runs only when the open hook
    // returns false.
    if (path.isEmpty()) return;
    if (!documents.open(path)) documents.failed(this, path);
}

} // namespace zep
