/*
 * Holds the agent's usage text and checks its command line. The predicate handed to
 * FirstUnknownArgument answers false for every argument, so the agent accepts no arguments beyond
 * those that helper recognises on its own.
 */
#include "agent/AgentCommandLine.h"

#include "common/CommandLineOption.h"

namespace zep {

// The exit codes listed here match AgentExitCode, where code 1 covers both an unconfigured agent
// and a missing desktop.
const char* const kAgentUsage =
    "Usage: kavro-wol [/debug]\n"
    "The agent that lets the classroom console switch this PC off. It reads KAVRO-WOL.ini in the\n"
    "data folder VELMOR (written by the configuration utility) and runs in the notification area.\n"
    "  /debug, --debug   write the debug log to standard error\n"
    "  --help            this text\n"
    "  --version         print the version\n"
    "Exit codes: 0 ended by a signal; 1 not set up by the configuration utility (the settings file\n"
    "is missing or incomplete, at start or on a reload) or no desktop to run in (no DISPLAY or\n"
    "WAYLAND_DISPLAY); 2 wrong command line; 3 another agent already runs for this user.\n";

std::string FirstUnknownAgentArgument(const std::vector<std::string>& arguments) {
    return FirstUnknownArgument(arguments, [](const std::string&) { return false; });
}

} // namespace zep
