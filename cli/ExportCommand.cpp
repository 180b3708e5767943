// zep-cli export: connects as the utility does, reads all settings and saves them as a
// configuration file, the same file the utility's export button writes.

#include "cli/CliCommand.h"
#include "cli/ConsoleArguments.h"
#include "cli/ConsoleConnection.h"
#include "cli/StatusLine.h"

#include "protocol/ConfigTransfer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace zep::cli {
namespace {

// Whether the file can be saved where it is asked for, known before a minute goes into reading the
// console: its folder must exist and take new files (the file is written beside its place and then
// renamed into it), and the name must not stand for a folder or a device.
bool CheckTarget(const std::string& file, std::string& problem) {
    const std::string quoted = Quoted(file);
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) problem = quoted + " is a folder";
        else if (!S_ISREG(info.st_mode)) problem = quoted + " is not a file";
        if (!problem.empty()) return false;
    }
    const std::filesystem::path parent = std::filesystem::path(file).parent_path();
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    const std::string quotedFolder = Quoted(folder);
    if (::stat(folder.c_str(), &info) != 0) {
        problem = "the folder " + quotedFolder + " does not exist";
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        problem = quotedFolder + " is not a folder";
        return false;
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        problem = "cannot write in the folder " + quotedFolder + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

int RunExport(const Arguments& arguments) {
    if (arguments.size() != 1 || arguments[0].empty()) {
        std::fprintf(stderr, "zep-cli export: give one file name (see --help)\n");
        return kExitUsage;
    }
    const std::string& file = arguments[0];
    if (std::string problem; !CheckTarget(file, problem)) {
        std::fprintf(stderr, "zep-cli export: cannot save to \"%s\": %s; the console was not read\n", file.c_str(),
                     problem.c_str());
        return kExitUsage;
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
