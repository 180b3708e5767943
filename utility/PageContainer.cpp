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

PageContainer::PageContainer(ConsoleFunctions& function, QWidget* parent)
    : QTabWidget(parent), function_(function) {
    setObjectName(QString::number(kControlId));
    setDocumentMode(false);
    setUsesScrollButtons(true);
    CreatePages();
    pacer_ = new ReplyPacer(
        [this](uint8_t messageNumber) { ShowReply(messageNumber, 0, function_.IsDeviceReady(), true); }, this);
}

void PageContainer::CreatePages() {
    pages_ = {startup = new StartupPage(function_),
              hdmi = new HdmiPage(function_),
              power = new PowerPage(function_),
              touchLcd = new TouchLcdPage(function_),
              network = new NetworkPage(function_),
              motor = new MotorPage(function_),
              projector1 = new ProjectorPage(function_, 0),
              projector2 = new ProjectorPage(function_, 1),
              sound = new SoundPage(function_),
              externalProtocol1 = new ExternalProtocolPage(function_, 0),
              externalProtocol2 = new ExternalProtocolPage(function_, 1),
              extensionModule = new ExtensionModulePage(function_),
              update = new UpdatePage(function_),
              controllerTest = new ControllerTestPage(function_)};
    for (SettingsPage* page : pages_) {
        // Pages scroll rather than clip when the window is smaller than they are.
        auto* scroll = new QScrollArea;
        scroll->setWidget(page);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        addTab(scroll, QString());
        // The keyboard goes through a page as its layout shows it, not in the order of its table.
        OrderFocusByLayout(page);
    }
    setTabText(kTabControllerTest, QStringLiteral("TLK-3300"));
}

void PageContainer::ApplyLanguage() {
    for (int tab = 0; tab < kPageCount; ++tab) {
        if (kTabLabelKeys[tab]) setTabText(tab, LangText(kTabLabelKeys[tab]));
        pages_[static_cast<size_t>(tab)]->LoadCaptions();
        pages_[static_cast<size_t>(tab)]->NameControls();
    }
}

void PageContainer::UpdatePageAvailability(PageAvailability mode) {
    const bool connected = function_.IsDeviceReady();
    const bool updateOnly = mode == PageAvailability::UpdateOnly;
    setEnabled(connected);
    for (int tab = 0; tab < kPageCount; ++tab) setTabVisible(tab, !updateOnly);
    const ConsoleModel& model = function_.Facts().Model();
    setTabVisible(kTabHdmi, !updateOnly && connected && model.Has(ModelFeature::HdmiSwitch));
    setTabVisible(kTabUpdate, mode != PageAvailability::Offline);
    setTabVisible(kTabControllerTest, !updateOnly && connected && model.Has(ModelFeature::ControllerTest));
    setCurrentIndex(updateOnly && connected ? kTabUpdate : kTabStartup);
    Page(kTabStartup)->SetControlsEnabled(connected);
    RefreshAllPages();
}

void PageContainer::RefreshAllPages() {
    for (SettingsPage* page : pages_) page->Refresh();
}

void PageContainer::LockForUpload(bool uploading) {
    for (int tab = 0; tab < kPageCount; ++tab)
        if (tab != kTabUpdate) Page(tab)->setEnabled(!uploading);
}

bool PageContainer::UploadRunning() const { return IsUploading(update->Upload().State()); }

void PageContainer::DispatchReply(uint8_t messageNumber, int64_t value, bool connected,
                                  bool readAllComplete) {
    if (NeedsConsole(messageNumber) && !connected) return;
    if (IsPushedState(messageNumber) && !pacer_->Admit(messageNumber)) return;
    ShowReply(messageNumber, value, connected, readAllComplete);
}

void PageContainer::ShowReply(uint8_t messageNumber, int64_t value, bool connected, bool readAllComplete) {
    if (NeedsConsole(messageNumber) && !connected) return;
    switch (messageNumber) {
    case kMsgStatus:
        projector1->ShowLampHours();
        projector2->ShowLampHours();
        extensionModule->ShowStatus();
        touchLcd->RefreshInputLossEnable();
        update->ShowFirmwareInformation();
        controllerTest->Refresh();
        break;
    case kMsgDeviceRecord:
        touchLcd->RefreshInputLossEnable();
        network->ShowAddressesInUse();
        sound->Refresh();
        projector1->ShowLampHours();
        projector2->ShowLampHours();
        extensionModule->ShowStatus();
        update->ShowFirmwareInformation();
        controllerTest->Refresh();
        break;
    case kMsgLevels:
        sound->Refresh();
        controllerTest->RefreshLevels();
        break;
    case kMsgNetworkStatus:
        network->ShowLinkIndicators();
        break;
    case kMsgIdentify:
        if (value == kValueSecondUnit) extensionModule->ShowSecondUnit();
        break;
    case kMsgLightStatus:
    case kMsgDoorStatus:
        extensionModule->ShowStatus();
        break;
    case kMsgReadBlock:
        // A block the console announced (0xA0, after an infrared learn or erase) changed the image.
        if (readAllComplete && value >= 16384 && value <= 67108864) RefreshAllPages();
        break;
    case kMsgClock:
    case kMsgSetClock:
        touchLcd->ShowClock(function_.GetDeviceClock());
        break;
    case kMsgFlashData:
        update->OnFirmwareAcknowledged(value);
        break;
    case kMsgFlashStart:
        update->OnUploadResult(value);
        break;
    case kMsgModuleData:
        // Every record queued so far goes to its projector's panel, whichever reply announced it: two
        // answers may arrive before the window handles the first notification.
        while (const std::optional<ModuleRecord> record = TakeModuleRecord(function_.ModuleQueue())) {
            if (record->kind == kModuleKindProjector1) projector1->ShowReply(record->data);
            if (record->kind == kModuleKindProjector2) projector2->ShowReply(record->data);
        }
        break;
    default:
        break;
    }
}

void PageContainer::DispatchFirmwareTimeout() { update->OnFirmwareBlockTimedOut(); }

} // namespace zep
