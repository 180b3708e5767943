#pragma once
// The commands of zep-cli. Each command lives in its own file and registers itself:
//   ZEP_CLI_COMMAND(info, "info", "Identify the console and read all its settings", RunInfo);

#include "cli/ExitCode.h"

#include <string>
#include <vector>

namespace zep::cli {

using Arguments = std::vector<std::string>;

struct Command {
    const char* name;
    const char* usage;   // e.g. "decode BYTE..."
    const char* summary; // one line for --help
    int (*run)(const Arguments& arguments); // arguments after the command name
};

// The registry (cli/CommandRegistry.cpp); commands add themselves before main runs.
std::vector<Command>& Commands();
// The command of that name, or null.
const Command* FindCommand(const std::string& name);

struct CommandRegistrar {
    explicit CommandRegistrar(const Command& command) { Commands().push_back(command); }
};

// Whether the command prints its result as JSON with --json (info, show, get, diff).
bool SpeaksJson(const std::string& command);

// Global options seen before the command (--ip, --port, --debug ...), for commands that need them.
struct GlobalOptions {
    std::string ip;
    std::string port;
    std::string list; // a device list: run the command on every console in it
    std::string jobs; // how many consoles of the list at once
    std::string lang; // show, get, set, diff: the language of value names; empty: English
    bool json = false; // SpeaksJson commands and --list: JSON for scripts
};
const GlobalOptions& Options();
void SetOptions(const GlobalOptions& options); // main, once it has read them

} // namespace zep::cli

#define ZEP_CLI_COMMAND(id, usage, summary, function) ZEP_CLI_COMMAND_NAMED(id, #id, usage, summary, function)
// For a command whose name is no identifier ("factory-reset").
#define ZEP_CLI_COMMAND_NAMED(id, name, usage, summary, function)                                       \
    static const ::zep::cli::CommandRegistrar zepCliCommand_##id({name, usage, summary, function})
