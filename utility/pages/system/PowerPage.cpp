#include "utility/pages/system/PowerPage.h"

#include "common/DataPaths.h"
#include "common/HardwareAddress.h"
#include "common/IniFile.h"
#include "protocol/schema/Schema.h"
#include "utility/AgentLink.h"
#include "utility/controls/CheckList.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace zep {
namespace {

using schema::Ref;

// Start modes #1 and #2 share one scheme of control numbers, 14 apart.
constexpr int kStartMode2 = 14;
constexpr int kSourceRadio = 2207;   // + d + source 0..4
constexpr int kPowerOnPc = 2213;     // + d
constexpr int kStartProjector2 = 2216;    // + d
constexpr int kMultiview = 2217;     // + d

constexpr int kShutdownProjector2 = 2238;
constexpr int kDcMode = 2239;
constexpr int kDcFirst = 2278; // the DC delay controls 2278-2285
constexpr int kDcLast = 2285;
constexpr int kDcOnDelay = 2279;
constexpr int kHdmiAlwaysOn = 2253;
constexpr int kCard = 2254;
constexpr int kCardFirst = 2255; // the card-time controls 2255-2258
constexpr int kCardLast = 2258;
constexpr int kCardTime = 2256;
constexpr int kWol = 2259;
constexpr int kWolFirst = 2260; // the WOL section 2260-2276
constexpr int kWolLast = 2276;
constexpr int kWolPort = 2261;
constexpr int kWolMac = 2264;
constexpr int kOffTime = 2271;
constexpr int kAdapterList = 2276;
constexpr int kWolHere = 2277;

constexpr int kOffTimeMax = 60;
constexpr int kOffTimeDefault = 10;
constexpr const char* kAgentSection = "DEFAULT";
constexpr const char* kOffTimeKey = "OFF_TIME";

// Start mode #2's source buttons have keys of their own (the field's value names are start mode #1's).
constexpr std::string_view kStartMode2SourceKeys[] = {"IDC_RADIO_STARTMODE2_MODESEL0", "IDC_RADIO_STARTMODE2_MODESEL1",
                                                      "IDC_RADIO_STARTMODE2_MODESEL2", "IDC_RADIO_STARTMODE2_MODESEL3",
                                                      "IDC_RADIO_STARTMODE2_MODESEL4"};

// The waiting time is the agent's, not the console's: an edit of its own, written to the agent's file.
ControlDef OffTimeEdit() {
    return {.id = kOffTime, .kind = ControlKind::NumberEdit, .minimum = 0, .maximum = kOffTimeMax, .buddyId = 2272,
            .timing = WriteTiming::ByPage};
}

// 2277 is the page's own: it only decides whether the WOL section may be used.
ControlDef WolHereCheck() {
    return {.id = kWolHere, .kind = ControlKind::CheckBox, .captionKey = "IDC_CHECK_PCCTRL_WOLENABLE",
            .timing = WriteTiming::ByPage};
}

// Element `element` of an array field.

void AddStartModeControls(std::vector<ControlDef>& controls, uint16_t mode) {
    const int d = mode * kStartMode2;
    const bool second = mode == 1;
    controls.push_back(Caption(2204 + d, second ? "IDC_STATIC_STARTMODE2" : "IDC_STATIC_STARTMODE1"));
    controls.push_back(Caption(2206 + d, Ref("power.start{}.source")->CaptionOf(mode), TextRole::Normal));
    for (int source = 0; source <= 4; ++source) {
        ControlDef radio = Radio(kSourceRadio + d + source, Element(Ref("power.start{}.source"), mode), source);
        if (second) radio = radio.Key(kStartMode2SourceKeys[source]);
        controls.push_back(radio);
    }
    controls.push_back(Caption(2212 + d, second ? "IDC_STATIC_STARTMODE2_PON" : "IDC_STATIC_STARTMODE1_PON",
                               TextRole::Normal));
    controls.push_back(Check(kPowerOnPc + d, Element(Ref("power.start{}.pc"), mode)));
    controls.push_back(Check(2214 + d, Element(Ref("power.start{}.projector"), mode)));
    controls.push_back(Check(2215 + d, Element(Ref("power.start{}.pd_contact"), mode)));
    controls.push_back(Check(kStartProjector2 + d, Element(Ref("power.start{}.projector2"), mode)));
    controls.push_back(Check(kMultiview + d, Element(Ref("power.start{}.multiview"), mode)));
}

std::vector<ControlDef> PowerControls() {
    // Edits go out at once and again once they settled, each time only when the value changed.
    const auto settled = [](ControlDef def) { return def.Timing(WriteTiming::AtOnceAndSettled, kEditWriteTimeoutMs); };
    std::vector<ControlDef> controls{
        PageHeader(2201, "IDC_PAGEDEF_HEADER"),
        Caption(2203, "IDC_STATIC_STARTMODE", TextRole::SectionTitle),
        Caption(2232, "IDC_STATIC_STARTMODE0"),
        Caption(2234, "IDC_STATIC_STARTMODE_POF", TextRole::Normal),
        Check(2235, Ref("power.shutdown.pc")),
        Check(2236, Ref("power.shutdown.projector")),
        Check(2237, Ref("power.shutdown.pd_contact")),
        Check(kShutdownProjector2, Ref("power.shutdown.projector2")),
        Combo(kDcMode, Ref("power.dc.mode")),
        Caption(2278, "IDC_STATIC_DCCTRL_ONTIME", TextRole::Normal),
        settled(Number(kDcOnDelay, 2280, Ref("power.dc.on_delay"))),
        Caption(2281, "IDC_STATIC_DCCTRL_ONTIME2", TextRole::Normal),
        Caption(2282, "IDC_STATIC_DCCTRL_OFFTIME", TextRole::Normal),
        settled(Number(2283, 2284, Ref("power.dc.off_delay"))),
        Caption(2285, "IDC_STATIC_DCCTRL_OFFTIME2", TextRole::Normal),
        Caption(2252, "IDC_STATIC_PCCTRL", TextRole::SectionTitle),
        Check(kHdmiAlwaysOn, Ref("power.pc.hdmi_always_on")),
        Check(kCard, Ref("power.pc.card")),
        Caption(2255, "IDC_STATIC_PCCTRL_CARDTIME", TextRole::Normal),
        settled(Decimal(kCardTime, 2257, Ref("power.card_time"), 0.1)),
        Caption(2258, "IDC_STATIC_PCCTRL_CARDTIME2", TextRole::Normal),
        WolHereCheck(),
        Check(kWol, Ref("power.pc.wol")),
        Caption(2260, "IDC_STATIC_PCCTRL_WOLPORT", TextRole::Normal),
        settled(Number(kWolPort, 2262, Ref("power.wol.port"))),
        Caption(2263, "IDC_STATIC_PCCTRL_WOLMAC", TextRole::Normal),
        // Shown only: the address is chosen from the adapter list.
        MacAddress(kWolMac, Ref("power.wol.mac")).Timing(WriteTiming::ByPage, kClickWriteTimeoutMs),
        Caption(2270, "IDC_STATIC_PCCTRL_WOLOFF", TextRole::Normal),
        OffTimeEdit(),
        Caption(2273, "IDC_STATIC_PCCTRL_WOLOFF2", TextRole::Normal),
        Caption(2274, "IDC_STATIC_PCCTRL_WOLDESC1", TextRole::Warning),
        Caption(2275, "IDC_STATIC_PCCTRL_WOLDESC2"),
        CheckListControl(kAdapterList),
    };
    AddStartModeControls(controls, 0);
    AddStartModeControls(controls, 1);
    return controls;
}

// A label, an edit and its unit in one row; the label keeps to one line.
QHBoxLayout* ValueRow(QWidget* label, QWidget* edit, QWidget* unit, int editWidth) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    qobject_cast<QLabel*>(label)->setWordWrap(false);
    row->addWidget(label);
    edit->setFixedWidth(editWidth);
    row->addWidget(edit);
    row->addWidget(unit);
    return row;
}

// Private-profile integers: leading digits count, anything unreadable is the default.
int ReadIniInt(const IniFile& file, const char* section, const char* key, int defaultValue) {
    const std::string text = file.ReadString(section, key, "", 15);
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return end == text.c_str() ? defaultValue : static_cast<int>(value);
}

} // namespace

PowerPage::PowerPage(ConsoleFunctions& function, QWidget* parent)
    : SettingsPage(function, PowerControls(), parent),
      updateAgentSettings([](int offTime) { UpdateAgentSettings(offTime); }) {
    static const SystemNetworkSource thisMachine;
    networkSource_ = &thisMachine;

    auto* mac = controlAs<QLineEdit>(kWolMac);
    mac->setReadOnly(true);
    mac->setInputMask({}); // shown only, and empty without a console
    mac->setAlignment(Qt::AlignCenter);
    auto* list = controlAs<CheckList>(kAdapterList);
    list->SetColumns({}, {0, 140, 120});
    connect(list, &CheckList::rowClicked, this, [this](int row) {
        if (MayWrite()) OnAdapterClicked(row);
    });
    offTimeSettle_ = new QTimer(this);
    offTimeSettle_->setSingleShot(true);
    offTimeSettle_->setInterval(kEditSettleMs);
    connect(offTimeSettle_, &QTimer::timeout, this, [this] {
        if (!MayWrite()) return;
        WriteOffTime();
        UpdateAgent(controlAs<QSpinBox>(kOffTime)->value(), true);
    });
    BuildLayout();
    OnNoConsole();
}

void PowerPage::BuildLayout() {
    auto* page = new QVBoxLayout(this);
    page->setSpacing(8);
    page->addWidget(control(2201));

    // Start modes #1 and #2 side by side, the shutdown below them. What is switched off at shutdown
    // sits in start mode #1's grid, its boxes in the columns of the power-on boxes above them.
    page->addWidget(control(2203));
    QFrame* startFrame = GroupFrame(this);
    auto* start = new QGridLayout(startFrame);
    start->setHorizontalSpacing(16);
    for (int mode = 0; mode < 2; ++mode) {
        const int d = mode * kStartMode2;
        auto* column = new QVBoxLayout;
        column->addWidget(control(2204 + d));
        auto* sources = new QGridLayout;
        sources->setHorizontalSpacing(16);
        sources->addWidget(control(2206 + d), 0, 0, 1, 3);
        for (int source = 0; source <= 4; ++source)
            sources->addWidget(control(kSourceRadio + d + source), 1 + source / 3, source % 3);
        sources->addWidget(control(2212 + d), 3, 0, 1, 3);
        const int powerOn[] = {kPowerOnPc + d, 2214 + d, 2215 + d, kStartProjector2 + d, kMultiview + d};
        for (int i = 0; i < 5; ++i) sources->addWidget(control(powerOn[i]), 4 + i / 3, i % 3);
        if (mode == 0) {
            sources->addItem(new QSpacerItem(0, 6), 6, 0); // the shutdown is a group of its own
            sources->addWidget(control(2232), 7, 0, 1, 3);
            controlAs<QLabel>(2234)->setWordWrap(false);
            sources->addWidget(control(2234), 8, 0, 1, 3);
            const int powerOff[] = {2235, 2236, 2237, kShutdownProjector2};
            for (int i = 0; i < 4; ++i) sources->addWidget(control(powerOff[i]), 9 + i / 3, i % 3);
        }
        sources->setColumnStretch(3, 1);
        column->addLayout(sources);
        column->addStretch();
        start->addLayout(column, 0, mode);
    }
    {
        auto* dc = new QHBoxLayout;
        dc->addWidget(control(kDcMode));
        dc->addSpacing(16);
        dc->addLayout(ValueRow(control(2278), control(2279), control(2281), 64));
        dc->addSpacing(16);
        dc->addLayout(ValueRow(control(2282), control(2283), control(2285), 64));
        dc->addStretch();
        start->addLayout(dc, 1, 0, 1, 2);
    }
    start->setColumnStretch(0, 1);
    start->setColumnStretch(1, 1);
    page->addWidget(startFrame);

    // PC power control: the card, then Wake-on-LAN with its adapter list.
    page->addWidget(control(2252));
    QFrame* pcFrame = GroupFrame(this);
    auto* pc = new QVBoxLayout(pcFrame);
    pc->addWidget(control(kHdmiAlwaysOn));
    {
        auto* card = new QHBoxLayout;
        card->addWidget(control(kCard));
        card->addSpacing(24);
        // The decimal spin: its arrows as tall as its edit.
        auto* cardTime = new QHBoxLayout;
        cardTime->setSpacing(0);
        cardTime->addWidget(control(kCardTime));
        cardTime->addWidget(control(2257));
        control(kCardTime)->setFixedWidth(56);
        control(2257)->setFixedHeight(control(kCardTime)->sizeHint().height());
        controlAs<QLabel>(2255)->setWordWrap(false);
        card->addWidget(control(2255));
        card->addLayout(cardTime);
        card->addWidget(control(2258));
        card->addStretch();
        pc->addLayout(card);
    }
    pc->addWidget(control(kWolHere));
    {
        auto* wol = new QHBoxLayout;
        wol->addWidget(control(kWol));
        wol->addSpacing(24);
        auto* port = new QHBoxLayout;
        controlAs<QLabel>(2260)->setWordWrap(false);
        controlAs<QLabel>(2263)->setWordWrap(false);
        port->addWidget(control(2260));
        controlAs<QSpinBox>(kWolPort)->setFixedWidth(84);
        port->addWidget(control(kWolPort));
        wol->addLayout(port);
        wol->addSpacing(16);
        wol->addWidget(control(2263));
        control(kWolMac)->setFixedWidth(150);
        wol->addWidget(control(kWolMac));
        wol->addSpacing(16);
        wol->addLayout(ValueRow(control(2270), control(kOffTime), control(2273), 64));
        wol->addStretch();
        pc->addLayout(wol);
    }
    pc->addWidget(control(2274));
    pc->addWidget(control(2275));
    // Room for a handful of adapters; more scroll.
    control(kAdapterList)->setFixedHeight(112);
    pc->addWidget(control(kAdapterList));
    page->addWidget(pcFrame);
    page->addStretch();
}

std::string PowerPage::AgentSettingsFile() {
    const std::string folder = DataFolder();
    return folder.empty() ? std::string() : folder + AgentLink::kSettingsFileName;
}

int PowerPage::ReadOffTime() {
    const std::string path = AgentSettingsFile();
    return path.empty() ? kOffTimeDefault
                        : ReadIniInt(IniFile(path), kAgentSection, kOffTimeKey, kOffTimeDefault);
}

void PowerPage::OnRefresh(int) {
    // Multi-view and the HDMI output setting are shown on the models that have them; projector #2 and
    // the HDMI output setting are enabled from the firmware that has them.
    const bool multiview = Has(kMultiview);
    Show(kMultiview, multiview);
    Show(kMultiview + kStartMode2, multiview);
    Show(kHdmiAlwaysOn, Lacks(kHdmiAlwaysOn) != schema::Lack::Model);
    const bool projector2 = Has(kStartProjector2);
    for (const int id : {kStartProjector2, kStartProjector2 + kStartMode2, kShutdownProjector2}) Enable(id, projector2);
    Enable(kHdmiAlwaysOn, Has(kHdmiAlwaysOn));
    // Setting up WOL over the network needs the user's word that this PC is the one to wake.
    Show(kWolHere, OverTheNetwork());
    Enable(kWolHere, OverTheNetwork());
    SetNumber(kOffTime, std::clamp(ReadOffTime(), 0, kOffTimeMax));
    // The DC delays exist from a firmware on.
    ShowRange(kDcFirst, kDcLast, Has(kDcOnDelay));
    EnableDcDelays();
    EnableCardTime();
    UpdateWolSection();
    Enable(kDcMode, Has(kDcMode));
    // The agent's file follows the WOL settings; the call may show a message box, so it runs once
    // this refresh is over, never inside it.
    if (WolAllowed() && !agentUpdateQueued_) {
        agentUpdateQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            agentUpdateQueued_ = false;
            if (MayWrite() && WolAllowed()) UpdateAgent(-1, false);
        });
    }
}

void PowerPage::OnNoConsole() {
    // The values stay as the console had them (the page is disabled); only the user's word that
    // this PC is the one to wake belongs to the connection that ended.
    offTimeSettle_->stop();
    SetChecked(kWolHere, false);
    // The next console's agent settings are written afresh.
    agentWrittenFrom_.reset();
}

void PowerPage::OnUserChange(int id) {
    switch (id) {
    case kDcMode:
        EnableDcDelays();
        break;
    case kCard:
        EnableCardTime();
        break;
    case kWol:
        ApplyWol();
        break;
    case kWolHere:
        UpdateWolSection();
        break;
    case kOffTime:
        WriteOffTime();
        offTimeSettle_->start();
        break;
    default:
        break;
    }
}

bool PowerPage::OverTheNetwork() const {
    const ConsoleLink* link = Function().ActiveLink();
    return link != nullptr && link->Kind() == LinkKind::Udp;
}

bool PowerPage::WolAllowed() const {
    return (OverTheNetwork() && controlAs<QAbstractButton>(kWolHere)->isChecked()) ||
           Function().ConnectedPortNumber() != 0;
}

void PowerPage::ApplyWol() {
    UpdateWolSection();
    if (WolAllowed()) UpdateAgent(-1, true);
}

void PowerPage::UpdateWolSection() {
    if (!Function().IsDeviceReady()) return;
    const bool allowed = WolAllowed();
    const bool wolOn = allowed && FieldValue(Ref("power.pc.wol")) != 0;
    Enable(kWol, allowed);
    EnableRange(kWolFirst, kWolLast, wolOn);
    controlAs<CheckList>(kAdapterList)->Clear();
    if (wolOn) FillAdapterList();
}

void PowerPage::FillAdapterList() {
    AdapterRecord records[kMaxAdapterRecords];
    // A failed survey (-1) leaves the list empty; the debug log says why.
    const int found = SurveyNetworkAdapters(*networkSource_, records);
    const std::span<const uint8_t> stored = schema::GetBytes(Image(), Ref("power.wol.mac"));
    auto* list = controlAs<CheckList>(kAdapterList);
    for (int i = 0; i < std::min(found, kMaxAdapterRecords); ++i) {
        const AdapterRecord& adapter = records[i];
        HardwareAddress mac{};
        std::copy_n(adapter.hardwareAddress, mac.size(), mac.begin());
        const QString macText = QString::fromStdString(FormatHaid(mac));
        const int row = list->AddRow({QString::fromStdString(adapter.description), macText,
                                      QString::fromStdString(adapter.ipAddress)});
        list->SetChecked(row, std::equal(mac.begin(), mac.end(), stored.begin()));
    }
}

void PowerPage::OnAdapterClicked(int row) {
    auto* list = controlAs<CheckList>(kAdapterList);
    list->CheckOnly(row);
    HardwareAddress mac{};
    if (row < 0 || !ParseHaid(list->Text(row, 1).toStdString(), mac)) return;
    schema::SetBytes(Image(), Ref("power.wol.mac"), mac);
    WriteField(Ref("power.wol.mac"), kClickWriteTimeoutMs);
    ShowField(kWolMac);
    UpdateAgent(controlAs<QSpinBox>(kOffTime)->value(), true);
}

void PowerPage::EnableDcDelays() {
    EnableRange(kDcFirst, kDcLast, FieldValue(Ref("power.dc.mode")) == schema::kDcModeDelayed);
}

void PowerPage::EnableCardTime() {
    EnableRange(kCardFirst, kCardLast, FieldValue(Ref("power.pc.card")) != 0);
}

void PowerPage::WriteOffTime() {
    const std::string path = AgentSettingsFile();
    if (path.empty() || !MakeDirectoryPath(DataFolder())) return;
    IniFile(path).WriteString(kAgentSection, kOffTimeKey,
                              std::to_string(controlAs<QSpinBox>(kOffTime)->value()));
}

void PowerPage::UpdateAgent(int offTime, bool force) {
    // Never from an image that was not read completely: the agent would be told a WOL port of 0.
    const std::optional<AgentFields> fields = ReadAgentFields(Function());
    if (!fields) return;
    const AgentInputs inputs{*fields, offTime >= 0 ? offTime : ReadOffTime()};
    if (!force && agentWrittenFrom_ == inputs) return;
    agentWrittenFrom_ = inputs;
    if (updateAgentSettings) updateAgentSettings(offTime);
}

} // namespace zep
