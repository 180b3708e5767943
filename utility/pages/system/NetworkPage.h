#pragma once
// The network page: the console's MAC address and management port, its IP configuration, and its two
// monitoring clients (web and TCP). Unlike the other pages it holds the user's changes until a
// section's Apply button sends the whole section; Cancel shows the section as the console has it.
// The only write without a button is the random MAC suffix a console ending in FF:FF:FF gets.

#include "utility/pages/SettingsPage.h"

#include <functional>

namespace zep {

class NetworkPage : public SettingsPage {
    Q_OBJECT
public:
    // What Refresh(section) and the Apply and Cancel buttons address.
    enum Section { kMacAndIp = 1, kWebClient = 2, kTcpClient = 3 };

    explicit NetworkPage(ConsoleFunctions& function, QWidget* parent = nullptr);

    // Rewrites the agent's settings file (offTime −1 keeps its OFF_TIME): the agent's settings carry
    // the console's MAC, so the page calls this whenever the MAC changes. The program's agent link
    // (UpdateAgentSettings) unless a test records the calls instead.
    std::function<void(int offTime)> updateAgentSettings;

    // The two link lamps, from the monitoring status the console reports (reply 0x84).
    void ShowLinkIndicators();
    // What a device record (reply 0x82) changes on the page: the addresses the console uses now,
    // where its address or DNS servers are obtained automatically, and the lamps. Edits not yet
    // applied are kept.
    void ShowAddressesInUse();

protected:
    void OnRefresh(int section) override;
    void OnNoConsole() override;
    void OnUserChange(int id) override;
    void OnClicked(int id) override;

private:
    void BuildLayout();
    void BuildMacEdits();

    void ShowMac();
    void ShowAddressMode();
    void ShowDnsMode();
    void ShowServerAddress();
    void EnableClients();
    void ShowProblem(Section section, const QString& problem);

    void ApplyMacAndIp();
    void ApplyWebClient();
    void ApplyTcpClient();
    void AssignMacSuffix();
    void MacChanged();

    bool macSuffixPending_ = false;
};

} // namespace zep
