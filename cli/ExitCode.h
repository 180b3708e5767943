#pragma once
// The exit codes of zep-cli: one per kind of failure, each with the lines --help prints for it.
// Scripts rely on 0 (success) and 2 (a wrong command line or input that is refused).

#include <cstdio>

namespace zep::cli {

enum ExitCode : int {
    kExitOk = 0,
    kExitFailed = 1,        // the command ran and failed (its message says why)
    kExitUsage = 2,         // the command line is wrong, or a file or package given is refused
    kExitNoConsole = 3,     // no console answered
    kExitIncomplete = 4,    // the console did not take every write; the message names them
    kExitRefused = 5,       // flash: the console did not accept the firmware
    kExitTimedOut = 6,      // flash: the console stopped answering during the upload
    kExitRepeated = 7,      // flash: the console kept asking for the same block
    kExitOutsideImage = 8,  // flash: the console asked for data beyond the image
    kExitOverlong = 9,      // flash: the console kept going back; the upload's bound was reached
    kExitNoSecondUnit = 10, // flash: the package is for the second unit, which the console lacks
    kExitNoBackup = 11,     // flash: the settings could not be saved first
    kExitInterrupted = 130, // stopped by Ctrl+C (SIGINT), as a shell counts it: 128 + 2
    kExitTerminated = 143,  // stopped by SIGTERM: 128 + 15
};

struct ExitCodeHelp {
    ExitCode code;
    const char* text; // continuation lines start with the indent of the first
};

inline constexpr ExitCodeHelp kExitCodeHelp[] = {
    {kExitOk, "success (diff: the settings are the same)"},
    {kExitFailed, "the command failed; the message says why (diff: the settings differ; with --list:\n"
                  "       the command failed on some console, the table says which)"},
    {kExitUsage, "wrong command line: an option, an address, a port or a device list that cannot be\n"
                 "       used; or refused input: a configuration file that cannot be imported (the\n"
                 "       message names the file and line) or a firmware package that cannot be used\n"
                 "       (the message says why; nothing is sent)"},
    {kExitNoConsole, "no console answered, or it stopped answering"},
    {kExitIncomplete, "import, set: the console did not take every write (the message names them)"},
    {kExitRefused, "flash: the console did not accept the firmware"},
    {kExitTimedOut, "flash: the console stopped answering during the upload"},
    {kExitRepeated, "flash: the console kept asking for the same block"},
    {kExitOutsideImage, "flash: the console asked for data beyond the image"},
    {kExitOverlong, "flash: the console kept asking for earlier blocks; the upload was given up once it\n"
                    "       had sent every block six times over or taken as long as that may"},
    {kExitNoSecondUnit, "flash: the package is for the second unit, which the console does not have"},
    {kExitNoBackup, "flash: the settings could not be saved before the upload (--no-backup skips it)"},
    {kExitInterrupted, "flash: stopped by Ctrl+C (SIGINT); the console was told goodbye"},
    {kExitTerminated, "flash: stopped by SIGTERM; the console was told goodbye"},
};

inline void PrintExitCodeHelp() {
    std::printf("\nExit codes:\n");
    for (const ExitCodeHelp& row : kExitCodeHelp) std::printf("  %3d  %s\n", static_cast<int>(row.code), row.text);
}

} // namespace zep::cli
