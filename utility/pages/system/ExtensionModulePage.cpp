/*
 * Builds the extension module page from a table of control definitions, lays them out in three
 * framed groups, and keeps lamps, captions and enables in step with what the console reports.
 * OnRefresh copies the status fields into the light-box rows and option captions, then calls
 * UpdateEnables and, once a second unit has named itself, ShowSecondUnit. User edits go through
 * OnUserChange, which stores and writes the fields the page owns. Clicks go through OnClicked,
 * which sends door, output and reset commands only when MayWrite allows. Door and light-box rows
 * use control numbers ten apart, and the enable ranges rely on that spacing.
 */
#include "utility/pages/system/ExtensionModulePage.h"

#include "protocol/CommandCatalogue.h"
#include "protocol/schema/Schema.h"
#include "utility/Language.h"
#include "utility/pages/SettingsPanel.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace zep {
namespace {

using schema::FieldRef;
using schema::Ref;

// Address of the second unit: DirectlyConnected compares the link address with it, and
// OnUserChange asks it to identify itself.
constexpr uint8_t kSecondUnit = 0x12;
// Row counts that size the loops creating, laying out, refreshing and enabling the light-box and
// switch rows.
constexpr int kLightBoxes = 8;
constexpr int kSwitches = 8;

// The module.
constexpr int kModuleUsed = 2304;
// This number is not in the control table: BuildLayout registers the linked-devices frame under it
// so UpdateEnables can enable the frame as a whole.
constexpr int kLinkedFrame = 2305;
constexpr int kModuleText = 2307;
constexpr int kModuleLamp = 2308;
// The factory reset is left out of the fixed-width sizing in LoadCaptions and is hidden on a
// direct link.
constexpr int kFactoryReset = 2409;
constexpr int kModuleLink = 2507;
constexpr int kModuleType = 2508;
constexpr int64_t kWirelessModule = 1; // RQ-WLM: no doors and no external switches

// The door locks: check box, lamp, open and lock buttons, and what the console reports of each.
struct Door {
    // Control numbers of the door's row; lamp, open and lock are consecutive, so EnableRange(lamp,
    // lock) spans all three.
    int check;
    int lamp;
    int open;
    int lock;
    uint8_t mask; // SetDoorLock: the door's bit; locking sends the mask as the state, opening 0
    FieldRef used;
    FieldRef fault;
    FieldRef faultKind; // set: communication pack fault, clear: interlock unit fault
    FieldRef locked;
};
// Door 1 uses bit 1 and door 2 uses bit 2; the two rows' control numbers are ten apart.
constexpr Door kDoors[] = {
    {2311, 2313, 2314, 2315, 1, Ref("ext.door1.used"), Ref("ext.door1.fault"), Ref("ext.door1.fault_kind"),
     Ref("ext.door1.locked")},
    {2321, 2323, 2324, 2325, 2, Ref("ext.door2.used"), Ref("ext.door2.fault"), Ref("ext.door2.fault_kind"),
     Ref("ext.door2.locked")},
};

// Light box k (0..7): check box 2331 + 10k, switch-box number 2333 + 10k (up-down 2334 + 10k), lamp
// 2336 + 10k, ON and OFF 2337 + 10k and 2338 + 10k.
constexpr int LightCheck(int k) { return 2331 + 10 * k; }
// For k = 2: check 2351, number 2353 (up-down 2354), lamp 2356, ON 2357, OFF 2358.
constexpr int LightNumber(int k) { return 2333 + 10 * k; }
constexpr int LightLamp(int k) { return 2336 + 10 * k; }
constexpr int LightOn(int k) { return 2337 + 10 * k; }
constexpr int LightOff(int k) { return 2338 + 10 * k; }
// States that SetOutput sends for a light box's ON and OFF buttons.
constexpr uint8_t kOutputOn = 63;
constexpr uint8_t kOutputOff = 0;
// The light module reports this fault byte when it is itself at fault.
constexpr int64_t kLightModuleFault = 0xFF;

// External switch k (0..7): label 2431 + 10k, mode 2432 + 10k, options 2433 + 10k ... 2436 + 10k.
constexpr int kSwitchFrame = 2421;
// 2436 + 70 = 2506, the same number as SwitchOption(7, 3); the switch enable range runs from
// kSwitchFrame (2421) up to it.
constexpr int kLastSwitchControl = 2436 + 10 * (kSwitches - 1); // option 4 of switch #8
constexpr int SwitchLabel(int k) { return 2431 + 10 * k; }
constexpr int SwitchMode(int k) { return 2432 + 10 * k; }
// Option j (0..3) of switch k: for example, k = 1 and j = 2 give 2445.
constexpr int SwitchOption(int k, int j) { return 2433 + 10 * k + j; }

// What each option box means in each mode; an empty caption hides its box.
constexpr std::array<std::array<const char*, 4>, 9> kOptionCaptions{{
    {"", "", "", ""},
    {"OFF", "ON", "", ""},
    {"OFF", "ON", "", ""},
    {"PC", "LAPTOP", "AUX1", "AUX2"},
    {"OFF", "ON", "", ""},
    {"IN1", "IN2", "IN3", "IN4"},
    {"SHOW", "CUT", "", ""},
    {"STOP", "UP", "DOWN", ""},
    {"STOP", "UP", "DOWN", ""},
}};

// The four option fields, each indexed by switch through Element in ExtControls.
constexpr FieldRef kSwitchOptions[4] = {Ref("ext.switch{}.option1"), Ref("ext.switch{}.option2"),
                                        Ref("ext.switch{}.option3"), Ref("ext.switch{}.option4")};

// The light-box number field of box k, built directly as the template's field with k as its
// element index, so it stays constexpr.
constexpr FieldRef LightBox(int k) { return {Ref("ext.light{}.box").field, static_cast<uint16_t>(k)}; }

// Lists the definitions passed to SettingsPage: the fixed module controls, then two door rows,
// eight light-box rows and eight switch rows.
std::vector<ControlDef> ExtControls() {
    std::vector<ControlDef> controls{
        PageHeader(2301, "IDC_PAGEEXT_HEADER"),
        Caption(2303, "IDC_STATIC_MODULE", TextRole::SectionTitle),
        Check(kModuleUsed, Ref("ext.module.used")),
        Combo(kModuleLink, Ref("ext.module.link")).Name("IDS_ACC_MODULE_LINK"),
        Combo(kModuleType, Ref("ext.module.type")).Name("IDS_ACC_MODULE_TYPE"),
        LampControl(kModuleLamp),
        Caption(kModuleText, "IDC_STATIC_MODULE_LINK_TXT", TextRole::Normal),
        Button(kFactoryReset, "IDC_BUTTON_MODULE_FRESET"),
        Caption(2306, "IDC_STATIC_MODULE_LINK", TextRole::Instruction),
        Caption(2422, "IDC_STATIC_EXTSW", TextRole::Instruction),
    };
    for (const Door& door : kDoors) {
        // Numbered captions: the page formats them.
        controls.push_back(Check(door.check, door.used).Key("IDC_CHECK_MODULE_DOOR"));
        controls.push_back(LampControl(door.lamp));
        controls.push_back(Button(door.open, "IDC_BUTTON_MODULE_DOOR_UNLOCK"));
        controls.push_back(Button(door.lock, "IDC_BUTTON_MODULE_DOOR_LOCK"));
    }
    for (int k = 0; k < kLightBoxes; ++k) {
        // The check box stands for "number not 0": the page writes it.
        controls.push_back({.id = LightCheck(k), .kind = ControlKind::CheckBox, .captionKey = "IDC_CHECK_MODULE_LIGHT",
                            .timing = WriteTiming::ByPage});
        // Edit and up-down pair limited to 1..15, so a number of 0 can't be entered; the unchecked
        // check box stands for 0 instead.
        controls.push_back(Number(LightNumber(k), LightNumber(k) + 1, LightBox(k))
                               .Range(1, 15)
                               .Name("IDS_ACC_SWITCHBOX_NUMBER")
                               .Timing(WriteTiming::AtOnceAndSettled, kEditWriteTimeoutMs));
        controls.push_back(LampControl(LightLamp(k)));
        controls.push_back(Button(LightOn(k), "IDC_BUTTON_MODULE_LIGHT_ON"));
        controls.push_back(Button(LightOff(k), "IDC_BUTTON_MODULE_LIGHT_OFF"));
    }
    for (int k = 0; k < kSwitches; ++k) {
        controls.push_back(Caption(SwitchLabel(k), "IDC_STATIC_EXTSW1", TextRole::Normal));
        // A mode combo and four option check boxes, each bound to switch k's element of its field.
        controls.push_back(Combo(SwitchMode(k), Element(Ref("ext.switch{}.mode"), k)));
        for (int j = 0; j < 4; ++j) controls.push_back(Check(SwitchOption(k, j), Element(kSwitchOptions[j], k)));
    }
    return controls;
}

} // namespace

// The layout comes first, then OnNoConsole, so the lamps start off and the module text shows its
// plain caption before any console data arrives.
ExtensionModulePage::ExtensionModulePage(ConsoleFunctions& function, QWidget* parent)
    : SettingsPage(function, ExtControls(), parent) {
    BuildLayout();
    OnNoConsole();
}

void ExtensionModulePage::BuildLayout() {
    auto* page = new QVBoxLayout(this);
    page->setSpacing(10);
    page->addWidget(control(2301));

    // The module: used, link, type, its state and the factory reset.
    {
        // One row holds all the module's controls; the status text takes the stretch, which pushes
        // the reset button to the right edge.
        QFrame* frame = GroupFrame(this);
        auto* box = new QVBoxLayout(frame);
        box->addWidget(control(2303));
        auto* row = new QHBoxLayout;
        row->addWidget(control(kModuleUsed));
        row->addSpacing(16);
        row->addWidget(control(kModuleLink));
        row->addWidget(control(kModuleType));
        row->addSpacing(16);
        row->addWidget(control(kModuleLamp));
        row->addWidget(control(kModuleText), 1);
        row->addWidget(control(kFactoryReset));
        box->addLayout(row);
        page->addWidget(frame);
    }

    // The linked devices: the two doors side by side, the light boxes in two columns below them.
    {
        QFrame* frame = GroupFrame(this);
        // Registered so UpdateEnables can enable the whole linked-devices group at once.
        RegisterWidget(kLinkedFrame, frame);
        auto* box = new QVBoxLayout(frame);
        box->addWidget(control(2306));
        auto* doors = new QHBoxLayout;
        for (const Door& door : kDoors) {
            doors->addWidget(control(door.check));
            doors->addWidget(control(door.lamp));
            doors->addWidget(control(door.open));
            doors->addWidget(control(door.lock));
            // A 40-pixel gap follows each door, and the stretch after the loop keeps both doors at
            // the left.
            doors->addSpacing(40);
        }
        doors->addStretch();
        box->addLayout(doors);
        box->addWidget(SeparatorLine(frame));
        auto* lights = new QGridLayout;
        lights->setVerticalSpacing(4);
        for (int k = 0; k < kLightBoxes; ++k) {
            // Boxes 0..3 fill columns 0..4 and boxes 4..7 fill columns 6..10, in row k % 4; for
            // example, k = 5 goes to row 1, column 6. Column 5 is left empty as a 40-pixel gap,
            // and column 11 takes the spare width.
            const int column = (k / 4) * 6;
            const int row = k % 4;
            lights->addWidget(control(LightCheck(k)), row, column);
            controlAs<QSpinBox>(LightNumber(k))->setMinimumWidth(56);
            lights->addWidget(control(LightNumber(k)), row, column + 1);
            lights->addWidget(control(LightLamp(k)), row, column + 2);
            lights->addWidget(control(LightOn(k)), row, column + 3);
            lights->addWidget(control(LightOff(k)), row, column + 4);
        }
        lights->setColumnMinimumWidth(5, 40);
        lights->setColumnStretch(11, 1);
        box->addLayout(lights);
        page->addWidget(frame);
    }

    // The external switches: mode and options, one row each.
    {
        QFrame* frame = GroupFrame(this);
        // Registered under the first number of the switch enable range.
        RegisterWidget(kSwitchFrame, frame);
        auto* box = new QVBoxLayout(frame);
        box->addWidget(control(2422));
        auto* grid = new QGridLayout;
        grid->setVerticalSpacing(3);
        for (int k = 0; k < kSwitches; ++k) {
            grid->addWidget(control(SwitchLabel(k)), k, 0);
            grid->addWidget(control(SwitchMode(k)), k, 1);
            // Options fill columns 2..5; column 6 absorbs the extra width.
            for (int j = 0; j < 4; ++j) grid->addWidget(control(SwitchOption(k, j)), k, 2 + j);
        }
        grid->setColumnStretch(6, 1);
        box->addLayout(grid);
        page->addWidget(frame);
    }
    page->addStretch();
}

void ExtensionModulePage::LoadCaptions() {
    // The base captions are loaded first, then the numbered captions are set over them.
    SettingsPage::LoadCaptions();
    // The door's mask, 1 or 2, doubles as its number in the caption.
    for (const Door& door : kDoors) SetText(door.check, LangFormat("IDC_CHECK_MODULE_DOOR", door.mask));
    for (int k = 0; k < kLightBoxes; ++k) SetText(LightCheck(k), LangFormat("IDC_CHECK_MODULE_LIGHT", k + 1));
    for (int k = 0; k < kSwitches; ++k) SetText(SwitchLabel(k), LangFormat("IDC_STATIC_EXTSW1", k + 1));
    // The row buttons are as wide as their words, so two columns of light boxes fit.
    for (const ControlDef& def : Controls()) {
        // Only row buttons are sized here; the factory reset keeps its own width.
        if (def.kind != ControlKind::PushButton || def.id == kFactoryReset) continue;
        auto* button = controlAs<QPushButton>(def.id);
        // The width is the text's width plus 24 pixels, never below 56: a 40-pixel word gives 64.
        button->setFixedWidth(std::max(56, button->fontMetrics().horizontalAdvance(button->text()) + 24));
    }
    Refresh();
}

// ---- Refresh and what the console reports.

bool ExtensionModulePage::DirectlyConnected() const {
    // True only when the link reports the second unit's address, that is, when the page is talking
    // to the module itself.
    const LinkInformation* info = Function().GetLinkInfo();
    return info != nullptr && info->address == kSecondUnit;
}

void ExtensionModulePage::OnRefresh(int) {
    ShowStatus();
    for (int k = 0; k < kSwitches; ++k) ShowOptionCaptions(k);
    for (int k = 0; k < kLightBoxes; ++k) {
        // A box number of 0 means the box is unused. The check box shows that, while the spin box,
        // whose range starts at 1, shows the box's own number k + 1. For example, box 3 with field
        // 0 is unchecked and shows 4.
        const int number = static_cast<int>(FieldValue(LightBox(k)));
        SetChecked(LightCheck(k), number != 0);
        SetNumber(LightNumber(k), number != 0 ? number : k + 1);
    }
    // Enables are set after the check boxes, because UpdateEnables reads them.
    UpdateEnables();
    const LinkInformation* info = Function().GetLinkInfo();
    // The second unit's text is shown only when the module is checked and the link carries a
    // second-unit name, one whose first character is not zero.
    if (IsChecked(kModuleUsed) && info != nullptr && info->name2[0] != 0) ShowSecondUnit();
}

void ExtensionModulePage::OnNoConsole() {
    // Every lamp goes off with an empty tip, and the module text goes back to its plain caption.
    for (const Door& door : kDoors) SetLamp(door.lamp, LampState::Off, QStringLiteral(""));
    for (int k = 0; k < kLightBoxes; ++k) SetLamp(LightLamp(k), LampState::Off, QStringLiteral(""));
    SetLamp(kModuleLamp, LampState::Off);
    SetText(kModuleText, LangText("IDC_STATIC_MODULE_LINK_TXT"));
}

void ExtensionModulePage::ShowStatus() {
    // Without a ready device, the lamps fall back to the no-console state.
    if (!Function().IsDeviceReady()) {
        OnNoConsole();
        return;
    }
    const bool moduleUsed = FieldValue(Ref("ext.module.used")) != 0;
    // The module lamp is off when the module is unused, shows a fault when the fault field is set,
    // and is on otherwise.
    SetLamp(kModuleLamp, !moduleUsed                             ? LampState::Off
                         : FieldValue(Ref("ext.module.fault")) ? LampState::Fault
                                                                : LampState::On);
    for (const Door& door : kDoors) {
        const bool used = FieldValue(door.used) != 0;
        // A fault counts only for a door in use, and the tip names which part failed.
        if (used && FieldValue(door.fault)) {
            const bool communicationPack = FieldValue(door.faultKind) != 0;
            SetLamp(door.lamp, LampState::Fault,
                    LangText(communicationPack ? "IDS_TIP_DOOR_COMMPACK_FAULT" : "IDS_TIP_DOOR_INTERLOCK_FAULT"));
        } else {
            // Green while the door is open.
            SetLamp(door.lamp, !used || FieldValue(door.locked) ? LampState::Off : LampState::On, QStringLiteral(""));
        }
    }
    // Bit k of the fault value is box k's fault: 0x05 marks boxes 0 and 2. When every bit is set
    // (0xFF), each used box gets the module-fault tip instead of the switch-box tip.
    const int64_t faults = FieldValue(Ref("ext.light.faults"));
    for (int k = 0; k < kLightBoxes; ++k) {
        const bool used = FieldValue(LightBox(k)) != 0;
        if (used && (faults >> k & 1)) {
            SetLamp(LightLamp(k), LampState::Fault,
                    LangText(faults == kLightModuleFault ? "IDS_TIP_LIGHT_MODULE_FAULT" : "IDS_TIP_SWITCHBOX_FAULT"));
        } else {
            // Without a fault, a used box's lamp is on when its outputs field is nonzero.
            const bool lit = FieldValue(Element(Ref("ext.light{}.outputs"), k)) != 0;
            SetLamp(LightLamp(k), used && lit ? LampState::On : LampState::Off, QStringLiteral(""));
        }
    }
}

void ExtensionModulePage::ShowSecondUnit() {
    const LinkInformation* info = Function().GetLinkInfo();
    if (info == nullptr) return;
    // name2 is a zero-terminated UTF-16 array, and the length counts up to the terminator.
    std::u16string name(info->name2, std::char_traits<char16_t>::length(info->name2));
    // The four version bytes go into the formatted unit text as separate arguments.
    const QString unit = LangFormat("IDC_STATIC_SYSINFO2", QString::fromStdU16String(name), info->version2[0],
                                    info->version2[1], info->version2[2], info->version2[3]);
    SetText(kModuleText, LangText("IDC_STATIC_MODULE_LINK_TXT") + QStringLiteral("  (") + unit + QStringLiteral(")"));
}

void ExtensionModulePage::ShowOptionCaptions(int switchIndex) {
    // With no value, or a mode outside the table's nine rows, every caption is empty and all four
    // boxes are hidden. Mode 3 shows all four boxes; mode 7 shows three and hides the fourth.
    const std::optional<int> mode = ComboValue(SwitchMode(switchIndex));
    for (int j = 0; j < 4; ++j) {
        const char* caption =
            mode && *mode >= 0 && *mode < static_cast<int>(kOptionCaptions.size()) ? kOptionCaptions[*mode][j] : "";
        SetText(SwitchOption(switchIndex, j), QString::fromLatin1(caption));
        Show(SwitchOption(switchIndex, j), caption[0] != '\0');
    }
}

// What can be used depends on whether the module is used, whether it is wired (an RQ-WLM has no
// doors and no external switches), and whether this is the second unit itself.
void ExtensionModulePage::UpdateEnables() {
    // used starts as the check box state. A direct link forces it to true and disables the box,
    // since the page is then talking to the module itself.
    bool used = IsChecked(kModuleUsed);
    const bool direct = DirectlyConnected();
    if (direct) {
        used = true;
        Enable(kModuleUsed, false);
    } else {
        if (!used) SetText(kModuleText, LangText("IDC_STATIC_MODULE_LINK_TXT"));
        Enable(kModuleUsed, true);
    }
    // Link, type and reset are shown only when the link is not direct.
    for (int id : {kModuleLink, kModuleType, kFactoryReset}) Show(id, !direct);
    // Any type other than the wireless one counts as wired.
    const bool wired = FieldValue(Ref("ext.module.type")) != kWirelessModule;

    // The linked-devices frame and its caption follow used as a whole; the light check boxes also
    // need only used.
    for (int id : {kModuleLink, kModuleType, kFactoryReset, kLinkedFrame, 2306}) Enable(id, used);
    for (int k = 0; k < kLightBoxes; ++k) Enable(LightCheck(k), used);
    for (const Door& door : kDoors) {
        Enable(door.check, used && wired);
        // Lamp, open and lock need a used, wired module and the door's own check box.
        EnableRange(door.lamp, door.lock, used && wired && IsChecked(door.check));
    }
    // Every control of the external switches, option 4 of switch #8 included.
    EnableRange(kSwitchFrame, kLastSwitchControl, used && wired);
    for (int k = 0; k < kLightBoxes; ++k) {
        // A light row's number, lamp and buttons need the row's check box plus either a direct
        // link or the module check box.
        const bool row = IsChecked(LightCheck(k)) && (direct || IsChecked(kModuleUsed));
        EnableRange(LightNumber(k), LightOff(k), row);
    }
}

// ---- User changes.

void ExtensionModulePage::OnUserChange(int id) {
    if (id == kModuleUsed || id == kModuleLink || id == kModuleType) {
        // Ask the module who it is whenever how it is reached changes.
        if (id != kModuleUsed || IsChecked(kModuleUsed)) Function().Identify(kSecondUnit);
        UpdateEnables();
        ShowStatus();
        return;
    }
    for (const Door& door : kDoors)
        if (id == door.check) UpdateEnables();
    for (int k = 0; k < kSwitches; ++k)
        if (id == SwitchMode(k)) ShowOptionCaptions(k);
    for (int k = 0; k < kLightBoxes; ++k) {
        if (id != LightCheck(k)) continue;
        const bool used = IsChecked(id);
        UpdateEnables();
        // Set without arming the number's own write: the box is written once, here.
        SetNumber(LightNumber(k), k + 1);
        // The field holds k + 1 while the box is used and 0 when it is not; for example, checking
        // box 2 stores 3, which is then written with the click timeout.
        StoreField(LightBox(k), used ? k + 1 : 0);
        WriteField(LightBox(k), kClickWriteTimeoutMs);
    }
    // A door or light box taken into use or out of it shows at once on its lamp.
    ShowStatus();
}

void ExtensionModulePage::OnClicked(int id) {
    // No command goes out unless MayWrite allows it.
    if (!MayWrite()) return;
    if (id == kFactoryReset) {
        // Returns at once, since the factory-reset number matches no row button.
        Function().SendSystemCommand(kSysModuleFactoryReset);
        return;
    }
    for (const Door& door : kDoors) {
        // Opening sends 0 as the state of the door's bit, and locking sends the bit itself; for
        // door 2 that means mask 2 with state 0 or 2.
        if (id == door.open) Function().SetDoorLock(door.mask, 0);
        if (id == door.lock) Function().SetDoorLock(door.mask, door.mask);
    }
    for (int k = 0; k < kLightBoxes; ++k) {
        // Outputs are numbered from 1: box k drives output k + 1 with the ON or OFF state.
        if (id == LightOn(k)) Function().SetOutput(static_cast<uint8_t>(k + 1), kOutputOn);
        if (id == LightOff(k)) Function().SetOutput(static_cast<uint8_t>(k + 1), kOutputOff);
    }
}

} // namespace zep
