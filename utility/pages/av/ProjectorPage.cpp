/*
 * Builds one projector page: a name edit, a method or port combo and import/export buttons, above
 * a shared area. That area holds the RS-232 panel and, for projector 1 only, the infrared panel.
 * OnRefresh fills the combo from the stored value, then shows and refreshes only the panel that
 * the stored method selects. OnUserChange stores and writes a new choice and refreshes again.
 * Import and export go to the RS-232 panel, except that import on projector 1 under infrared
 * control emits configurationImportRequested instead.
 */
#include "utility/pages/av/ProjectorPage.h"

#include "protocol/ConfigFile.h"
#include "protocol/FrameCodec.h"
#include "protocol/schema/Schema.h"
#include "utility/Language.h"
#include "utility/pages/av/ProjectorInfraredPanel.h"
#include "utility/pages/av/ProjectorSerialPanel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zep {
namespace {

using schema::Ref;

// Control ids of the page. kNameFrame and kPanelArea name plain widgets registered in BuildLayout.
constexpr int kProjectorHeader = 2701;
constexpr int kNameFrame = 2702;
constexpr int kNameLabel = 2703;
constexpr int kName = 2704;
constexpr int kMethodLabel = 2705;
constexpr int kMethodList = 2706;
constexpr int kImport = 2707;
constexpr int kExport = 2708;
constexpr int kPanelArea = 2709;

// The console's own unit address is the first byte of its settings; it decides the lists.
constexpr uint32_t kUnitByteAddress = 0x000;

// Projector 1 is controlled by infrared (0) or over RS-232 (1).
constexpr int kInfrared = 0;
constexpr int kRs232 = 1;

// The name and method fields of one projector, indexed by projectorIndex_.
struct ProjectorFields {
    schema::FieldRef name;
    schema::FieldRef method; // control method (projector 1) or port (projector 2)
};
constexpr ProjectorFields kProjectors[2] = {{Ref("projector1.name"), Ref("projector1.method")},
                                            {Ref("projector2.name"), Ref("projector2.port")}};
constexpr schema::FieldRef kPortFlag = Ref("projector2.port_flag");

// Index 1 labels the combo as a port; any other index labels it as a control type.
std::vector<ControlDef> ProjectorControls(int index) {
    const ProjectorFields& fields = kProjectors[index];
    return {
        PageHeader(kProjectorHeader, "IDC_PAGEPROJ_HEADER"),
        Caption(kNameLabel, "IDC_STATIC_PROJ_NAME", TextRole::Normal),
        // Written when the user leaves the name (or presses Enter), never half typed.
        TextField(kName, fields.name).Timing(WriteTiming::WhenLeft, kClickWriteTimeoutMs),
        Caption(kMethodLabel, index == 0 ? "IDC_STATIC_PROJ_TYPE" : "IDC_STATIC_PROJ_PORT", TextRole::Normal),
        // The page stores the choice itself: projector 2's flag bit changes with it.
        Combo(kMethodList, fields.method).Timing(WriteTiming::ByPage, kClickWriteTimeoutMs),
        Button(kImport, "IDC_BUTTON_PROJ_FILEIMPORT"),
        Button(kExport, "IDC_BUTTON_PROJ_FILEEXPORT"),
    };
}

} // namespace

// Any index other than 1 is treated as projector 1, both for the controls and for projectorIndex_.
ProjectorPage::ProjectorPage(ConsoleFunctions& function, int projectorIndex, QWidget* parent)
    : SettingsPage(function, ProjectorControls(projectorIndex == 1 ? 1 : 0), parent),
      projectorIndex_(projectorIndex == 1 ? 1 : 0) {
    rs232_ = new ProjectorSerialPanel(function, projectorIndex_, this);
    if (!IsSecond()) {
        infrared_ = new ProjectorInfraredPanel(function, this);
        AddPanel(infrared_);
    }
    AddPanel(rs232_);
    // An imported protocol changes the name and the line settings, so the whole page is refreshed.
    connect(rs232_, &ProjectorSerialPanel::protocolImported, this, [this] { Refresh(); });
    BuildLayout();
}

void ProjectorPage::BuildLayout() {
    auto* page = new QVBoxLayout(this);
    page->setSpacing(8);
    page->addWidget(control(kProjectorHeader));

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    RegisterWidget(kNameFrame, frame);
    auto* row = new QHBoxLayout(frame);
    row->addWidget(control(kNameLabel));
    control(kName)->setMinimumWidth(220);
    row->addWidget(control(kName));
    row->addSpacing(24);
    row->addWidget(control(kMethodLabel));
    row->addWidget(control(kMethodList));
    row->addStretch();
    row->addWidget(control(kImport));
    row->addWidget(control(kExport));
    page->addWidget(frame);

    // The panels share one place; the stored method decides which one shows.
    auto* area = new QWidget(this);
    RegisterWidget(kPanelArea, area);
    auto* panels = new QVBoxLayout(area);
    panels->setContentsMargins(0, 0, 0, 0);
    // Both panels start hidden; OnRefresh shows the one the stored method picks.
    panels->addWidget(rs232_);
    rs232_->hide();
    if (infrared_) {
        panels->addWidget(infrared_);
        infrared_->hide();
    }
    page->addWidget(area);
    page->addStretch();
}

void ProjectorPage::LoadCaptions() {
    SettingsPage::LoadCaptions();
    Refresh();
}

int64_t ProjectorPage::Method() const {
    return FieldValue(kProjectors[projectorIndex_].method);
}

// The method list depends on the console's unit byte; with no active link, or a unit byte that is
// neither known value, the list is empty.
std::vector<std::pair<int, QString>> ProjectorPage::ComboItems(const ControlDef& def) const {
    if (def.id != kMethodList) return SettingsPage::ComboItems(def);
    const ConsoleLink* link = Function().ActiveLink();
    const uint8_t* unit = link ? ImageBytesAt(link->image, kUnitByteAddress, 1) : nullptr;
    // A first unit names its ports as the settings do; a second unit has its own.
    if (unit && *unit == kUnitFirst) return SettingsPage::ComboItems(def);
    if (unit && *unit == kUnitSecond) {
        // On a second unit, projector 1 is offered only RS-232, under the value kRs232.
        if (!IsSecond()) return {{kRs232, QStringLiteral("EXT.232")}};
        return {{0, QStringLiteral("UNUSED")},
                {1, QStringLiteral("D1.232")},
                {2, QStringLiteral("D2.232")},
                {3, QStringLiteral("EXT.232")}};
    }
    return {};
}

void ProjectorPage::OnRefresh(int) {
    if (IsSecond()) {
        // Projector 2 needs the firmware that has it; its panel still shows what the console holds.
        const bool supported = Has(kProjectors[1].name);
        // Without the field, the header shows the firmware text and every control from the name
        // label to Export is disabled.
        SetText(kProjectorHeader, LangText(supported ? "IDC_PAGEPROJ_HEADER" : "IDC_PAGEPROJ_HEADER_FW"));
        EnableRange(kNameLabel, kExport, supported);
    }
    // The items are refilled before the value is set, since they depend on the unit byte of the
    // current link.
    FillCombo(kMethodList);
    SetComboValue(kMethodList, static_cast<int>(Method()));

    const int64_t method = Method();
    // Projector 2 always shows RS-232. Projector 1 shows the panel its method names, and any other
    // method value shows neither panel.
    const bool rs232 = IsSecond() || method == kRs232;
    const bool infrared = !IsSecond() && method == kInfrared;
    rs232_->setVisible(rs232);
    if (infrared_) infrared_->setVisible(infrared);
    // Only the visible panel is refreshed.
    if (rs232) rs232_->Refresh();
    if (infrared) infrared_->Refresh();
}

void ProjectorPage::OnUserChange(int id) {
    if (id != kMethodList) return;
    const std::optional<int> value = ComboValue(kMethodList);
    const schema::FieldRef method = kProjectors[projectorIndex_].method;
    // An empty combo, or a store that reports false, writes nothing.
    if (!value || !StoreField(method, *value)) return;
    // Projector 2's flag field is set to 1 for value 7 and to 0 otherwise, and is stored before
    // the port is written.
    if (IsSecond()) StoreField(kPortFlag, *value == 7 ? 1 : 0);
    WriteField(method, kClickWriteTimeoutMs);
    Refresh();
}

void ProjectorPage::OnClicked(int id) {
    if (id != kImport && id != kExport) return;
    // Projector 2 always uses its RS-232 panel. Its ImportProtocol checks readiness itself, and
    // export does not need the console.
    if (IsSecond()) {
        id == kImport ? rs232_->ImportProtocol() : rs232_->ExportProtocol();
        return;
    }
    // Projector 1 has a protocol file only while it is controlled over RS-232.
    if (!Function().IsDeviceReady()) return;
    const int64_t method = Method();
    if (method == kRs232) {
        id == kImport ? rs232_->ImportProtocol() : rs232_->ExportProtocol();
    } else if (method == kInfrared && id == kImport) {
        emit configurationImportRequested();
    }
}

// Both forward to the RS-232 panel, which exists on either page.
void ProjectorPage::ShowLampHours() {
    rs232_->ShowLampHours();
}

void ProjectorPage::ShowReply(std::span<const uint8_t> answer) {
    rs232_->ShowReply(answer);
}

} // namespace zep
