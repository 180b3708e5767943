#pragma once
// zep-cli --list FILE [--jobs N] COMMAND ...: one command on every console of a device list, a few at
// a time, each in a zep-cli of its own, so a console that does not answer never holds up the others.

#include "cli/CliCommand.h"

#include <string>

namespace zep::cli {

// Runs the command on every console of the list given with --list. Returns 0 when it succeeded on
// every console, 1 when it failed on any, kExitUsage for a wrong command line or an unreadable list;
// arguments the command refuses are named once, with the command's exit code, before any console.
int RunOnDeviceList(const std::string& command, const Arguments& arguments);

// The file name a console's export gets: "SITE-ROOM.cfg" with every character that could leave the
// folder or trouble a shell replaced by "_".
std::string ExportFileName(const std::string& site, const std::string& room);

} // namespace zep::cli
