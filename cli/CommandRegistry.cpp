// The commands zep-cli knows and the global options of this run: main fills the options, the
// commands and the device-list runner read both.

#include "cli/CliCommand.h"

namespace zep::cli {
namespace {
GlobalOptions globalOptions;
} // namespace

std::vector<Command>& Commands() {
    static std::vector<Command> commands;
    return commands;
}

const Command* FindCommand(const std::string& name) {
    for (const Command& command : Commands())
        if (name == command.name) return &command;
    return nullptr;
}

bool SpeaksJson(const std::string& command) {
    return command == "info" || command == "show" || command == "get" || command == "diff";
}

const GlobalOptions& Options() { return globalOptions; }
void SetOptions(const GlobalOptions& options) { globalOptions = options; }

} // namespace zep::cli
