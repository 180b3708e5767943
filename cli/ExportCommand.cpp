// zep-cli export: connects as the utility does, reads all settings and saves them as a
// configuration file, the same file the utility's export button writes.

#include "cli/CliCommand.h"
#include "cli/ConsoleConnection.h"

#include "protocol/ConfigTransfer.h"

#include <cstdio>

namespace zep::cli {
namespace {

int RunExport(const Arguments& arguments) {
    if (arguments.size() != 1 || arguments[0].empty()) {
        std::fprintf(stderr, "zep-cli export: give one file name (see --help)\n");
        return kExitUsage;
    }
    const std::string& file = arguments[0];
    ConsoleConnection connection;
    if (const int result = ConnectForCommand("export", connection); result != kExitOk) return result;
    const ExportStatus status = ExportConfiguration(connection.Function(), file);
    connection.Close();
    if (status != ExportStatus::Written) {
        std::fprintf(stderr, "zep-cli export: cannot create or write \"%s\"; nothing was saved\n", file.c_str());
        return kExitFailed;
    }
    std::printf("settings saved to %s\n", file.c_str());
    return kExitOk;
}

} // namespace

ZEP_CLI_COMMAND(export, "export FILE", "Connect, read all settings and save them to a configuration file", RunExport);

} // namespace zep::cli
