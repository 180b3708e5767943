#pragma once
// The tab control (1021) in the middle of the main form with the fourteen settings pages, which
// tabs are shown for which console, and how the main form's notifications reach the pages.

#include "protocol/KavroHFunc.h"

#include <QTabWidget>

#include <array>
#include <string_view>

namespace zep {

class SettingsPage;
class CTabPageSTARTUP;
class CTabPageHDMI4;
class CTabPageDEF;
class CTabPageTOUCHLCD;
class CTabPageNETWORK;
class CTabPageMOTOR;
class CTabPagePROJ;
class CTabPageSOUND;
class CTabPagePROTOCOL;
class CTabPageEXT;
class CTabPageUPDATE;
class CTabPageTLK3300;

// Offline: a configuration file edited without a console; no firmware update.
enum class PageAvailability { NotConnected, Connected, UpdateOnly, Offline };

class CPageContainer : public QTabWidget {
    Q_OBJECT
public:
    static constexpr int kControlId = 1021;
    static constexpr int kPageCount = 14;
    // The language key of the tab that shows a setting ("sound.mic1.volume": the sound page), or
    // null for one no tab shows.
    static const char* TabLabelKeyOf(std::string_view settingName);
    enum Tab { kTabStartup = 0, kTabHdmi = 1, kTabSound = 8, kTabUpdate = 12, kTabTlk3300 = 13 };

    explicit CPageContainer(CKavroHFunc& function, QWidget* parent = nullptr);

    // Tabs shown, enabled and active for the mode; refreshes every page.
    void UpdatePageAvailability(PageAvailability mode);
    // Refresh of every page in tab order, shown or not.
    void RefreshAllPages();
    // Tab labels and every page's captions from the current language.
    void ApplyLanguage();
    // What a reply notification does to the pages (connected: a console is identified); the
    // firmware upload's acknowledgements (14) and result (15) go to the update page.
    void DispatchReply(uint8_t messageNumber, int64_t value, bool connected, bool readAllComplete);
    // A firmware block was not acknowledged.
    void DispatchFirmwareTimeout();

    SettingsPage* Page(int tab) const { return pages_[static_cast<size_t>(tab)]; }
    bool IsTabShown(int tab) const { return isTabVisible(tab); }

    CTabPageSTARTUP* startup = nullptr;
    CTabPageHDMI4* hdmi = nullptr;
    CTabPageDEF* power = nullptr;
    CTabPageTOUCHLCD* touchLcd = nullptr;
    CTabPageNETWORK* network = nullptr;
    CTabPageMOTOR* motor = nullptr;
    CTabPagePROJ* projector1 = nullptr;
    CTabPagePROJ* projector2 = nullptr;
    CTabPageSOUND* sound = nullptr;
    CTabPagePROTOCOL* protocol1 = nullptr;
    CTabPagePROTOCOL* protocol2 = nullptr;
    CTabPageEXT* extension = nullptr;
    CTabPageUPDATE* update = nullptr;
    CTabPageTLK3300* tlk3300 = nullptr;

private:
    void CreatePages();

    CKavroHFunc& function_;
    std::array<SettingsPage*, kPageCount> pages_{};
};

} // namespace zep
