// zep-cli flash: uploads a firmware package to the console unit it is for, as the utility's update
// page does: the settings are saved to "backups/" of the data folder first (unless --no-backup), the
// image goes out block by block as the console asks for it, and the console's answer decides the
// exit code. Where the settings may need to go back, it says how.

#include "cli/CliCommand.h"
#include "cli/ConsoleConnection.h"
#include "cli/StatusLine.h"

#include "common/DataPaths.h"
#include "protocol/CommandCatalogue.h"
#include "protocol/FirmwarePackage.h"
#include "protocol/FirmwareUpload.h"
#include "protocol/FrameCodec.h"
#include "protocol/SettingsBackup.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

namespace zep::cli {
namespace {

// The upload has its own time-outs (six unanswered blocks end it); this only guards against an
// upload that neither moves nor ends.
constexpr auto kStallLimit = std::chrono::seconds(60);
constexpr auto kSecondUnitWait = std::chrono::seconds(5);

const char* WhyUnusable(FirmwarePackageStatus status) {
    switch (status) {
    case FirmwarePackageStatus::NotAZipArchive: return "cannot be read or is no ZIP archive";
    case FirmwarePackageStatus::NoImage: return "holds no file";
    case FirmwarePackageStatus::UnknownUnit: return "holds no image named after a console unit";
    case FirmwarePackageStatus::TooLarge: return "holds an image too large for any console unit";
    case FirmwarePackageStatus::Damaged: return "holds a damaged or empty image";
    case FirmwarePackageStatus::CannotUnpack: return "cannot be unpacked into a temporary folder";
    case FirmwarePackageStatus::Loaded: break;
    }
    return "cannot be used";
}

std::string VersionText(uint32_t version) {
    return std::to_string(version >> 24) + "." + std::to_string((version >> 16) & 0xFF) + "." +
           std::to_string((version >> 8) & 0xFF) + "." + std::to_string(version & 0xFF);
}

bool ParseArguments(const Arguments& arguments, std::string& package, bool& backup) {
    for (const std::string& argument : arguments) {
        if (argument == "--no-backup") {
            backup = false;
        } else if (package.empty() && !argument.empty() && argument.rfind("--", 0) != 0) {
            package = argument;
        } else {
            std::fprintf(stderr, "zep-cli flash: unexpected \"%s\" (see --help)\n", argument.c_str());
            return false;
        }
    }
    if (package.empty()) {
        std::fprintf(stderr, "zep-cli flash: give the firmware package (see --help)\n");
        return false;
    }
    return true;
}

// The second unit answers the identification the connection sends once the settings are read.
bool SecondUnitPresent(ConsoleConnection& connection) {
    const LinkInformation* info = connection.Function().GetLinkInfo();
    const auto known = [info] { return info != nullptr && VersionNumber(info->version2) != 0; };
    connection.Host().PumpUntil(known, kSecondUnitWait);
    return known();
}

// Sends the image and handles the console's answers until the upload ends.
UploadState Upload(ConsoleConnection& connection, const FirmwareImage& image, uint8_t target,
                   StatusLine& status) {
    FirmwareUpload upload(connection.Function());
    connection.SetReplySink([&](uint8_t messageNumber, int64_t value) {
        if (messageNumber == kMsgFlashData) upload.OnAcknowledged(value);
        if (messageNumber == kMsgFlashStart) upload.OnResult(value);
    });
    connection.SetTimeoutSink([&](int64_t messageNumber) {
        if (messageNumber == kMsgFlashData) upload.OnTimedOut();
    });
    const int givenUpBefore = connection.GivenUpCount();
    std::optional<UploadState> result;
    if (!upload.Start(image, target)) result = UploadState::Idle;
    uint32_t shown = UINT32_MAX;
    while (!result) {
        const UploadState state = upload.State();
        const uint32_t done = upload.BlocksDone();
        if (!IsUploading(state)) {
            result = state;
        } else if (connection.GivenUpCount() != givenUpBefore) {
            result = UploadState::TimedOut; // the end of the upload went unanswered
        } else {
            if (done != shown) {
                shown = done;
                status.Progress("uploading firmware", static_cast<int>(done * 100 / upload.BlockCount()));
            }
            const bool moved = connection.Host().PumpUntil(
                [&] { return upload.State() != state || upload.BlocksDone() != done; }, kStallLimit);
            if (!moved && upload.State() == state && upload.BlocksDone() == done) result = UploadState::TimedOut;
        }
    }
    upload.Stop();
    connection.SetReplySink(nullptr);
    connection.SetTimeoutSink(nullptr);
    status.Finish();
    return *result;
}

int RunFlash(const Arguments& arguments) {
    std::string packagePath;
    bool backup = true;
    if (!ParseArguments(arguments, packagePath, backup)) return kExitUsage;
    // A package that cannot be used is refused before the console is even reached.
    FirmwareImage image;
    const FirmwarePackage package = LoadFirmwarePackage(packagePath, image);
    if (package.status != FirmwarePackageStatus::Loaded) {
        std::fprintf(stderr, "zep-cli flash: %s %s; nothing was sent\n", packagePath.c_str(),
                     WhyUnusable(package.status));
        return kExitUsage;
    }

    ConsoleConnection connection;
    connection.AcceptFirmwareTooOld(true); // a firmware update is what such a console needs
    StatusLine status;
    if (const int result = ConnectForCommand("flash", connection, status); result != kExitOk) return result;
    ConsoleFunctions& function = connection.Function();
    if (package.targetUnit == kUnitSecond && !SecondUnitPresent(connection)) {
        connection.Close();
        std::fprintf(stderr, "zep-cli flash: %s is for the second unit (0x12), which this console does not have; "
                             "nothing was sent\n", package.imageName.c_str());
        return kExitFailed;
    }

    std::string backupFile;
    if (backup) {
        const SettingsBackup saved = BackUpSettings(function, DataFolder(), std::time(nullptr));
        if (saved.status == ExportStatus::CannotCreate) {
            connection.Close();
            std::fprintf(stderr, "zep-cli flash: cannot save the settings to \"%s\"; nothing was sent "
                                 "(--no-backup uploads without a backup)\n", saved.path.string().c_str());
            return kExitFailed;
        }
        if (saved.status == ExportStatus::Written) {
            backupFile = saved.path.string();
            std::printf("settings saved to %s\n", backupFile.c_str());
        } else {
            std::printf("the console's firmware is too old for settings: there are none to save\n");
        }
    }
    const uint32_t consoleVersion = VersionNumber(function.GetLinkInfo()->version1);
    const bool dataReset = NeedsDataResetNotice(consoleVersion, image.version());
    std::fflush(stdout);

    const UploadState end = Upload(connection, image, package.targetUnit, status);
    connection.Close();
    const std::string restore = backupFile.empty() ? std::string()
                                                   : "to put the settings back: zep-cli import \"" + backupFile + "\"";
    switch (end) {
    case UploadState::Installed:
        std::printf("firmware %s installed on unit 0x%.2X; the console restarts\n", VersionText(image.version()).c_str(),
                    package.targetUnit);
        if (dataReset) {
            std::printf("this firmware returns every setting to its factory value%s%s\n",
                        restore.empty() ? "" : "; once the console is back, ", restore.c_str());
        }
        return kExitOk;
    case UploadState::Refused:
        std::fprintf(stderr, "zep-cli flash: the console did not accept the firmware\n");
        break;
    case UploadState::Repeated:
        std::fprintf(stderr, "zep-cli flash: the console kept asking for the same block; the upload was given up\n");
        break;
    case UploadState::OutsideImage:
        std::fprintf(stderr, "zep-cli flash: the console asked for data beyond the image; the upload was given up\n");
        break;
    default:
        std::fprintf(stderr, "zep-cli flash: the console stopped answering during the upload\n");
        break;
    }
    if (!restore.empty()) std::fprintf(stderr, "zep-cli flash: should the console have lost its settings, %s\n", restore.c_str());
    if (end == UploadState::Refused) return kExitRefused;
    if (end == UploadState::Repeated || end == UploadState::OutsideImage) return kExitFailed;
    return kExitTimedOut;
}

} // namespace

ZEP_CLI_COMMAND(flash, "flash PACKAGE [--no-backup]",
                "Save the settings to backups/ of the data folder, then upload a firmware package", RunFlash);

} // namespace zep::cli
