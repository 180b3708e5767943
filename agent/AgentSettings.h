#pragma once
// The agent's settings file KAVRO-WOL.ini (section DEFAULT) in the data folder it shares with the
// utility. The utility writes it; the agent only reads it.

#include "common/HardwareAddress.h"
#include "transport/AgentConsoleLink.h"

#include <string>
#include <vector>

namespace zep {

// The countdown the console is told about travels in one byte: OFF_TIME is kept within these.
constexpr int kMinOffTime = 1;
constexpr int kMaxOffTime = 255;

struct AgentSettings {
    int offTime = 10;   // OFF_TIME: seconds of the shut-down countdown, 1..255
    int wolPort = 0;    // WOL_PORT: must be non-zero for the agent to run
    HardwareAddress sysHaid{}; // SYS_HAID: the console's hardware address
    HardwareAddress wolHaid{}; // WOL_HAID: this PC's adapter that the console wakes
    std::string runProg;       // RUN_PROG: command line that starts the utility
    std::string runHwnd;       // RUN_HWND: the running utility's title (its local endpoint)
    AgentTarget target;        // TARGET_ADDR, TARGET_PORT: where the agent's frames go
    bool configured = false;   // both addresses valid and WOL_PORT non-zero
    // What keeps the agent from running, and values that were corrected, one sentence each.
    std::vector<std::string> problems;
    std::vector<std::string> corrections;
};

// DataFolder() + "KAVRO-WOL.ini"; empty when the data folder is unknown.
std::string AgentSettingsPath();

// Reads the file; a missing path, file or key leaves the defaults (and the agent not configured).
AgentSettings ReadAgentSettings(const std::string& path);

} // namespace zep
