#include "utility/PageContainer.h"

#include "protocol/ModuleRecord.h"
#include "utility/Language.h"
#include "utility/pages/av/TabPageHDMI4.h"
#include "utility/pages/av/TabPagePROJ.h"
#include "utility/pages/av/TabPagePROTOCOL.h"
#include "utility/pages/av/TabPageSOUND.h"
#include "utility/pages/av/TabPageTLK3300.h"
#include "utility/pages/system/TabPageDEF.h"
#include "utility/pages/system/TabPageEXT.h"
#include "utility/pages/system/TabPageMOTOR.h"
#include "utility/pages/system/TabPageNETWORK.h"
#include "utility/pages/system/TabPageSTARTUP.h"
#include "utility/pages/system/TabPageTOUCHLCD.h"
#include "utility/update/TabPageUPDATE.h"

#include <QScrollArea>

namespace zep {
namespace {

// Tab label keys in tab order; the last tab has a fixed label.
constexpr const char* kTabLabelKeys[CPageContainer::kPageCount] = {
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

// Messages whose page reactions need an identified console.
bool NeedsConsole(uint8_t messageNumber) { return messageNumber >= 1 && messageNumber <= 9; }

} // namespace

const char* CPageContainer::TabLabelKeyOf(std::string_view settingName) {
    const std::string_view prefix = settingName.substr(0, settingName.find('.'));
    for (const SettingsOfTab& tab : kSettingsOfTabs)
        if (tab.prefix == prefix) return tab.tabKey;
    return nullptr;
}

CPageContainer::CPageContainer(CKavroHFunc& function, QWidget* parent) : QTabWidget(parent), function_(function) {
    setObjectName(QString::number(kControlId));
    setDocumentMode(false);
    setUsesScrollButtons(true);
    CreatePages();
}

void CPageContainer::CreatePages() {
    pages_ = {startup = new CTabPageSTARTUP(function_),
              hdmi = new CTabPageHDMI4(function_),
              power = new CTabPageDEF(function_),
              touchLcd = new CTabPageTOUCHLCD(function_),
              network = new CTabPageNETWORK(function_),
              motor = new CTabPageMOTOR(function_),
              projector1 = new CTabPagePROJ(function_, 0),
              projector2 = new CTabPagePROJ(function_, 1),
              sound = new CTabPageSOUND(function_),
              protocol1 = new CTabPagePROTOCOL(function_, 0),
              protocol2 = new CTabPagePROTOCOL(function_, 1),
              extension = new CTabPageEXT(function_),
              update = new CTabPageUPDATE(function_),
              tlk3300 = new CTabPageTLK3300(function_)};
    for (SettingsPage* page : pages_) {
        // Pages scroll rather than clip when the window is smaller than they are.
        auto* scroll = new QScrollArea;
        scroll->setWidget(page);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        addTab(scroll, QString());
    }
    setTabText(kTabTlk3300, QStringLiteral("TLK-3300"));
}

void CPageContainer::ApplyLanguage() {
    for (int tab = 0; tab < kPageCount; ++tab) {
        if (kTabLabelKeys[tab]) setTabText(tab, LangText(kTabLabelKeys[tab]));
        pages_[static_cast<size_t>(tab)]->LoadCaptions();
    }
}

void CPageContainer::UpdatePageAvailability(PageAvailability mode) {
    const bool connected = function_.IsDeviceReady();
    const bool updateOnly = mode == PageAvailability::UpdateOnly;
    setEnabled(connected);
    for (int tab = 0; tab < kPageCount; ++tab) setTabVisible(tab, !updateOnly);
    setTabVisible(kTabHdmi, !updateOnly && connected && !function_.HasNoHdmiSwitch());
    setTabVisible(kTabUpdate, mode != PageAvailability::Offline);
    setTabVisible(kTabTlk3300, !updateOnly && connected && function_.IsTlk3300Model());
    setCurrentIndex(updateOnly && connected ? kTabUpdate : kTabStartup);
    Page(kTabStartup)->SetControlsEnabled(connected);
    RefreshAllPages();
}

void CPageContainer::RefreshAllPages() {
    for (SettingsPage* page : pages_) page->Refresh();
}

void CPageContainer::DispatchReply(uint8_t messageNumber, int64_t value, bool connected, bool readAllComplete) {
    if (NeedsConsole(messageNumber) && !connected) return;
    switch (messageNumber) {
    case 1:
        projector1->ShowLampHours();
        projector2->ShowLampHours();
        extension->ShowStatus();
        touchLcd->RefreshInputLossEnable();
        update->ShowFirmwareInformation();
        tlk3300->Refresh();
        break;
    case 2:
        touchLcd->RefreshInputLossEnable();
        network->ShowAddressesInUse();
        sound->Refresh();
        projector1->ShowLampHours();
        projector2->ShowLampHours();
        extension->ShowStatus();
        update->ShowFirmwareInformation();
        tlk3300->Refresh();
        break;
    case 3:
        sound->Refresh();
        tlk3300->RefreshLevels();
        break;
    case 4:
        network->ShowLinkIndicators();
        break;
    case 5:
        if (value == 2) extension->ShowSecondUnit();
        break;
    case 8:
    case 9:
        extension->ShowStatus();
        break;
    case 10:
        // A block the console announced (0xA0) lands in the projector's protocol area.
        if (readAllComplete && value >= 16384 && value <= 67108864) projector1->Refresh();
        break;
    case 12:
    case 13:
        touchLcd->ShowClock(function_.GetDeviceClock());
        break;
    case 14:
        update->OnFirmwareAcknowledged(value);
        break;
    case 15:
        update->OnUploadResult(value);
        break;
    case 48:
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

void CPageContainer::DispatchFirmwareTimeout() { update->OnFirmwareBlockTimedOut(); }

} // namespace zep
