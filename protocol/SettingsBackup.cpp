/*
 * Builds a backup path from the data folder, a sanitised unit name and a local time stamp, then
 * exports the console's settings to it. This happens only after the link's read-all has completed,
 * and a name already taken gets a numbered suffix first.
 */
#include "protocol/SettingsBackup.h"

#include "common/DataPaths.h"
#include "protocol/ConsoleFunctions.h"

#include <ctime>

namespace zep {
namespace {

constexpr const char* kBackupFolder = "backups";

// Bytes of 0x80 and above are kept so UTF-8 names survive; anything else outside the allowed set
// becomes '_'. For example "../x" becomes ".._x" and then "_x".
std::string FileNamePart(const std::string& unitName) {
    std::string cleaned;
    for (const char c : unitName) {
        const auto byte = static_cast<unsigned char>(c);
        const bool keep = (byte >= 0x80) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == ' ' || c == '-' || c == '_' || c == '.';
        cleaned.push_back(keep ? c : '_');
    }
    // No hidden file, no "." or ".." of its own.
    while (!cleaned.empty() && (cleaned.front() == '.' || cleaned.front() == ' ')) cleaned.erase(cleaned.begin());
    return cleaned.empty() ? std::string("console") : cleaned;
}

} // namespace

std::filesystem::path BackupPath(const std::filesystem::path& dataFolder, const std::string& unitName,
                                 std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32] = {};
    // The time part uses hyphens throughout, so the stamp contains no colon.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &local);
    return dataFolder / kBackupFolder / (FileNamePart(unitName) + " " + stamp + ".cfg");
}

SettingsBackup BackUpSettings(const ConsoleFunctions& function, const std::filesystem::path& dataFolder,
                              std::time_t when) {
    SettingsBackup backup;
    const LinkInformation* info = function.GetLinkInfo();
    // Without link information or a finished read-all, the result keeps status NoSettings and an
    // empty path.
    if (info == nullptr || info->readAllComplete == 0) return backup;
    backup.path = BackupPath(dataFolder, FirstUnitNameUtf8(*info), when);
    // The path is still filled in here, so the caller can show which file could not be made.
    if (dataFolder.empty()) { // no data folder is known: never a folder of whatever is current
        backup.status = ExportStatus::CannotCreate;
        return backup;
    }
    const std::filesystem::path first = backup.path;
    std::error_code error;
    // Each try rebuilds from the first name, so "n.cfg" is followed by "n (2).cfg" and then "n
    // (3).cfg", never "n (2) (3).cfg". If exists reports an error, it returns false and the loop
    // stops.
    for (int n = 2; std::filesystem::exists(backup.path, error); ++n) {
        backup.path = first;
        backup.path.replace_filename(first.stem().string() + " (" + std::to_string(n) + ")" + first.extension().string());
    }
    // Creates the backups folder and any missing parents before the export.
    if (!MakeDirectoryPath(backup.path.parent_path().string())) {
        backup.status = ExportStatus::CannotCreate;
        return backup;
    }
    backup.status = ExportConfiguration(function, backup.path);
    return backup;
}

} // namespace zep
