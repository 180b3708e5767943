#pragma once
// The power and PC control page: what the console switches at start (start modes #1 and #2) and at
// shutdown, the DC output with its delays, and how it powers the classroom PC: a power-control card
// that presses the PC's power button, or Wake-on-LAN with the agent on the PC shutting it down. The
// WOL target is chosen from this PC's network adapters; the agent's waiting time (OFF_TIME) lives in
// the agent's settings file, not in the console.

#include "common/AdapterSurvey.h"
#include "utility/AgentLink.h"
#include "utility/pages/SettingsPage.h"

#include <functional>
#include <optional>

class QTimer;

namespace zep {

class PowerPage : public SettingsPage {
    Q_OBJECT
public:
    explicit PowerPage(ConsoleFunctions& function, QWidget* parent = nullptr);

    // Rewrites the agent's settings file from the image and makes the agent reload it (or starts
    // it); offTime is the agent's waiting time in seconds, or -1 to keep the file's OFF_TIME. The
    // program's agent link (UpdateAgentSettings) unless a test records the calls instead.
    std::function<void(int offTime)> updateAgentSettings;

    // Where the adapter list comes from (this machine unless a test says otherwise; not owned).
    void SetNetworkSource(const NetworkSource* source) { networkSource_ = source; }

    // The agent's settings file ("KAVRO-WOL.ini" in the data folder), and its waiting time there
    // (10 when the file or key is missing or unreadable).
    static std::string AgentSettingsFile();
    static int ReadOffTime();

protected:
    void OnRefresh(int section) override;
    void OnNoConsole() override;
    void OnUserChange(int id) override;

private:
    // What the agent's file is written from: the console's fields and the waiting time.
    struct AgentInputs {
        AgentFields fields;
        int offTime = 0;
        bool operator==(const AgentInputs&) const = default;
    };

    void BuildLayout();
    bool OverTheNetwork() const; // the UDP link is the active one
    // Whether WOL may be set up from here: over a serial line, or over the network when the user
    // says this PC is the one to wake (2277).
    bool WolAllowed() const;
    void ApplyWol();
    void UpdateWolSection();
    void FillAdapterList();
    void OnAdapterClicked(int row);
    void EnableDcDelays();
    void EnableCardTime();
    void WriteOffTime();
    // Calls updateAgentSettings when what the agent's file is written from changed since the last
    // call (always when `force`). Only with a completely read image.
    void UpdateAgent(int offTime, bool force);

    const NetworkSource* networkSource_ = nullptr;
    QTimer* offTimeSettle_ = nullptr;
    std::optional<AgentInputs> agentWrittenFrom_;
    bool agentUpdateQueued_ = false;
};

} // namespace zep
