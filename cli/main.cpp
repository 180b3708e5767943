// zep-cli: talks to a ZEP console without windows, for scripts, tests and installers at a terminal.

#include "cli/CliCommand.h"

#include "common/CommandLineOption.h"
#include "common/DebugLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace zep::cli {

std::vector<Command>& Commands() {
    static std::vector<Command> commands;
    return commands;
}

namespace {
GlobalOptions globalOptions;

void PrintHelp() {
    std::printf("Usage: zep-cli [--ip HOST[:PORT] | --port COMn|DEVICE|SERIAL] [--debug] COMMAND ...\n\n"
                "Commands:\n");
    std::vector<Command> sorted = Commands();
    std::sort(sorted.begin(), sorted.end(),
              [](const Command& a, const Command& b) { return std::strcmp(a.name, b.name) < 0; });
    for (const Command& command : sorted) std::printf("  %-30s %s\n", command.usage, command.summary);
    std::printf("\nOptions:\n"
                "  --ip HOST[:PORT]               reach the console over UDP (port 65535 when none is given)\n"
                "  --port COMn|DEVICE|SERIAL      reach the console over a serial port; SERIAL searches all\n"
                "  --debug                        write the debug log (every frame) to standard error\n"
                "\nExit codes:\n"
                "  0  success\n"
                "  1  the command failed; the message says why\n"
                "  2  wrong command line\n"
                "  3  no console answered, or it stopped answering\n"
                "  4  import: the console did not take every write (the message names them)\n");
}

// Accepts "--name value" and "--name=value".
bool TakeValue(const std::string& argument, const char* name, int& index, int argc, char** argv,
               std::string& value) {
    const std::string prefix = std::string(name) + "=";
    if (argument.rfind(prefix, 0) == 0) {
        value = argument.substr(prefix.size());
        return true;
    }
    if (argument == name && index + 1 < argc) {
        value = argv[++index];
        return true;
    }
    return false;
}

} // namespace

const GlobalOptions& Options() { return globalOptions; }

} // namespace zep::cli

int main(int argc, char** argv) {
    using namespace zep::cli;
    zep::SetCommandLineArguments(argc, argv);
    int index = 1;
    for (; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "--help" || argument == "-h") {
            PrintHelp();
            return kExitOk;
        }
        if (argument == "--debug") continue; // the debug log reads it from the command line itself
        if (TakeValue(argument, "--ip", index, argc, argv, globalOptions.ip)) continue;
        if (TakeValue(argument, "--port", index, argc, argv, globalOptions.port)) continue;
        if (argument.rfind("--", 0) == 0) {
            std::fprintf(stderr, "zep-cli: unknown option %s (see --help)\n", argument.c_str());
            return kExitUsage;
        }
        break;
    }
    if (index >= argc) {
        PrintHelp();
        return kExitUsage;
    }
    const std::string name = argv[index];
    for (const Command& command : Commands()) {
        if (name == command.name) return command.run(Arguments(argv + index + 1, argv + argc));
    }
    std::fprintf(stderr, "zep-cli: unknown command %s (see --help)\n", name.c_str());
    return kExitUsage;
}
