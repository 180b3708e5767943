#include "utility/PageContainer.h"

#include "protocol/CommandCatalogue.h"
#include "protocol/ModuleRecord.h"
#include "utility/AccessibleNames.h"
#include "utility/Language.h"
#include "utility/ReplyPacer.h"
#include "utility/pages/av/ControllerTestPage.h"
#include "utility/pages/av/ExternalProtocolPage.h"
#include "utility/pages/av/HdmiPage.h"
#include "utility/pages/av/ProjectorPage.h"
#include "utility/pages/av/SoundPage.h"
#include "utility/pages/system/ExtensionModulePage.h"
#include "utility/pages/system/MotorPage.h"
#include "utility/pages/system/NetworkPage.h"
#include "utility/pages/system/PowerPage.h"
#include "utility/pages/system/StartupPage.h"
#include "utility/pages/system/TouchLcdPage.h"
#include "utility/update/UpdatePage.h"

#include <QScrollArea>

namespace zep {
namespace {

// Tab label keys in tab order; the last tab has a fixed label.
constexpr const char* kTabLabelKeys[PageContainer::kPageCount] = {
    "IDD_PAGESTARTUP", "IDD_PAGEHDMI4", "IDD_PAGEDEF",      "IDD_PAGETOUCHLCD", "IDD_PAGENETWORK",
    "IDD_PAGEMOTOR",   "IDD_PAGEPROJ",  "IDD_PAGEPROJ2",    "IDD_PAGESOUND",    "IDD_PAGEPROTOCOL",
    "IDD_PAGEPROTOCOL2", "IDD_PAGEEXT", "IDD_PAGEUPDATE",   nullptr};

// The first part of a setting's name and the tab that shows it.
struct SettingsOfTab {
    std::string_view prefix;
    const char* tabKey;
};
constexpr SettingsOfTab kSettingsOfTabs[] = {
    {"startup", "IDD_PAGESTARTUP"}, {"hdmi", "IDD_PAGEHDMI4"},       {"power", "IDD_PAGEDEF"},
    {"touchlcd", "IDD_PAGETOUCHLCD"}, {"network", "IDD_PAGENETWORK"}, {"motor", "IDD_PAGEMOTOR"},
    {"projector1", "IDD_PAGEPROJ"},   {"projector2", "IDD_PAGEPROJ2"}, {"sound", "IDD_PAGESOUND"},
    {"protocol", "IDD_PAGEPROTOCOL"}, {"ext", "IDD_PAGEEXT"},          {"serial", "IDD_PAGEUPDATE"},
};

// Replies whose page reactions need an identified console: the status and identification replies.
bool NeedsConsole(uint8_t messageNumber) { return messageNumber >= kMsgStatus && messageNumber <= kMsgDoorStatus; }

} // namespace

const char* PageContainer::TabLabelKeyOf(std::string_view settingName) {
    const std::string_view prefix = settingName.substr(0, settingName.find('.'));
    for (const SettingsOfTab& tab : kSettingsOfTabs)
        if (tab.prefix == prefix) return tab.tabKey;
    return nullptr;
}

const char* PageContainer::TabLabelKey(int tab) {
    return tab >= 0 && tab < kPageCount ? kTabLabelKeys[tab] : nullptr;
}

PageContainer::PageContainer(ConsoleFunctions& function, QWidget* parent)
    : QTabWidget(parent), function_(function) {
    setObjectName(QString::number(kControlId));
    setDocumentMode(false);
    setUsesScrollButtons(true);
    // Every tab at once, each page when it is first shown (the first tab added becomes the current
    // one: that builds nothing yet).
    changingTabs_ = true;
    for (int tab = 0; tab < kPageCount; ++tab) {
        // Pages scroll rather than clip when the window is smaller than they are.
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        addTab(scroll, QString());
    }
    setTabText(kTabControllerTest, QStringLiteral("TLK-3300"));
    changingTabs_ = false;
    connect(this, &QTabWidget::currentChanged, this, [this](int tab) {
        if (!changingTabs_ && tab >= 0) Page(tab);
    });
    pacer_ = new ReplyPacer(
        [this](uint8_t messageNumber) { ShowReply(messageNumber, 0, function_.IsDeviceReady(), true); }, this);
}

SettingsPage* PageContainer::CreatePage(int tab) {
    switch (tab) {
    case kTabStartup: return new StartupPage(function_);
    case kTabHdmi: return new HdmiPage(function_);
    case kTabPower: return new PowerPage(function_);
    case kTabTouchLcd: return new TouchLcdPage(function_);
    case kTabNetwork: return new NetworkPage(function_);
    case kTabMotor: return new MotorPage(function_);
    case kTabProjector1: return new ProjectorPage(function_, 0);
    case kTabProjector2: return new ProjectorPage(function_, 1);
    case kTabSound: return new SoundPage(function_);
    case kTabExternalProtocol1: return new ExternalProtocolPage(function_, 0);
    case kTabExternalProtocol2: return new ExternalProtocolPage(function_, 1);
    case kTabExtensionModule: return new ExtensionModulePage(function_);
    case kTabUpdate: return new UpdatePage(function_);
    case kTabControllerTest: return new ControllerTestPage(function_);
    default: return nullptr;
    }
}

SettingsPage* PageContainer::Page(int tab) {
    if (tab < 0 || tab >= kPageCount) return nullptr;
    SettingsPage*& page = pages_[static_cast<size_t>(tab)];
    if (page != nullptr) return page;
    page = CreatePage(tab);
    static_cast<QScrollArea*>(widget(tab))->setWidget(page);
    // The keyboard goes through a page as its layout shows it, not in the order of its table.
    OrderFocusByLayout(page);
    if (tab != kTabUpdate && uploadLocked_) page->setEnabled(false);
    emit pageBuilt(tab);
    // As the pages built at start stand by now: the language, then the image's values (or none
    // without a console). Neither writes.
    if (languageApplied_) {
        page->LoadCaptions();
        page->NameControls();
    }
    page->Refresh();
    return page;
}

StartupPage* PageContainer::Startup() { return static_cast<StartupPage*>(Page(kTabStartup)); }
HdmiPage* PageContainer::Hdmi() { return static_cast<HdmiPage*>(Page(kTabHdmi)); }
PowerPage* PageContainer::Power() { return static_cast<PowerPage*>(Page(kTabPower)); }
TouchLcdPage* PageContainer::TouchLcd() { return static_cast<TouchLcdPage*>(Page(kTabTouchLcd)); }
NetworkPage* PageContainer::Network() { return static_cast<NetworkPage*>(Page(kTabNetwork)); }
MotorPage* PageContainer::Motor() { return static_cast<MotorPage*>(Page(kTabMotor)); }
ProjectorPage* PageContainer::Projector1() { return static_cast<ProjectorPage*>(Page(kTabProjector1)); }
ProjectorPage* PageContainer::Projector2() { return static_cast<ProjectorPage*>(Page(kTabProjector2)); }
SoundPage* PageContainer::Sound() { return static_cast<SoundPage*>(Page(kTabSound)); }
ExternalProtocolPage* PageContainer::ExternalProtocol1() {
    return static_cast<ExternalProtocolPage*>(Page(kTabExternalProtocol1));
}
ExternalProtocolPage* PageContainer::ExternalProtocol2() {
    return static_cast<ExternalProtocolPage*>(Page(kTabExternalProtocol2));
}
ExtensionModulePage* PageContainer::ExtensionModule() {
    return static_cast<ExtensionModulePage*>(Page(kTabExtensionModule));
}
UpdatePage* PageContainer::Update() { return static_cast<UpdatePage*>(Page(kTabUpdate)); }
ControllerTestPage* PageContainer::ControllerTest() {
    return static_cast<ControllerTestPage*>(Page(kTabControllerTest));
}

void PageContainer::ApplyLanguage() {
    languageApplied_ = true;
    for (int tab = 0; tab < kPageCount; ++tab) {
        if (kTabLabelKeys[tab]) setTabText(tab, LangText(kTabLabelKeys[tab]));
        if (SettingsPage* page = BuiltPage(tab)) {
            page->LoadCaptions();
            page->NameControls();
        }
    }
}

void PageContainer::UpdatePageAvailability(PageAvailability mode) {
    const bool connected = function_.IsDeviceReady();
    const bool updateOnly = mode == PageAvailability::UpdateOnly;
    setEnabled(connected);
    changingTabs_ = true; // a tab that becomes current on the way is not built for that
    for (int tab = 0; tab < kPageCount; ++tab) setTabVisible(tab, !updateOnly);
    const ConsoleModel& model = function_.Facts().Model();
    setTabVisible(kTabHdmi, !updateOnly && connected && model.Has(ModelFeature::HdmiSwitch));
    setTabVisible(kTabUpdate, mode != PageAvailability::Offline);
    setTabVisible(kTabControllerTest, !updateOnly && connected && model.Has(ModelFeature::ControllerTest));
    setCurrentIndex(updateOnly && connected ? kTabUpdate : kTabStartup);
    changingTabs_ = false;
    Page(kTabStartup)->SetControlsEnabled(connected);
    RefreshAllPages();
    // The pages whose refresh does more than show (this PC's agent, the console's MAC address)
    // follow every console; the active page is on screen. Each is refreshed as it is built.
    if (connected) {
        Page(kTabPower);
        Page(kTabNetwork);
    }
    Page(currentIndex());
}

void PageContainer::RefreshAllPages() {
    for (SettingsPage* page : pages_)
        if (page != nullptr) page->Refresh();
}

void PageContainer::LockForUpload(bool uploading) {
    uploadLocked_ = uploading;
    for (int tab = 0; tab < kPageCount; ++tab)
        if (SettingsPage* page = BuiltPage(tab); page != nullptr && tab != kTabUpdate) page->setEnabled(!uploading);
}

bool PageContainer::UploadRunning() const {
    const UpdatePage* update = BuiltAs<UpdatePage>(kTabUpdate);
    return update != nullptr && IsUploading(update->Upload().State());
}

void PageContainer::DispatchReply(uint8_t messageNumber, int64_t value, bool connected,
                                  bool readAllComplete) {
    if (NeedsConsole(messageNumber) && !connected) return;
    if (IsPushedState(messageNumber) && !pacer_->Admit(messageNumber)) return;
    ShowReply(messageNumber, value, connected, readAllComplete);
}

void PageContainer::ShowReply(uint8_t messageNumber, int64_t value, bool connected, bool readAllComplete) {
    if (NeedsConsole(messageNumber) && !connected) return;
    // Only pages built so far: one built later shows the same when it is built.
    auto* projector1 = BuiltAs<ProjectorPage>(kTabProjector1);
    auto* projector2 = BuiltAs<ProjectorPage>(kTabProjector2);
    auto* extensionModule = BuiltAs<ExtensionModulePage>(kTabExtensionModule);
    auto* touchLcd = BuiltAs<TouchLcdPage>(kTabTouchLcd);
    auto* update = BuiltAs<UpdatePage>(kTabUpdate);
    auto* controllerTest = BuiltAs<ControllerTestPage>(kTabControllerTest);
    auto* network = BuiltAs<NetworkPage>(kTabNetwork);
    auto* sound = BuiltAs<SoundPage>(kTabSound);
    switch (messageNumber) {
    case kMsgStatus:
        if (projector1) projector1->ShowLampHours();
        if (projector2) projector2->ShowLampHours();
        if (extensionModule) extensionModule->ShowStatus();
        if (touchLcd) touchLcd->RefreshInputLossEnable();
        if (update) update->ShowFirmwareInformation();
        if (controllerTest) controllerTest->Refresh();
        break;
    case kMsgDeviceRecord:
        if (touchLcd) touchLcd->RefreshInputLossEnable();
        if (network) network->ShowAddressesInUse();
        if (sound) sound->Refresh();
        if (projector1) projector1->ShowLampHours();
        if (projector2) projector2->ShowLampHours();
        if (extensionModule) extensionModule->ShowStatus();
        if (update) update->ShowFirmwareInformation();
        if (controllerTest) controllerTest->Refresh();
        break;
    case kMsgLevels:
        if (sound) sound->Refresh();
        if (controllerTest) controllerTest->RefreshLevels();
        break;
    case kMsgNetworkStatus:
        if (network) network->ShowLinkIndicators();
        break;
    case kMsgIdentify:
        if (value == kValueSecondUnit && extensionModule) extensionModule->ShowSecondUnit();
        break;
    case kMsgLightStatus:
    case kMsgDoorStatus:
        if (extensionModule) extensionModule->ShowStatus();
        break;
    case kMsgReadBlock:
        // A block the console announced (0xA0, after an infrared learn or erase) changed the image.
        if (readAllComplete && value >= 16384 && value <= 67108864) RefreshAllPages();
        break;
    case kMsgClock:
    case kMsgSetClock:
        if (touchLcd) touchLcd->ShowClock(function_.GetDeviceClock());
        break;
    case kMsgFlashData:
        if (update) update->OnFirmwareAcknowledged(value);
        break;
    case kMsgFlashStart:
        if (update) update->OnUploadResult(value);
        break;
    case kMsgModuleData:
        // Every record queued so far goes to its projector's panel, whichever reply announced it: two
        // answers may arrive before the window handles the first notification. A record for a page
        // not built yet answers nothing it asked: it goes.
        while (const std::optional<ModuleRecord> record = TakeModuleRecord(function_.ModuleQueue())) {
            if (record->kind == kModuleKindProjector1 && projector1) projector1->ShowReply(record->data);
            if (record->kind == kModuleKindProjector2 && projector2) projector2->ShowReply(record->data);
        }
        break;
    default:
        break;
    }
}

void PageContainer::DispatchFirmwareTimeout() {
    if (UpdatePage* update = BuiltAs<UpdatePage>(kTabUpdate)) update->OnFirmwareBlockTimedOut();
}

} // namespace zep
