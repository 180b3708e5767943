// zep-cli: talks to a ZEP console without windows, for scripts, tests and installers at a terminal.

#include "cli/CliCommand.h"
#include "cli/DeviceListRun.h"

#include "common/CommandLineOption.h"
#include "common/DebugLog.h"
#include "common/ProgramVersion.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace zep::cli {
namespace {

// Commands are listed sorted by name, whatever order Commands() holds them in; the option text is
// fixed.
void PrintHelp() {
    std::printf("Usage: zep-cli [--ip HOST[:PORT] | --port COMn|DEVICE|SERIAL] [--debug] [--json] [--lang LANGUAGE]\n"
                "               COMMAND ...\n"
                "       zep-cli --list FILE [--jobs N] [--json] COMMAND ...   (every console of a device list)\n\n"
                "Commands:\n");
    std::vector<Command> sorted = Commands();
    std::sort(sorted.begin(), sorted.end(),
              [](const Command& a, const Command& b) { return std::strcmp(a.name, b.name) < 0; });
    for (const Command& command : sorted) std::printf("  %-31s %s\n", command.usage, command.summary);
    std::printf("\nOptions:\n"
                "  --ip HOST[:PORT]                reach the console over UDP (port 65535 when none is given)\n"
                "  --port COMn|DEVICE|SERIAL       reach the console over a serial port; SERIAL searches all\n"
                "  --debug                         write the debug log (every frame) to standard error\n"
                "  --lang LANGUAGE                 show, get, set, diff: value names in this language (English);\n"
                "                                  also taken after the command\n"
                "  --json                          info, show, get, diff: one JSON object on standard output,\n"
                "                                  {\"error\", \"exit\"} when no console answers\n"
                "  --list FILE                     run info, show, diff, export DIR, import or flash on every\n"
                "                                  console of a device list (site,room,address[:port] lines after\n"
                "                                  a heading); export DIR writes DIR/SITE-ROOM.cfg for each\n"
                "  --jobs N                        with --list: this many consoles at once (default 8)\n"
                "  --version                       print the version\n");
    PrintExitCodeHelp();
}

// Accepts "--name value" and "--name=value".
bool TakeValue(const std::string& argument, const char* name, int& index, int argc, char** argv,
               std::string& value) {
    // The "=" form takes the value even when it is empty ("--ip=" gives ""). The separate form
    // consumes the next argument by advancing index, and fails when the option is the last
    // argument.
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

// The global options that take a value.
struct ValueOption {
    const char* name;
    // The GlobalOptions member the value is stored into, so that one loop in main fills every
    // value option.
    std::string GlobalOptions::*value;
    const char* needs; // what the value is, for the message when it is missing
};
constexpr ValueOption kValueOptions[] = {
    {"--ip", &GlobalOptions::ip, "the console's address (HOST[:PORT])"},
    {"--port", &GlobalOptions::port, "a serial port (COMn, a device path or SERIAL)"},
    {"--list", &GlobalOptions::list, "a device list file"},
    {"--jobs", &GlobalOptions::jobs, "how many consoles to work on at once"},
    {"--lang", &GlobalOptions::lang, "a language (English, Korean)"},
};

// Matches the bare name or the name followed by "=". A longer word such as "--ipx" matches
// neither, and later counts as an unknown option.
const ValueOption* ValueOptionOf(const std::string& argument) {
    for (const ValueOption& option : kValueOptions) {
        if (argument == option.name || argument.rfind(std::string(option.name) + "=", 0) == 0) return &option;
    }
    return nullptr;
}

} // namespace
} // namespace zep::cli

// Global options are read up to the first argument that is not one. That argument is the command,
// and everything after it goes to the command, or to the device-list run, untouched. --help and
// --version end the program at once, even after other options.
int main(int argc, char** argv) {
    using namespace zep::cli;
    zep::SetCommandLineArguments(argc, argv);
    GlobalOptions options;
    int index = 1;
    for (; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "--help" || argument == "-h") {
            PrintHelp();
            return kExitOk;
        }
        if (argument == "--version") {
            std::printf("zep-cli %s\n", zep::kProgramVersion);
            return kExitOk;
        }
        if (argument == "--debug") continue; // the debug log reads it from the command line itself
        if (argument == "--json") {
            options.json = true;
            continue;
        }
        if (const ValueOption* option = ValueOptionOf(argument)) {
            // Without its value the option would read as not given at all.
            std::string& value = options.*(option->value);
            // A value that is present but empty, as in "--ip=" or an empty next argument, is
            // refused like a missing one.
            if (!TakeValue(argument, option->name, index, argc, argv, value) || value.empty()) {
                std::fprintf(stderr, "zep-cli: %s needs %s\n", option->name, option->needs);
                return kExitUsage;
            }
            continue;
        }
        if (argument.rfind("--", 0) == 0) {
            std::fprintf(stderr, "zep-cli: unknown option %s (see --help)\n", argument.c_str());
            return kExitUsage;
        }
        break;
    }
    // No command follows the options: help is printed, but the exit code still marks a usage
    // error.
    if (index >= argc) {
        PrintHelp();
        return kExitUsage;
    }
    // Options are published before any command runs, so commands read them through Options().
    SetOptions(options);
    const std::string name = argv[index];
    // Either --list or --jobs sends the command to the device-list run; --jobs without --list
    // takes this path too.
    if (!options.list.empty() || !options.jobs.empty())
        return RunOnDeviceList(name, Arguments(argv + index + 1, argv + argc));
    // The command gets only the arguments after its name.
    if (const Command* command = FindCommand(name)) return command->run(Arguments(argv + index + 1, argv + argc));
    std::fprintf(stderr, "zep-cli: unknown command %s (see --help)\n", name.c_str());
    return kExitUsage;
}
