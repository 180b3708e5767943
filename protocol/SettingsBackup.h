#pragma once
// The backup taken before a firmware upload: the console's settings exported, as the utility's export
// button would, to a dated file in "backups/" of the data folder, so they can be imported again
// should the update reset them or fail halfway.

#include "protocol/ConfigTransfer.h"

#include <ctime>
#include <filesystem>
#include <string>

namespace zep {

struct SettingsBackup {
    ExportStatus status = ExportStatus::NoSettings; // NoSettings also when the settings were never read
    std::filesystem::path path;                     // the file written (or that could not be)
};

// "<dataFolder>/backups/<unit name> <YYYY-MM-DD HH-MM-SS>.cfg" in local time. The unit name comes
// from the console: only letters, digits, blanks, "-", "_" and "." are kept, so it can name no other
// folder.
std::filesystem::path BackupPath(const std::filesystem::path& dataFolder, const std::string& unitName,
                                 std::time_t when);

// Exports the connected console's settings to BackupPath (a second backup in the same second gets
// " (2)" and so on). Without settings read from the console (firmware too old for them) nothing is
// written; without a data folder nothing can be.
SettingsBackup BackUpSettings(const ConsoleFunctions& function, const std::filesystem::path& dataFolder,
                              std::time_t when);

} // namespace zep
