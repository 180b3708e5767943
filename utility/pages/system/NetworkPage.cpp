#include "utility/pages/system/NetworkPage.h"

#include "common/TextConversion.h"
#include "protocol/schema/Schema.h"
#include "utility/AccessibleNames.h"
#include "utility/AgentLink.h"
#include "utility/Language.h"
#include "utility/pages/SettingsPanel.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <random>

namespace zep {
namespace {

using schema::FieldRef;
using schema::Ref;

// Controls of the MAC and IP section.
constexpr int kMacFirst = 2905; // six edits 2905-2910; the first three (the maker's part) are read-only
constexpr int kMacEditable = 2908;
constexpr int kManagementPort = 2912;
constexpr int kFixedAddress = 2915;
constexpr int kDhcp = 2916;
constexpr int kIp = 2919;
constexpr int kSubnet = 2921;
constexpr int kGateway = 2923;
constexpr int kFixedDns = 2924;
constexpr int kAutoDns = 2925;
constexpr int kDns1 = 2928;
constexpr int kDns2 = 2930;
constexpr int kApplyMacAndIp = 2931;
constexpr int kCancelMacAndIp = 2932;
// Web client.
constexpr int kWebUsed = 2935;
constexpr int kWebControllerPort = 2938;
constexpr int kWebServer = 2941; // "host" or "host:port"
constexpr int kWebPath = 2943;
constexpr int kWebIndex = 2945;
constexpr int kWebLamp = 2946;
constexpr int kWebLampCaption = 2936;
constexpr int kApplyWeb = 2947;
constexpr int kCancelWeb = 2948;
// TCP client.
constexpr int kTcpUsed = 2951;
constexpr int kTcpControllerPort = 2954;
constexpr int kTcpServer = 2957;
constexpr int kTcpServerPort = 2959;
constexpr int kTcpLamp = 2961;
constexpr int kTcpLampCaption = 2965;
constexpr int kApplyTcp = 2962;
constexpr int kCancelTcp = 2963;
// What is wrong with a section's values when Apply refuses them, by section.
constexpr int kProblemOf[] = {0, 2933, 2949, 2964};

// The device record that shows the addresses in use is asked for again this long after an apply.
constexpr int kInUseRequestDelayMs = 1500;

constexpr FieldRef kMac = Ref("network.mac");
constexpr FieldRef kWebServerPort = Ref("network.web.server_port");
constexpr FieldRef kWebServerText = Ref("network.web.server");

// Each address edit and the address in use it shows while its option is automatic.
struct AddressEdit {
    int id;
    FieldRef inUse;
};
constexpr AddressEdit kAddressEdits[] = {{kIp, Ref("network.in_use.ip")},
                                         {kSubnet, Ref("network.in_use.subnet")},
                                         {kGateway, Ref("network.in_use.gateway")}};
constexpr AddressEdit kDnsEdits[] = {{kDns1, Ref("network.in_use.dns1")}, {kDns2, Ref("network.in_use.dns2")}};

// The controls of a section hold the user's changes until its Apply.
ControlDef Held(ControlDef def, NetworkPage::Section section) {
    return def.Timing(WriteTiming::OnApply, 0).Section(section);
}

std::vector<ControlDef> NetworkControls() {
    using S = NetworkPage;
    const TextRole plain = TextRole::Normal;
    return {
        PageHeader(2901, "IDC_PAGENETWORK_HEADER"),
        Caption(2903, "IDC_STATIC_KAVROMAC_DESC", TextRole::SectionTitle),
        Caption(2904, "IDC_STATIC_KAVROMAC", plain),
        Caption(2911, "IDC_STATIC_KAVROPORT", plain),
        Held(Number(kManagementPort, 2913, Ref("network.management_port")), S::kMacAndIp),
        Caption(2914, "IDC_STATIC_IPCONF_DESC", TextRole::SectionTitle),
        Held(Radio(kDhcp, Ref("network.dhcp"), 1), S::kMacAndIp),
        Held(Radio(kFixedAddress, Ref("network.dhcp"), 0), S::kMacAndIp),
        Caption(2918, "IDC_STATIC_IPADDR", plain),
        Held(IpAddress(kIp, Ref("network.ip")), S::kMacAndIp),
        Caption(2920, "IDC_STATIC_SUBNET", plain),
        Held(IpAddress(kSubnet, Ref("network.subnet")), S::kMacAndIp),
        Caption(2922, "IDC_STATIC_GATEWAY", plain),
        Held(IpAddress(kGateway, Ref("network.gateway")), S::kMacAndIp),
        Held(Radio(kAutoDns, Ref("network.auto_dns"), 1), S::kMacAndIp),
        Held(Radio(kFixedDns, Ref("network.auto_dns"), 0), S::kMacAndIp),
        Caption(2927, "IDC_STATIC_DNS1", plain),
        Held(IpAddress(kDns1, Ref("network.dns1")), S::kMacAndIp),
        Caption(2929, "IDC_STATIC_DNS2", plain),
        Held(IpAddress(kDns2, Ref("network.dns2")), S::kMacAndIp),
        Button(kApplyMacAndIp, "IDC_BUTTON_NETWORK_SET"),
        Button(kCancelMacAndIp, "IDC_BUTTON_NETWORK_CANCEL"),
        Caption(kProblemOf[S::kMacAndIp], {}, TextRole::Warning),

        Caption(2934, "IDC_STATIC_HTTPMAN_DESC", TextRole::SectionTitle),
        Held(Check(kWebUsed, Ref("network.web.enabled")), S::kWebClient),
        Caption(2937, "IDC_STATIC_HTTPMAN_KAVROPORT", plain),
        Held(Number(kWebControllerPort, 2939, Ref("network.web.controller_port")), S::kWebClient),
        Caption(2940, "IDC_STATIC_HTTPMAN_HOST", plain),
        // Address and port in one text, which the page splits on Apply (not bound to one field).
        Held({.id = kWebServer, .kind = ControlKind::TextEdit}, S::kWebClient),
        Caption(2942, "IDC_STATIC_HTTPMAN_URL", plain),
        Held(TextField(kWebPath, Ref("network.web.path")), S::kWebClient),
        Caption(2944, "IDC_STATIC_HTTPMAN_INDEX", plain),
        Held(TextField(kWebIndex, Ref("network.web.index")), S::kWebClient),
        LampControl(kWebLamp),
        Caption(kWebLampCaption, "IDC_STATIC_MONITOR_LINK", TextRole::Normal),
        Button(kApplyWeb, "IDC_BUTTON_HTTPMAN_SET"),
        Button(kCancelWeb, "IDC_BUTTON_HTTPMAN_CANCEL"),
        Caption(kProblemOf[S::kWebClient], {}, TextRole::Warning),

        Caption(2950, "IDC_STATIC_TCPMAN_DESC", TextRole::SectionTitle),
        Held(Check(kTcpUsed, Ref("network.tcp.enabled")), S::kTcpClient),
        Caption(2953, "IDC_STATIC_TCPMAN_KAVROPORT", plain),
        Held(Number(kTcpControllerPort, 2955, Ref("network.tcp.controller_port")), S::kTcpClient),
        Caption(2956, "IDC_STATIC_TCPMAN_HOST", plain),
        Held(TextField(kTcpServer, Ref("network.tcp.server")), S::kTcpClient),
        Caption(2958, "IDC_STATIC_TCPMAN_PORT", plain),
        Held(Number(kTcpServerPort, 2960, Ref("network.tcp.server_port")), S::kTcpClient),
        LampControl(kTcpLamp),
        Caption(kTcpLampCaption, "IDC_STATIC_MONITOR_LINK", TextRole::Normal),
        Button(kApplyTcp, "IDC_BUTTON_TCPMAN_SET"),
        Button(kCancelTcp, "IDC_BUTTON_TCPMAN_CANCEL"),
        Caption(kProblemOf[S::kTcpClient], {}, TextRole::Warning),
    };
}

// An address as its edit shows it: 0.0.0.0 leaves the edit empty.
QString AddressText(const uint8_t* image, FieldRef field) {
    const std::span<const uint8_t> bytes = schema::GetBytes(image, field);
    const bool none = std::all_of(bytes.begin(), bytes.end(), [](uint8_t byte) { return byte == 0; });
    return none ? QString() : QString::fromStdString(schema::Format(image, field));
}

int Utf8Bytes(const QString& text) { return static_cast<int>(text.toUtf8().size()); }

} // namespace

NetworkPage::NetworkPage(ConsoleFunctions& function, QWidget* parent)
    : SettingsPage(function, NetworkControls(), parent),
      updateAgentSettings([](int offTime) { UpdateAgentSettings(offTime); }) {
    BuildMacEdits();
    BuildLayout();
    OnNoConsole();
}

void NetworkPage::BuildMacEdits() {
    for (int i = 0; i < 6; ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(kMacFirst + i));
        SetAccessibleNameKey(edit, "IDS_ACC_MAC_BYTE", i + 1);
        edit->setMaxLength(2);
        edit->setAlignment(Qt::AlignCenter);
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("WWW")) + 8);
        const QRegularExpression hexByte(QStringLiteral("[0-9A-Fa-f]{0,2}"));
        edit->setValidator(new QRegularExpressionValidator(hexByte, edit));
        if (kMacFirst + i < kMacEditable) {
            edit->setReadOnly(true);
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Base, palette.color(QPalette::Window));
            edit->setPalette(palette);
        }
        // The bytes are shown and typed in upper case.
        connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
            if (text == text.toUpper()) return;
            const int cursor = edit->cursorPosition();
            edit->setText(text.toUpper());
            edit->setCursorPosition(cursor);
        });
        RegisterWidget(kMacFirst + i, edit);
    }
}

void NetworkPage::BuildLayout() {
    auto* page = new QVBoxLayout(this);
    page->setSpacing(10);
    page->addWidget(control(2901));

    // What Apply refused and why, above the section's Apply and Cancel.
    const auto buttonRows = [this](int apply, int cancel, int problem) {
        auto* rows = new QVBoxLayout;
        rows->addWidget(control(problem));
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        for (int id : {apply, cancel}) {
            control(id)->setMinimumWidth(100);
            buttons->addWidget(control(id));
        }
        rows->addLayout(buttons);
        return rows;
    };
    const auto label = [this](int id) {
        auto* text = static_cast<QLabel*>(control(id));
        text->setWordWrap(false);
        return text;
    };
    const auto indented = [](int pixels) {
        auto* grid = new QGridLayout;
        grid->setContentsMargins(pixels, 0, 0, 0);
        grid->setColumnStretch(1, 1);
        return grid;
    };

    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);

    // MAC, management port and IP configuration: one section, one Apply.
    {
        QFrame* frame = GroupFrame(this);
        auto* box = new QVBoxLayout(frame);
        box->addWidget(control(2903));
        auto* mac = new QGridLayout;
        mac->addWidget(label(2904), 0, 0);
        auto* bytes = new QHBoxLayout;
        bytes->setSpacing(2);
        for (int i = 0; i < 6; ++i) {
            if (i > 0) bytes->addWidget(new QLabel(QStringLiteral(":"), frame));
            bytes->addWidget(control(kMacFirst + i));
        }
        bytes->addStretch();
        mac->addLayout(bytes, 0, 1);
        mac->addWidget(label(2911), 1, 0);
        controlAs<QSpinBox>(kManagementPort)->setMinimumWidth(90);
        mac->addWidget(control(kManagementPort), 1, 1, Qt::AlignLeft);
        mac->setColumnStretch(1, 1);
        box->addLayout(mac);

        box->addWidget(SeparatorLine(frame));
        box->addWidget(control(2914));
        // The radio buttons, each followed by the addresses it concerns, indented.
        auto* ip = new QGridLayout;
        ip->setColumnMinimumWidth(0, 16);
        ip->setColumnStretch(2, 1);
        int row = 0;
        const auto option = [&](int id) { ip->addWidget(control(id), row++, 0, 1, 3); };
        const auto address = [&](int caption, int edit) {
            ip->addWidget(label(caption), row, 1);
            control(edit)->setMinimumWidth(150);
            ip->addWidget(control(edit), row++, 2);
        };
        option(kDhcp);
        option(kFixedAddress);
        address(2918, kIp);
        address(2920, kSubnet);
        address(2922, kGateway);
        option(kAutoDns);
        option(kFixedDns);
        address(2927, kDns1);
        address(2929, kDns2);
        box->addLayout(ip);
        box->addStretch();
        box->addLayout(buttonRows(kApplyMacAndIp, kCancelMacAndIp, kProblemOf[kMacAndIp]));
        columns->addWidget(frame, 5);
    }

    // The two monitoring clients, one above the other.
    auto* clients = new QVBoxLayout;
    const auto clientFrame = [&](int title, int used, int lamp, int lampCaption,
                                 const std::vector<std::pair<int, int>>& rows, int apply, int cancel, int problem) {
        QFrame* frame = GroupFrame(this);
        auto* box = new QVBoxLayout(frame);
        box->addWidget(control(title));
        auto* head = new QHBoxLayout;
        head->addWidget(control(used));
        head->addStretch();
        head->addWidget(control(lamp));
        head->addWidget(control(lampCaption));
        box->addLayout(head);
        QGridLayout* grid = indented(24);
        int row = 0;
        for (const auto& [caption, edit] : rows) {
            grid->addWidget(label(caption), row, 0);
            if (qobject_cast<QSpinBox*>(control(edit))) {
                control(edit)->setMinimumWidth(90);
                grid->addWidget(control(edit), row, 1, Qt::AlignLeft);
            } else {
                grid->addWidget(control(edit), row, 1);
            }
            ++row;
        }
        box->addLayout(grid);
        box->addLayout(buttonRows(apply, cancel, problem));
        clients->addWidget(frame);
    };
    clientFrame(2934, kWebUsed, kWebLamp, kWebLampCaption,
                {{2937, kWebControllerPort}, {2940, kWebServer}, {2942, kWebPath}, {2944, kWebIndex}}, kApplyWeb,
                kCancelWeb, kProblemOf[kWebClient]);
    clientFrame(2950, kTcpUsed, kTcpLamp, kTcpLampCaption,
                {{2953, kTcpControllerPort}, {2956, kTcpServer}, {2958, kTcpServerPort}}, kApplyTcp, kCancelTcp,
                kProblemOf[kTcpClient]);
    clients->addStretch();
    columns->addLayout(clients, 6);

    page->addLayout(columns);
    page->addStretch();
}

// ---- Refresh.

void NetworkPage::OnRefresh(int section) {
    const bool all = section == kAllSections;
    if (all) ShowLinkIndicators();
    if (all || section == kMacAndIp) {
        ShowMac();
        ShowAddressMode();
        // A console whose MAC ends in FF:FF:FF has never been given one of its own: it gets a random
        // suffix once the refresh is over (never from inside it, so a refresh itself sends nothing).
        const std::span<const uint8_t> mac = schema::GetBytes(Image(), kMac);
        if (!macSuffixPending_ && mac[3] == 0xFF && mac[4] == 0xFF && mac[5] == 0xFF) {
            macSuffixPending_ = true;
            QTimer::singleShot(0, this, &NetworkPage::AssignMacSuffix);
        }
    }
    if (all || section == kWebClient) ShowServerAddress();
    EnableClients();
    for (int s : {kMacAndIp, kWebClient, kTcpClient})
        if (all || section == s) ShowProblem(static_cast<Section>(s), {});
}

// The MAC stays as the console held it, like every other value; only the problems go.
void NetworkPage::OnNoConsole() {
    for (int s : {kMacAndIp, kWebClient, kTcpClient}) ShowProblem(static_cast<Section>(s), {});
}

void NetworkPage::ShowLinkIndicators() {
    const bool present = Function().IsDeviceReady();
    SetLamp(kWebLamp, present && FieldValue(Ref("network.web.connected")) ? LampState::On : LampState::Off);
    SetLamp(kTcpLamp, present && FieldValue(Ref("network.tcp.connected")) ? LampState::On : LampState::Off);
}

void NetworkPage::ShowAddressesInUse() {
    ShowLinkIndicators();
    if (!Function().IsDeviceReady() || !IsReady()) return;
    const uint8_t* image = Image();
    if (IsChecked(kDhcp))
        for (const AddressEdit& edit : kAddressEdits) SetText(edit.id, AddressText(image, edit.inUse));
    if (IsChecked(kAutoDns))
        for (const AddressEdit& edit : kDnsEdits) SetText(edit.id, AddressText(image, edit.inUse));
}

void NetworkPage::ShowMac() {
    const std::span<const uint8_t> mac = schema::GetBytes(Image(), kMac);
    for (int i = 0; i < 6; ++i)
        SetText(kMacFirst + i, QStringLiteral("%1").arg(mac[i], 2, 16, QLatin1Char('0')).toUpper());
}

// The address edits follow the address option: fixed, they show and take the stored addresses;
// automatic, they show what the console uses now. A fixed address needs fixed DNS servers too.
void NetworkPage::ShowAddressMode() {
    const bool dhcp = IsChecked(kDhcp);
    for (const AddressEdit& edit : kAddressEdits) {
        Enable(edit.id, !dhcp);
        if (dhcp) SetText(edit.id, AddressText(Image(), edit.inUse));
        else ShowField(edit.id);
    }
    Enable(kAutoDns, dhcp);
    if (!dhcp) SetChecked(kFixedDns, true);
    ShowDnsMode();
}

void NetworkPage::ShowDnsMode() {
    const bool automatic = IsChecked(kAutoDns);
    for (const AddressEdit& edit : kDnsEdits) {
        Enable(edit.id, !automatic);
        if (automatic) SetText(edit.id, AddressText(Image(), edit.inUse));
        else ShowField(edit.id);
    }
}

// The web server's address, followed by ":port" unless the port is 0 or the usual 80.
void NetworkPage::ShowServerAddress() {
    QString text = QString::fromStdU16String(FromAnsi(schema::GetText(Image(), kWebServerText)));
    const int64_t port = FieldValue(kWebServerPort);
    if (port != 0 && port != schema::kHttpPort) text += QStringLiteral(":%1").arg(port);
    SetText(kWebServer, text);
}

void NetworkPage::EnableClients() {
    EnableRange(2937, 2945, IsChecked(kWebUsed));
    EnableRange(2952, 2960, IsChecked(kTcpUsed));
}

void NetworkPage::ShowProblem(Section section, const QString& problem) {
    SetText(kProblemOf[section], problem);
    Show(kProblemOf[section], !problem.isEmpty());
}

// ---- User changes.

void NetworkPage::OnUserChange(int id) {
    switch (id) {
    case kDhcp:
    case kFixedAddress:
        ShowAddressMode();
        break;
    case kAutoDns:
    case kFixedDns:
        ShowDnsMode();
        break;
    case kWebUsed:
    case kTcpUsed:
        EnableClients();
        break;
    default:
        break;
    }
}

void NetworkPage::OnClicked(int id) {
    switch (id) {
    case kCancelMacAndIp:
        Refresh(kMacAndIp);
        return;
    case kCancelWeb:
        Refresh(kWebClient);
        return;
    case kCancelTcp:
        Refresh(kTcpClient);
        return;
    default:
        break;
    }
    if (!MayWrite()) return;
    // A number typed but not yet confirmed counts as the user sees it.
    for (QSpinBox* spin : findChildren<QSpinBox*>()) spin->interpretText();
    if (id == kApplyMacAndIp) ApplyMacAndIp();
    if (id == kApplyWeb) ApplyWebClient();
    if (id == kApplyTcp) ApplyTcpClient();
}

// ---- Apply.

void NetworkPage::ApplyMacAndIp() {
    const bool dhcp = IsChecked(kDhcp);
    const bool automaticDns = IsChecked(kAutoDns);
    // Fixed addresses must be whole before anything is taken.
    std::vector<int> fixed;
    if (!dhcp)
        for (const AddressEdit& edit : kAddressEdits) fixed.push_back(edit.id);
    if (!automaticDns)
        for (const AddressEdit& edit : kDnsEdits) fixed.push_back(edit.id);
    for (int id : fixed) {
        if (!controlAs<QLineEdit>(id)->hasAcceptableInput()) {
            const QString label = LangText(std::string(Def(id)->field->caption).c_str());
            ShowProblem(kMacAndIp, LangFormat("IDS_MSG_NETWORK_ADDRESS_INVALID", label));
            return;
        }
    }
    ShowProblem(kMacAndIp, {});

    uint8_t* image = Image();
    uint8_t mac[6];
    for (int i = 0; i < 6; ++i)
        mac[i] = static_cast<uint8_t>(controlAs<QLineEdit>(kMacFirst + i)->text().toUInt(nullptr, 16));
    const std::span<const uint8_t> stored = schema::GetBytes(image, kMac);
    const bool macChanged = !std::equal(stored.begin(), stored.end(), mac);
    const bool dhcpChanged = dhcp != (FieldValue(Ref("network.dhcp")) != 0);
    const bool dnsChanged = automaticDns != (FieldValue(Ref("network.auto_dns")) != 0);

    schema::SetBytes(image, kMac, mac);
    // The two choices as shown: choosing a fixed address also chose fixed DNS servers.
    StoreField(Ref("network.dhcp"), dhcp ? 1 : 0);
    StoreField(Ref("network.auto_dns"), automaticDns ? 1 : 0);
    StoreFromControl(kManagementPort);
    for (int id : fixed) StoreFromControl(id);
    // What the console reports using is no longer known until it says so again.
    for (const AddressEdit& edit : kAddressEdits) schema::SetBytes(image, edit.inUse, {});
    for (const AddressEdit& edit : kDnsEdits) schema::SetBytes(image, edit.inUse, {});

    // The console takes a new network identity: nothing waits for its reply.
    WriteField(kMac, 0);

    if ((macChanged || dhcpChanged) && dhcp)
        for (const AddressEdit& edit : kAddressEdits) SetText(edit.id, {});
    if ((macChanged || dnsChanged) && automaticDns)
        for (const AddressEdit& edit : kDnsEdits) SetText(edit.id, {});
    if (macChanged) MacChanged();
    // The addresses in use come only with the device record: ask for it once the console has had
    // a moment to take the new settings.
    QTimer::singleShot(kInUseRequestDelayMs, this, [this] {
        if (Function().IsDeviceReady()) Function().RequestDeviceInfo();
    });
}

void NetworkPage::ApplyWebClient() {
    // The address as the console holds it unless the user changed it: its port may be one the
    // text does not show (0 shows as no port, which would be taken as 80).
    const bool addressChanged = UserChanged(kWebServer);
    // "host" or "host:port", split as zep-cli splits it.
    const std::optional<schema::ServerAddress> server =
        schema::SplitServerAddress(controlAs<QLineEdit>(kWebServer)->text().toStdString());
    const QString label = LangText("IDC_STATIC_HTTPMAN_HOST");
    if (addressChanged && !server) {
        ShowProblem(kWebClient, LangFormat("IDS_MSG_NETWORK_PORT_INVALID", label));
        return;
    }
    const QString host = server ? QString::fromStdString(server->host) : QString();
    // Texts are bounded by their field's bytes, never cut behind the user's back.
    const int capacity = static_cast<int>(kWebServerText->TextCapacity());
    if (addressChanged && Utf8Bytes(host) > capacity) {
        ShowProblem(kWebClient, LangFormat("IDS_MSG_NETWORK_TEXT_TOO_LONG", label, capacity, Utf8Bytes(host)));
        return;
    }
    ShowProblem(kWebClient, {});

    StoreFromControl(kWebUsed);
    if (addressChanged) {
        const QByteArray utf8 = host.toUtf8();
        schema::SetText(Image(), kWebServerText, {utf8.constData(), static_cast<size_t>(utf8.size())});
        StoreField(kWebServerPort, server->port);
    }
    StoreFromControl(kWebControllerPort);
    StoreFromControl(kWebPath);
    StoreFromControl(kWebIndex);
    WriteField(Ref("network.web.enabled"), kClickWriteTimeoutMs);
}

void NetworkPage::ApplyTcpClient() {
    for (int id : {kTcpUsed, kTcpControllerPort, kTcpServer, kTcpServerPort}) StoreFromControl(id);
    WriteField(Ref("network.tcp.enabled"), kClickWriteTimeoutMs);
}

// ---- The MAC.

void NetworkPage::AssignMacSuffix() {
    macSuffixPending_ = false;
    uint8_t* image = Image();
    if (!Function().IsDeviceReady() || image == nullptr) return;
    const std::span<const uint8_t> stored = schema::GetBytes(image, kMac);
    if (stored[3] != 0xFF || stored[4] != 0xFF || stored[5] != 0xFF) return;
    static std::mt19937 random(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int> byte(0, 254);
    uint8_t mac[6];
    std::copy(stored.begin(), stored.end(), mac);
    for (int i = 3; i < 6; ++i) mac[i] = static_cast<uint8_t>(byte(random));
    schema::SetBytes(image, kMac, mac);
    // Only the six MAC bytes, sent at once.
    Function().WriteImageRange(schema::WriteOf(kMac).blockBase, schema::ImageOffset(kMac), kMac->Size(), 0);
    ShowMac();
    MacChanged();
}

void NetworkPage::MacChanged() {
    if (updateAgentSettings) updateAgentSettings(-1);
}

} // namespace zep
