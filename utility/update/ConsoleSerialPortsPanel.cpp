#include "utility/update/ConsoleSerialPortsPanel.h"

#include "protocol/FrameCodec.h"
#include "protocol/schema/Schema.h"
#include "utility/AccessibleNames.h"
#include "utility/Language.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zep {
namespace {

using schema::FieldRef;
using schema::Ref;

// The column headers above the lists and the check boxes (one "|"-separated list of five texts).
constexpr int kFirstHeader = 2513;
constexpr int kHeaderCount = 5;
constexpr const char* kHeadersKey = "IDC_STATIC_COMMCONF_COLUMNS";

constexpr int kPortWithoutControl = 6; // column 6 stands for port 7, which has no check box

constexpr ConsoleSerialPortsPanel::Ports kMainPorts{{1, 3, 2, 5, 6, 4, 7, 8},
                                          {"485", "232", "PAD", "USB", "PROJ", "SYSTEM", "", "E.CT"}};
constexpr ConsoleSerialPortsPanel::Ports kModulePorts{{1, 4, 5, 3, 6, 2, 7, 8},
                                            {"D#1", "D#2", "EXT", "MAIN", "PROJ", "LIGHT", "", "E.CT"}};

// The settings of one port: the four lists in column order, and the connection mask.
struct PortFields {
    std::array<FieldRef, 4> line;
    FieldRef connected;
};
consteval PortFields RecordFields(uint16_t element) {
    return {{Ref("serial.port{}.baud", element), Ref("serial.port{}.data_bits", element),
             Ref("serial.port{}.stop_bits", element), Ref("serial.port{}.parity", element)},
            Ref("serial.port{}.connected", element)};
}
constexpr PortFields kPortFields[6] = {
    RecordFields(0), RecordFields(1), RecordFields(2), RecordFields(3), RecordFields(4),
    {{Ref("serial.port6.baud"), Ref("serial.port6.data_bits"), Ref("serial.port6.stop_bits"), Ref("serial.port6.parity")},
     Ref("serial.port6.connected")}};
constexpr FieldRef kUnitKind = Ref("status.unit_kind");

const PortFields& FieldsOfPort(int port) { return kPortFields[port - 1]; }

int PortRowOf(int id) { return (id - ConsoleSerialPortsPanel::RowBase(0)) / 20; }
int OffsetInRow(int id) { return (id - ConsoleSerialPortsPanel::RowBase(0)) % 20; }

std::vector<ControlDef> SerialPortControls() {
    std::vector<ControlDef> controls{Caption(ConsoleSerialPortsPanel::kInstruction, "IDC_STATIC_COMMCONF")};
    for (int i = 0; i < kHeaderCount; ++i) controls.push_back(Caption(kFirstHeader + i, {}, TextRole::Normal));
    // The lists and check boxes stand for a different port on each kind of unit: the panel binds
    // them to a port's fields when it refreshes and writes them itself.
    const auto byPage = [](int id, ControlKind kind) {
        return ControlDef{.id = id, .kind = kind, .timing = WriteTiming::ByPage};
    };
    for (int r = 0; r < ConsoleSerialPortsPanel::kRows; ++r) {
        controls.push_back(Caption(ConsoleSerialPortsPanel::RowBase(r), {}, TextRole::Normal));
        for (int column = 0; column < 4; ++column)
            controls.push_back(byPage(ConsoleSerialPortsPanel::ListId(r, column), ControlKind::ComboBox));
        controls.push_back(Button(ConsoleSerialPortsPanel::ApplyId(r), "IDC_BUTTON_COM_APPLY"));
        for (int c = 0; c < ConsoleSerialPortsPanel::kColumns; ++c)
            if (c != kPortWithoutControl)
                controls.push_back(byPage(ConsoleSerialPortsPanel::CheckId(r, c), ControlKind::CheckBox));
    }
    return controls;
}

} // namespace

const ConsoleSerialPortsPanel::Ports* ConsoleSerialPortsPanel::PortsOf(int unitKind) {
    if (unitKind == kUnitFirst) return &kMainPorts;
    if (unitKind == kUnitSecond) return &kModulePorts;
    return nullptr;
}

ConsoleSerialPortsPanel::ConsoleSerialPortsPanel(ConsoleFunctions& function, QWidget* parent)
    : SettingsPanel(function, SerialPortControls(), parent) {
    BuildLayout();
}

void ConsoleSerialPortsPanel::BuildLayout() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    RegisterWidget(kFrame, frame);
    outer->addWidget(frame);

    auto* box = new QVBoxLayout(frame);
    box->addWidget(control(kInstruction));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // Headers: the four lists, then "connected to" over the check boxes.
    for (int i = 0; i < 4; ++i) grid->addWidget(control(kFirstHeader + i), 0, 1 + i);
    grid->addWidget(control(kFirstHeader + 4), 0, 7, 1, kColumns - 1);
    for (int r = 0; r < kRows; ++r) {
        const int row = r + 1;
        grid->addWidget(control(RowBase(r)), row, 0);
        for (int column = 0; column < 4; ++column) grid->addWidget(control(ListId(r, column)), row, 1 + column);
        grid->addWidget(control(ApplyId(r)), row, 5);
        int at = 7;
        for (int c = 0; c < kColumns; ++c)
            if (c != kPortWithoutControl) grid->addWidget(control(CheckId(r, c)), row, at++);
    }
    grid->setColumnMinimumWidth(6, 10); // a little air between the apply buttons and the check boxes
    grid->setColumnStretch(7 + kColumns - 1, 1);
    box->addLayout(grid);
}

std::vector<std::pair<int, QString>> ConsoleSerialPortsPanel::ComboItems(const ControlDef& def) const {
    std::vector<std::pair<int, QString>> items;
    const int column = OffsetInRow(def.id) - 1;
    if (column < 0 || column > 3) return items;
    // Every port offers the same entries; the item value is the index the console stores.
    for (const auto& [value, name] : schema::ValueNames(kPortFields[0].line[static_cast<size_t>(column)], {}))
        items.emplace_back(static_cast<int>(value), QString::fromStdString(name));
    return items;
}

const ConsoleSerialPortsPanel::Ports* ConsoleSerialPortsPanel::CurrentPorts() const {
    return Image() ? PortsOf(static_cast<int>(FieldValue(kUnitKind))) : nullptr;
}

void ConsoleSerialPortsPanel::LoadCaptions() {
    SettingsPanel::LoadCaptions();
    const QStringList headers = LangText(kHeadersKey).split(QLatin1Char('|'));
    for (int i = 0; i < kHeaderCount; ++i) SetText(kFirstHeader + i, headers.value(i));
}

void ConsoleSerialPortsPanel::OnRefresh(int) {
    const Ports* ports = CurrentPorts();
    for (int r = 0; r < kRows; ++r) {
        if (ports == nullptr) {
            // A unit this panel does not know: nothing of an earlier console stays selected, and
            // nothing can be written.
            for (int column = 0; column < 4; ++column) SetComboValue(ListId(r, column), std::nullopt);
            EnableRange(RowBase(r) + 1, RowBase(r) + 5, false);
            for (int c = 0; c < kColumns; ++c) {
                SetChecked(CheckId(r, c), false);
                Enable(CheckId(r, c), false);
            }
            continue;
        }
        const int port = ports->number[static_cast<size_t>(r)];
        const PortFields& fields = FieldsOfPort(port);
        SetText(RowBase(r), QStringLiteral("%1 :").arg(QLatin1String(ports->name[static_cast<size_t>(r)])));
        // A stored index that is not in the list (0xFF on a port never set) selects nothing.
        for (int column = 0; column < 4; ++column)
            SetComboValue(ListId(r, column), static_cast<int>(FieldValue(fields.line[static_cast<size_t>(column)])));
        const int64_t mask = FieldValue(fields.connected);
        for (int c = 0; c < kColumns; ++c) {
            if (c == kPortWithoutControl) continue;
            SetText(CheckId(r, c), QLatin1String(ports->name[static_cast<size_t>(c)]));
            SetChecked(CheckId(r, c), (mask >> (ports->number[static_cast<size_t>(c)] - 1)) & 1);
            Enable(CheckId(r, c), c != r); // a port is not connected to itself
        }
        // Some ports' line settings are fixed by the console.
        const bool fixed = (ports == &kMainPorts && (port == 4 || port == 5 || port == 6)) ||
                           (ports == &kModulePorts && port == 6);
        EnableRange(RowBase(r) + 1, RowBase(r) + 5, !fixed);
    }
    // The rows now stand for this unit's ports: the lists and check boxes are named after them.
    NameControls();
}

QString ConsoleSerialPortsPanel::AccessibleNameOf(const ControlDef& def) const {
    const int column = OffsetInRow(def.id) - 1;
    if (def.kind != ControlKind::ComboBox || column < 0 || column > 3) return {};
    const auto* row = controlAs<QLabel>(RowBase(PortRowOf(def.id)));
    const auto* header = controlAs<QLabel>(kFirstHeader + column);
    const QString port = row != nullptr ? NameFromLabel(row->text()) : QString();
    const QString heading = header != nullptr ? NameFromLabel(header->text()) : QString();
    return port.isEmpty() ? heading : QStringLiteral("%1, %2").arg(port, heading);
}

void ConsoleSerialPortsPanel::OnNoConsole() {
    // Without a console the labels and lists are enabled again and show no choice.
    for (int r = 0; r < kRows; ++r) {
        Enable(RowBase(r), true);
        for (int column = 0; column < 4; ++column) {
            SetComboValue(ListId(r, column), std::nullopt);
            Enable(ListId(r, column), true);
        }
    }
}

void ConsoleSerialPortsPanel::OnClicked(int id) {
    if (!MayWrite() || OffsetInRow(id) != 5) return;
    ApplyRow(PortRowOf(id));
}

void ConsoleSerialPortsPanel::OnUserChange(int id) {
    const int c = OffsetInRow(id) - 10;
    if (c >= 0 && c < kColumns) ClickConnection(PortRowOf(id), c);
}

void ConsoleSerialPortsPanel::ApplyRow(int r) {
    const Ports* ports = CurrentPorts();
    if (ports == nullptr) return;
    const PortFields& fields = FieldsOfPort(ports->number[static_cast<size_t>(r)]);
    // A list without a choice keeps what the console holds: its bits are written back as read.
    for (int column = 0; column < 4; ++column) {
        if (const std::optional<int> value = ComboValue(ListId(r, column)))
            StoreField(fields.line[static_cast<size_t>(column)], *value);
    }
    // The baud-rate byte's write carries the line byte after it.
    WriteField(fields.line[0], kClickWriteTimeoutMs);
    emit fieldWritten(ApplyId(r));
}

void ConsoleSerialPortsPanel::ClickConnection(int r, int c) {
    const Ports* ports = CurrentPorts();
    if (ports == nullptr) return;
    const FieldRef mask = FieldsOfPort(ports->number[static_cast<size_t>(r)]).connected;
    const int64_t bit = int64_t{1} << (ports->number[static_cast<size_t>(c)] - 1);
    const auto* box = controlAs<QCheckBox>(CheckId(r, c));
    const bool connected = box != nullptr && box->isChecked();
    StoreField(mask, connected ? (FieldValue(mask) | bit) : (FieldValue(mask) & ~bit));
    WriteField(mask, kClickWriteTimeoutMs);
    emit fieldWritten(CheckId(r, c));
}

} // namespace zep
