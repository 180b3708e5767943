#pragma once
// The utility's side of the wake-on-LAN agent kavro-wol on this PC. The two programs share nothing at
// run time but a file and two local sockets: the utility writes the agent's settings file
// KAVRO-WOL.ini (section DEFAULT, in the data folder both use) from the console's settings, then asks
// a running agent to read it again ("RELOAD" on the agent's local endpoint "KAVRO-WOL") or starts the
// agent from the program folder. The agent finds the utility the other way round: RUN_HWND names the
// utility's endpoint (it answers "SHOW"), RUN_PROG starts it.
//
// Pages call UpdateAgentSettings(offTime) after they change a field the agent uses; the program makes
// the one link at start and installs it.

#include "common/HardwareAddress.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace zep {

class ConsoleFunctions;
class UtilityApp;

// What the agent's settings carry from the console's settings image.
struct AgentFields {
    bool wolEnabled = false;   // bit 1 of console address 0x07A: the console wakes and shuts down this PC
    HardwareAddress console{}; // the console's MAC, 0x010..0x015
    HardwareAddress pc{};      // the MAC of the PC to wake, 0x072..0x077
    uint16_t wolPort = 0;      // 0x078, little-endian
    bool operator==(const AgentFields&) const = default;
};

// The fields of the attached link's image; none without a console whose settings were read
// completely (an image read in part, or not at all, is zeros where the console has values), and
// none for a file edited offline.
std::optional<AgentFields> ReadAgentFields(const ConsoleFunctions& function);

enum class AgentUpdate {
    Refused,    // nothing written: no console, or its settings were not read completely
    Unchanged,  // (IfChanged) the file already holds these values; the agent was not disturbed
    Reloaded,   // written; the running agent was asked to read it again
    Started,    // written; the agent was started
    NotStarted, // written; no agent runs and it could not be started (the user was told)
};

class AgentLink {
public:
    static constexpr const char* kSettingsFileName = "KAVRO-WOL.ini";
    static constexpr const char* kAgentEndpoint = "KAVRO-WOL";
    static constexpr const char* kAgentProgramName = "kavro-wol";

    struct Environment {
        QString settingsFile;   // the agent's settings file; empty when there is no data folder
        QString utilityProgram; // RUN_PROG: this program
        QString utilityTitle;   // RUN_HWND: the name of this program's endpoint
        QString agentProgram;   // started when no agent answers
        QString agentEndpoint = QString::fromLatin1(kAgentEndpoint);
    };
    // The environment of the running utility: data folder, program folder, its own path and title.
    static Environment StandardEnvironment(const UtilityApp& app);

    // How the agent is reached and how the user is told it cannot be; tests replace them.
    struct Actions {
        std::function<bool(const QString& endpoint)> requestReload; // true when an agent took it
        std::function<bool(const QString& program)> start;          // true when it was started
        std::function<void()> reportNotFound;
    };
    // RELOAD over the local endpoint, a detached start without a shell, IDS_MSGBOX_KAVROWOL_NOTFOUND
    // owned by owner.
    static Actions StandardActions(QWidget* owner);

    AgentLink(const ConsoleFunctions& function, Environment environment, Actions actions);

    // Rewrites the agent's settings from the console's image (OFF_TIME too unless offTime is -1),
    // then has the agent reload them or starts it. Refused, and said in the debug log, unless the
    // console's settings were read completely.
    AgentUpdate UpdateAgentSettings(int offTime);
    // The same, but only when the file would change; a page's refresh calls this.
    AgentUpdate UpdateAgentSettingsIfChanged(int offTime);

    const Environment& environment() const { return environment_; }

    // The link UpdateAgentSettings() below uses (null to remove it).
    static void Install(AgentLink* link);
    static AgentLink* Installed();

private:
    struct Values; // the text of each key, as written
    std::optional<Values> ValuesToWrite(int offTime) const;
    bool FileHolds(const Values& values) const;
    void Write(const Values& values) const;
    AgentUpdate Notify();

    const ConsoleFunctions& function_;
    Environment environment_;
    Actions actions_;
};

// What pages call: the installed link's update, Refused (and logged) without one.
AgentUpdate UpdateAgentSettings(int offTime);
AgentUpdate UpdateAgentSettingsIfChanged(int offTime);

} // namespace zep
