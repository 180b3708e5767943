#pragma once
// kavro-wol's command line and exit codes, checked before any window or socket exists: a typing
// error is told, not ignored, and a script or service manager can tell why the agent did not run.

#include <functional>
#include <string>
#include <vector>

namespace zep {

enum AgentExitCode : int {
    kAgentExitOk = 0,             // ended by a signal
    kAgentExitNotConfigured = 1,  // the settings file does not set the agent up (at start or on a reload)
    kAgentExitNoDisplay = 1,      // no desktop to run in: it cannot run here, as without settings
    kAgentExitUsage = 2,          // wrong command line
    kAgentExitAlreadyRunning = 3, // another agent runs for this user
};

// What --help prints (and what an unknown option is answered with).
extern const char* const kAgentUsage;

// The first argument (after the program name) that is neither an option of the agent nor one of
// Qt's own; empty when every argument is known.
std::string FirstUnknownAgentArgument(const std::vector<std::string>& arguments);

} // namespace zep
