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

class PageContainer : public QTabWidget {
    Q_OBJECT
public:
    static constexpr int kControlId = 1021;
    static constexpr int kPageCount = 14;
    // The language key of the tab that shows a setting ("sound.mic1.volume": the sound page), or
    // null for one no tab shows.
    static const char* TabLabelKeyOf(std::string_view settingName);
    enum Tab { kTabStartup = 0, kTabHdmi = 1, kTabSound = 8, kTabUpdate = 12, kTabControllerTest = 13 };

    explicit PageContainer(ConsoleFunctions& function, QWidget* parent = nullptr);

    // Tabs shown, enabled and active for the mode; refreshes every page.
    void UpdatePageAvailability(PageAvailability mode);
    // Refresh of every page in tab order, shown or not: the one way the pages follow a change of the
    // settings image they did not make themselves (connecting, a reset, an import, a block read).
    void RefreshAllPages();
    // During a firmware upload every page but the update page is disabled.
    void LockForUpload(bool uploading);
    bool UploadRunning() const;
    // Tab labels and every page's captions from the current language.
    void ApplyLanguage();
    // What a reply notification does to the pages (connected: a console is identified); the
    // firmware upload's acknowledgements (14) and result (15) go to the update page. The states the
    // console pushes unasked (status, levels, network, lights, door) are shown paced (ReplyPacer).
    void DispatchReply(uint8_t messageNumber, int64_t value, bool connected, bool readAllComplete);
    // A firmware block was not acknowledged.
    void DispatchFirmwareTimeout();

    SettingsPage* Page(int tab) const { return pages_[static_cast<size_t>(tab)]; }
    bool IsTabShown(int tab) const { return isTabVisible(tab); }

    StartupPage* startup = nullptr;
    HdmiPage* hdmi = nullptr;
    PowerPage* power = nullptr;
    TouchLcdPage* touchLcd = nullptr;
    NetworkPage* network = nullptr;
    MotorPage* motor = nullptr;
    ProjectorPage* projector1 = nullptr;
    ProjectorPage* projector2 = nullptr;
    SoundPage* sound = nullptr;
    ExternalProtocolPage* externalProtocol1 = nullptr;
    ExternalProtocolPage* externalProtocol2 = nullptr;
    ExtensionModulePage* extensionModule = nullptr;
    UpdatePage* update = nullptr;
    ControllerTestPage* controllerTest = nullptr;

private:
    void CreatePages();
    void ShowReply(uint8_t messageNumber, int64_t value, bool connected, bool readAllComplete);

    ConsoleFunctions& function_;
    std::array<SettingsPage*, kPageCount> pages_{};
    ReplyPacer* pacer_ = nullptr;
};

} // namespace zep
