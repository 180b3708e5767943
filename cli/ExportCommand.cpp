// zep-cli export: connects as the utility does, reads all settings and saves them as a
// configuration file, the same file the utility's export button writes.

#include "cli/CliCommand.h"
#include "cli/ConsoleConnection.h"
#include "cli/StatusLine.h"

#include "common/FileContents.h"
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
    // Known before the whole console is read for it.
    if (!CanReplaceFile(file)) {
        std::fprintf(stderr, "zep-cli export: cannot create or write \"%s\"; nothing was saved\n", file.c_str());
        return kExitFailed;
    }
    ConsoleConnection connection;
    StatusLine status;
    if (const int result = ConnectForCommand("export", connection, status); result != kExitOk) return result;
    status.Status("saving the settings to " + file);
    const ExportStatus exported = ExportConfiguration(connection.Function(), file);
    connection.Close();
    status.Finish();
    if (exported != ExportStatus::Written) {
        std::fprintf(stderr, "zep-cli export: cannot create or write \"%s\"; nothing was saved\n", file.c_str());
        return kExitFailed;
    }
    std::printf("settings saved to %s\n", file.c_str());
    return kExitOk;
}

} // namespace

ZEP_CLI_COMMAND(export, "export FILE", "Connect, read all settings and save them to a configuration file", RunExport);

} // namespace zep::cli
