// zep-cli import: connects as the utility does, reads a configuration file into the settings and
// writes them to the console in the utility's order. Unlike the utility's button it stays until
// the console has answered every write, and names the writes the console never took.

#include "cli/CliCommand.h"
#include "cli/ConsoleConnection.h"
#include "cli/SettingsText.h"
#include "cli/StatusLine.h"

#include "protocol/ConfigTransfer.h"
#include "protocol/ConsoleFunctions.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace zep::cli {
namespace {


bool ParseYesNo(const std::string& text, std::optional<bool>& answer) {
    if (text == "yes") answer = true;
    else if (text == "no") answer = false;
    else return false;
    return true;
}

bool AskOnTerminal() {
    std::fprintf(stderr, "The file also holds network settings (address, subnet mask, gateway, name servers).\n"
                         "Write them to the console as well? [y/N] ");
    std::string line;
    for (int c = std::fgetc(stdin); c != EOF && c != '\n'; c = std::fgetc(stdin)) line.push_back(static_cast<char>(c));
    return line == "y" || line == "Y" || line == "yes";
}

int RunImport(const Arguments& arguments) {
    std::string file;
    std::optional<bool> network;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::string value;
        bool isNetwork = false;
        if (argument == "--network" && i + 1 < arguments.size()) {
            value = arguments[++i];
            isNetwork = true;
        } else if (argument.rfind("--network=", 0) == 0) {
            value = argument.substr(10);
            isNetwork = true;
        }
        if (isNetwork) {
            if (!ParseYesNo(value, network)) {
                std::fprintf(stderr, "zep-cli import: --network takes yes or no\n");
                return kExitUsage;
            }
        } else if (file.empty() && !argument.empty() && argument.rfind("--", 0) != 0) {
            file = argument;
        } else {
            std::fprintf(stderr, "zep-cli import: unexpected \"%s\" (see --help)\n", argument.c_str());
            return kExitUsage;
        }
    }
    if (file.empty()) {
        std::fprintf(stderr, "zep-cli import: give the configuration file to import (see --help)\n");
        return kExitUsage;
    }
    // A file that cannot be imported is refused before the console is even reached.
    if (const ConfigReadResult read = ApplyConfigurationFile(file, "", nullptr);
        read.status != ConfigReadStatus::Applied) {
        std::fprintf(stderr, "zep-cli import: %s; nothing was written\n", WhyRefused(file, read).c_str());
        return kExitUsage;
    }

    ConsoleConnection connection;
    StatusLine status;
    if (const int result = ConnectForCommand("import", connection, status); result != kExitOk) return result;
    ConsoleFunctions& function = connection.Function();

    // As in the utility, a request given up ends the conversation: the writes after it are not
    // sent, and neither is the closing system command.
    std::optional<ConfigRegion> givenUp;
    std::optional<std::chrono::steady_clock::time_point> firstWrite;
    ImportHooks hooks;
    hooks.write = [&](uint32_t address, size_t n, const uint8_t* bytes, uint32_t timeoutMs) {
        if (givenUp) return 0;
        if (!firstWrite) firstWrite = std::chrono::steady_clock::now();
        const int givenUpBefore = connection.GivenUpCount();
        if (function.WriteBlock(address, n, bytes, timeoutMs) != 1) return 0;
        if (connection.WaitUntilQueueEmpty(kWriteWait) && connection.GivenUpCount() == givenUpBefore) return 1;
        givenUp = ConfigRegion{address, static_cast<uint16_t>(n)};
        return 0;
    };
    hooks.askApplyNetwork = [&network] {
        if (network) return *network;
        if (isatty(STDIN_FILENO)) return AskOnTerminal();
        std::fprintf(stderr, "zep-cli import: the file holds network settings; the console keeps its own "
                             "(--network yes writes them)\n");
        return false;
    };
    // The utility queues every write and starts its pause at once, so the pause runs while the
    // writes go out; here the writes were answered one by one, and that time counts as pause too.
    hooks.sleep = [&connection, &firstWrite](std::chrono::milliseconds pause) {
        const auto since = firstWrite ? std::chrono::steady_clock::now() - *firstWrite : std::chrono::nanoseconds(0);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(pause - since);
        if (left.count() > 0) connection.Host().PumpFor(left);
    };
    hooks.progress = [&status](size_t done, size_t total) {
        status.Progress("writing settings", static_cast<int>(done * 100 / total));
    };

    const ImportReport report = ImportConfiguration(function, file, hooks);
    status.Finish();
    if (report.read.status != ConfigReadStatus::Applied) {
        connection.Close();
        std::fprintf(stderr, "zep-cli import: %s; nothing was written\n", WhyRefused(file, report.read).c_str());
        // A sound file of another console: the command ran and failed. Anything else is refused input.
        const bool otherConsole = report.read.status == ConfigReadStatus::WrongDevice ||
                                  report.read.status == ConfigReadStatus::OtherUnitKind;
        return otherConsole ? kExitFailed : kExitUsage;
    }
    const int givenUpBefore = connection.GivenUpCount();
    const bool closed = report.finished && connection.WaitUntilQueueEmpty(kWriteWait) &&
                        connection.GivenUpCount() == givenUpBefore;
    connection.Close();

    std::printf("%zu records read from %s, %zu writes sent%s\n", report.read.recordsApplied, file.c_str(),
                report.writes.size(),
                report.networkAsked ? (report.networkWritten ? ", network settings written"
                                                             : ", network settings kept")
                                    : "");
    if (givenUp) {
        std::fprintf(stderr, "zep-cli import: the console did not take the write of %u bytes at 0x%04X\n",
                     givenUp->length, givenUp->address);
    }
    if (!report.refused.empty()) {
        const size_t unsent = report.refused.size() - (givenUp ? 1 : 0);
        if (unsent > 0) std::fprintf(stderr, "zep-cli import: %zu later writes were not sent\n", unsent);
        std::fprintf(stderr, "zep-cli import: the console was not told to take the settings\n");
        return kExitIncomplete;
    }
    if (closed) return kExitOk;
    std::fprintf(stderr, "zep-cli import: the console did not answer the closing system command\n");
    return kExitIncomplete;
}

} // namespace

ZEP_CLI_COMMAND(import, "import FILE [--network yes|no]",
                "Connect, write a configuration file's settings to the console", RunImport);

} // namespace zep::cli
