#pragma once
// The tab control (1021) in the middle of the main form with the fourteen settings pages, which
// tabs are shown for which console, and how the main form's notifications reach the pages.

#include "protocol/ConsoleFunctions.h"

#include <QTabWidget>

#include <array>
#include <string_view>

namespace zep {

class SettingsPage;
class StartupPage;
class HdmiPage;
class PowerPage;
class TouchLcdPage;
class NetworkPage;
class MotorPage;
class ProjectorPage;
class SoundPage;
class ExternalProtocolPage;
class ExtensionModulePage;
class UpdatePage;
class ControllerTestPage;
class ReplyPacer;

// Offline: a configuration file edited without a console; no firmware update.
enum class PageAvailability { NotConnected, Connected, UpdateOnly, Offline };

// A page is built when its tab is first shown, or when code asks for it (Page(), Startup() ...):
// until then its tab holds an empty scroll area. A page built late starts as the pages built at
// start would stand by then: captions and accessible names in the current language, locked during
// an upload, and refreshed from the settings image (the console's current values, or the file's
// offline); building one sends nothing. Notifications for pages not built yet go nowhere: the
// refresh at their build shows what they would have shown. The power and network pages are built
// when a console (or a file) is ready, shown or not: they keep this PC's agent and the console's
// MAC address in step whenever the pages are refreshed.
class PageContainer : public QTabWidget {
    Q_OBJECT
public:
    static constexpr int kControlId = 1021;
    static constexpr int kPageCount = 14;
    // The language key of the tab that shows a setting ("sound.mic1.volume": the sound page), or
    // null for one no tab shows.
    static const char* TabLabelKeyOf(std::string_view settingName);
    // The language key of a tab's label, or null for the last tab (its label is fixed).
    static const char* TabLabelKey(int tab);
    enum Tab {
        kTabStartup = 0,
        kTabHdmi = 1,
        kTabPower = 2,
        kTabTouchLcd = 3,
        kTabNetwork = 4,
        kTabMotor = 5,
        kTabProjector1 = 6,
        kTabProjector2 = 7,
        kTabSound = 8,
        kTabExternalProtocol1 = 9,
        kTabExternalProtocol2 = 10,
        kTabExtensionModule = 11,
        kTabUpdate = 12,
        kTabControllerTest = 13
    };

    explicit PageContainer(ConsoleFunctions& function, QWidget* parent = nullptr);

    // Tabs shown, enabled and active for the mode; refreshes every page built (and builds the
    // active one).
    void UpdatePageAvailability(PageAvailability mode);
    // Refresh of every page built, in tab order, shown or not: the one way the pages follow a change
    // of the settings image they did not make themselves (connecting, a reset, an import, a block
    // read). A page built later is refreshed as it is built.
    void RefreshAllPages();
    // During a firmware upload every page but the update page is disabled (also one built during it).
    void LockForUpload(bool uploading);
    bool UploadRunning() const;
    // Tab labels and every built page's captions from the current language; pages built later take
    // the language as they are built.
    void ApplyLanguage();
    // What a reply notification does to the pages (connected: a console is identified); the
    // firmware upload's acknowledgements (14) and result (15) go to the update page. The states the
    // console pushes unasked (status, levels, network, lights, door) are shown paced (ReplyPacer).
    void DispatchReply(uint8_t messageNumber, int64_t value, bool connected, bool readAllComplete);
    // A firmware block was not acknowledged.
    void DispatchFirmwareTimeout();

    // The page of a tab, built now if it was not yet.
    SettingsPage* Page(int tab);
    // The page of a tab if it was built, else null; builds nothing.
    SettingsPage* BuiltPage(int tab) const { return pages_[static_cast<size_t>(tab)]; }
    template <typename P> P* BuiltAs(int tab) const { return static_cast<P*>(BuiltPage(tab)); }
    bool IsBuilt(int tab) const { return BuiltPage(tab) != nullptr; }
    bool IsTabShown(int tab) const { return isTabVisible(tab); }

    // Each page by its kind, built now if it was not yet.
    StartupPage* Startup();
    HdmiPage* Hdmi();
    PowerPage* Power();
    TouchLcdPage* TouchLcd();
    NetworkPage* Network();
    MotorPage* Motor();
    ProjectorPage* Projector1();
    ProjectorPage* Projector2();
    SoundPage* Sound();
    ExternalProtocolPage* ExternalProtocol1();
    ExternalProtocolPage* ExternalProtocol2();
    ExtensionModulePage* ExtensionModule();
    UpdatePage* Update();
    ControllerTestPage* ControllerTest();

signals:
    // A page was just built, before it takes the language and its first refresh: what the owner
    // connects to it or sets on it (the main form: the update page's signals, the RTC buttons).
    void pageBuilt(int tab);

private:
    SettingsPage* CreatePage(int tab);
    void ShowReply(uint8_t messageNumber, int64_t value, bool connected, bool readAllComplete);

    ConsoleFunctions& function_;
    std::array<SettingsPage*, kPageCount> pages_{};
    ReplyPacer* pacer_ = nullptr;
    bool languageApplied_ = false; // ApplyLanguage ran: pages built later take the language too
    bool uploadLocked_ = false;
    bool changingTabs_ = false; // UpdatePageAvailability hides and shows tabs: no page is built meanwhile
};

} // namespace zep
