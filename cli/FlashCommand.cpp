// zep-cli flash: uploads a firmware package to the console unit it is for, as the utility's update
// page does: the settings are saved to "backups/" of the data folder first (unless --no-backup), the
// image goes out block by block as the console asks for it, and the console's answer decides the
// exit code. Where the settings may need to go back, it says how. Ctrl+C or SIGTERM stop it cleanly:
// the upload ends, the console is told goodbye, nothing unpacked stays behind.

#include "cli/CliCommand.h"
#include "cli/ConsoleConnection.h"
#include "cli/InterruptWatch.h"
#include "cli/StatusLine.h"

#include "common/DataPaths.h"
#include "common/NotifyTarget.h"
#include "protocol/CommandCatalogue.h"
#include "protocol/FirmwarePackage.h"
#include "protocol/FirmwareUpload.h"
#include "protocol/FrameCodec.h"
#include "protocol/SettingsBackup.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

namespace zep::cli {
namespace {

// The longest time to wait for the second unit's version before the console is taken to lack that
// unit.
constexpr auto kSecondUnitWait = std::chrono::seconds(5);
// How often the upload's loop looks at its time bound and at Ctrl+C while nothing else happens.
constexpr auto kLoopSlice = std::chrono::milliseconds(200);

// Turns a load status into the words printed after the package path; RunFlash calls this only for
// statuses other than Loaded, and Loaded falls through to the general text.
std::string WhyUnusable(const FirmwarePackage& package) {
    switch (package.status) {
    case FirmwarePackageStatus::NotAZipArchive: return "cannot be read or is no ZIP archive";
    case FirmwarePackageStatus::NoImage: return "holds no file";
    case FirmwarePackageStatus::UnknownUnit: return "holds no image named after a console unit";
    case FirmwarePackageStatus::TooLarge: return "holds an image too large for any console unit";
    case FirmwarePackageStatus::Damaged: return "holds a damaged or empty image";
    case FirmwarePackageStatus::CannotUnpack: return "cannot be unpacked into a temporary folder";
    case FirmwarePackageStatus::UnsupportedMethod:
        // method is the ZIP compression method of the image; 12 is the ZIP method number for
        // bzip2, so it is named.
        return "holds an image compressed with method " + std::to_string(package.method) +
               (package.method == 12 ? " (bzip2)" : "") + "; only stored (0) and deflate (8) images are read";
    case FirmwarePackageStatus::ChecksumMismatch:
        return "holds an image whose contents do not match its checksum (CRC-32)";
    case FirmwarePackageStatus::SymbolicLink: return "holds a symbolic link where the image should be";
    case FirmwarePackageStatus::ImageInFolder:
        return "holds its image \"" + package.imageName + "\" inside a folder; it must be at the top of the package";
    case FirmwarePackageStatus::NameTooLong: return "holds an image whose name is too long for a file name";
    case FirmwarePackageStatus::Interrupted: return "was not unpacked: interrupted";
    case FirmwarePackageStatus::Loaded: break;
    }
    return "cannot be used";
}

// Four bytes, most significant first, joined with dots; for example 0x01020304 gives 1.2.3.4.
std::string VersionText(uint32_t version) {
    return std::to_string(version >> 24) + "." + std::to_string((version >> 16) & 0xFF) + "." +
           std::to_string((version >> 8) & 0xFF) + "." + std::to_string(version & 0xFF);
}

// One word for a POSIX shell: as it is when it holds only characters no shell reads specially,
// otherwise in single quotes.
std::string ShellWord(const std::string& text) {
    // An empty string is never plain, so it is printed as ''.
    const bool plain = !text.empty() && text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                               "0123456789_@%+=:,./-") == std::string::npos;
    if (plain) return text;
    std::string quoted = "'";
    // A single quote cannot appear inside single quotes, so each one closes the quoting, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The command that imports the backup into the same console, reached the same way.
std::string RestoreCommand(const std::string& backupFile) {
    const GlobalOptions& options = Options();
    // --ip is used when it was given, otherwise --port, so the printed command reaches the console
    // the same way this run did.
    const std::string where = options.ip.empty() ? "--port " + ShellWord(options.port) : "--ip " + ShellWord(options.ip);
    return "zep-cli " + where + " import " + ShellWord(backupFile);
}

// SIGTERM gives 143; any other signal is counted as Ctrl+C, 130.
int InterruptedExit(const InterruptWatch& watch) {
    return watch.Signal() == SIGTERM ? kExitTerminated : kExitInterrupted;
}

// At most one argument that does not start with -- is taken as the package; a second one, an empty
// one or any other -- option is refused with a message. --no-backup may come before or after the
// package.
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
bool SecondUnitPresent(ConsoleConnection& connection, const InterruptWatch& watch) {
    // When info is null the version never becomes known, so the wait runs its full time unless it
    // is interrupted.
    const LinkInformation* info = connection.Function().GetLinkInfo();
    // A nonzero version for the second unit means that unit has identified itself.
    const auto known = [info] { return info != nullptr && VersionNumber(info->version2) != 0; };
    // An interrupt also ends the wait, and the caller checks the watch to tell that apart from a
    // missing unit.
    connection.Host().PumpUntil([&] { return known() || watch.Interrupted(); }, kSecondUnitWait);
    return known();
}

// Sends the image and handles the console's answers until the upload ends, is given up or Ctrl+C
// comes (Stopped).
UploadState Upload(ConsoleConnection& connection, const FirmwareImage& image, uint8_t target, StatusLine& status,
                   const InterruptWatch& watch) {
    // The reply and timeout sinks pass the console's flash messages to upload; both capture locals
    // by reference, so they are cleared before this returns.
    FirmwareUpload upload(connection.Function());
    connection.SetReplySink([&](uint8_t messageNumber, int64_t value) {
        if (messageNumber == kMsgFlashData) upload.OnAcknowledged(value);
        if (messageNumber == kMsgFlashStart) upload.OnResult(value);
    });
    connection.SetTimeoutSink([&](int64_t messageNumber) {
        if (messageNumber == kMsgFlashData) upload.OnTimedOut();
    });
    // Only give-ups counted after this point end the upload, not those that happened while
    // connecting.
    const int givenUpBefore = connection.GivenUpCount();
    const auto givenUp = [&] { return connection.GivenUpCount() != givenUpBefore; };
    std::optional<UploadState> result;
    // A failed start ends the upload as Idle, which FailedUpload reports as the console having
    // stopped answering.
    if (!upload.Start(image, target)) result = UploadState::Idle;
    // A starting value that differs from the first count, so the first pass shows the progress
    // line.
    uint32_t shown = UINT32_MAX;
    while (!result) {
        // Called on every pass, at least once per kLoopSlice, so the upload's time bound is
        // checked even while no messages arrive.
        upload.CheckTime();
        const UploadState state = upload.State();
        const uint32_t done = upload.BlocksDone();
        // The order decides the result: an interrupt wins over a finished state, and a finished
        // state wins over a given-up request.
        if (watch.Interrupted()) {
            result = UploadState::Stopped;
        } else if (!IsUploading(state)) {
            result = state;
        } else if (givenUp()) {
            result = UploadState::TimedOut; // the end of the upload went unanswered
        } else {
            if (done != shown) {
                shown = done;
                // Example: 30 of 120 blocks done shows 25 percent; the multiplication is done in
                // uint32_t.
                status.Progress("uploading firmware", static_cast<int>(done * 100 / upload.BlockCount()));
            }
            // Pumps messages until something the loop reacts to has changed, or until kLoopSlice
            // has passed.
            connection.Host().PumpUntil(
                [&] { return upload.State() != state || upload.BlocksDone() != done || givenUp() || watch.Interrupted(); },
                kLoopSlice);
        }
    }
    // Every way out of the loop reaches Stop, an interrupt included.
    upload.Stop();
    connection.SetReplySink(nullptr);
    connection.SetTimeoutSink(nullptr);
    status.Finish();
    return *result;
}

struct UploadEnd {
    int exitCode;
    const char* message;
};

// Any state not named here, Idle and TimedOut among them, is reported as the console having
// stopped answering.
UploadEnd FailedUpload(UploadState state) {
    switch (state) {
    case UploadState::Refused: return {kExitRefused, "the console did not accept the firmware"};
    case UploadState::Repeated:
        return {kExitRepeated, "the console kept asking for the same block; the upload was given up"};
    case UploadState::OutsideImage:
        return {kExitOutsideImage, "the console asked for data beyond the image; the upload was given up"};
    case UploadState::Overlong:
        return {kExitOverlong, "the console kept asking for blocks it had already taken; the upload was given up "
                               "after sending every block six times over"};
    default: return {kExitTimedOut, "the console stopped answering during the upload"};
    }
}

int RunFlash(const Arguments& arguments) {
    std::string packagePath;
    bool backup = true;
    if (!ParseArguments(arguments, packagePath, backup)) return kExitUsage;

    ConsoleConnection connection;
    // The callback given to the watch posts this message to the host, which wakes a waiting pump
    // so the loops look at the watch again.
    const MessageId wake = RegisterMessage("ZEP_CLI_INTERRUPTED"); // wakes the loop, handled by nobody
    const InterruptWatch watch([&connection, wake] { connection.Host().Post(wake, 0, 0); });
    // The same flag also stops the connection and, below, the unpacking.
    connection.SetStopFlag(&watch.Flag());

    // A package that cannot be used is refused before the console is even reached.
    FirmwareImage image;
    FirmwarePackageOptions unpacking;
    unpacking.stop = &watch.Flag();
    const FirmwarePackage package = LoadFirmwarePackage(packagePath, image, unpacking);
    // Checked before the general failure so an interrupt gets a signal exit code rather than
    // kExitUsage.
    if (package.status == FirmwarePackageStatus::Interrupted) {
        std::fprintf(stderr, "zep-cli flash: interrupted while unpacking %s; nothing was sent\n", packagePath.c_str());
        return InterruptedExit(watch);
    }
    if (package.status != FirmwarePackageStatus::Loaded) {
        std::fprintf(stderr, "zep-cli flash: %s %s; nothing was sent\n", packagePath.c_str(), WhyUnusable(package).c_str());
        return kExitUsage;
    }

    connection.AcceptFirmwareTooOld(true); // a firmware update is what such a console needs
    StatusLine status;
    if (const int result = ConnectForCommand("flash", connection, status); result != kExitOk) {
        connection.Close();
        // A connection stopped by the watch reports kExitInterrupted, which becomes 130 or 143
        // depending on the signal that came.
        return result == kExitInterrupted ? InterruptedExit(watch) : result;
    }
    ConsoleFunctions& function = connection.Function();
    // Used for every interrupt that comes after connecting but before any block is sent.
    const auto interruptedBeforeUpload = [&] {
        connection.Close();
        std::fprintf(stderr, "zep-cli flash: interrupted; the console was told goodbye and nothing was sent\n");
        return InterruptedExit(watch);
    };
    // Only packages for the second unit wait for that unit's identification.
    if (package.targetUnit == kUnitSecond && !SecondUnitPresent(connection, watch)) {
        // A wait cut short by an interrupt is reported as an interruption, not as a missing unit.
        if (watch.Interrupted()) return interruptedBeforeUpload();
        connection.Close();
        std::fprintf(stderr, "zep-cli flash: %s is for the second unit (0x12), which this console does not have; "
                             "nothing was sent\n", package.imageName.c_str());
        return kExitNoSecondUnit;
    }

    std::string backupFile;
    if (backup) {
        const SettingsBackup saved = BackUpSettings(function, DataFolder(), std::time(nullptr));
        // Only a backup file that cannot be created stops the flash; any other status except
        // Written prints that there are no settings to save, and the upload goes on.
        if (saved.status == ExportStatus::CannotCreate) {
            connection.Close();
            std::fprintf(stderr, "zep-cli flash: cannot save the settings to \"%s\"; nothing was sent "
                                 "(--no-backup uploads without a backup)\n", saved.path.string().c_str());
            return kExitNoBackup;
        }
        if (saved.status == ExportStatus::Written) {
            backupFile = saved.path.string();
            std::printf("settings saved to %s\n", backupFile.c_str());
        } else {
            std::printf("the console's firmware is too old for settings: there are none to save\n");
        }
    }
    if (watch.Interrupted()) return interruptedBeforeUpload();
    const uint32_t consoleVersion = VersionNumber(function.GetLinkInfo()->version1);
    // Decided before the upload from the console's current version and the image's version, so the
    // notice can be printed once the upload has ended.
    const bool dataReset = NeedsDataResetNotice(consoleVersion, image.version());
    // Makes the backup lines appear before the upload's progress output.
    std::fflush(stdout);

    const UploadState end = Upload(connection, image, package.targetUnit, status, watch);
    connection.Close();
    // A restore hint exists only when a backup file was written.
    const std::string restore = backupFile.empty() ? std::string() : "to put the settings back: " + RestoreCommand(backupFile);
    if (end == UploadState::Installed) {
        // %.2X prints the unit as two hex digits, for example 0x12 for the second unit.
        std::printf("firmware %s installed on unit 0x%.2X; the console restarts\n", VersionText(image.version()).c_str(),
                    package.targetUnit);
        if (dataReset) {
            std::printf("this firmware returns every setting to its factory value%s%s\n",
                        restore.empty() ? "" : "; once the console is back, ", restore.c_str());
        }
        return kExitOk;
    }
    // Only the interrupt check in Upload gives Stopped, so it gets the signal's exit code; any
    // other end goes through FailedUpload.
    const bool interrupted = end == UploadState::Stopped;
    const UploadEnd failed = interrupted ? UploadEnd{InterruptedExit(watch),
                                                     "interrupted; the upload was stopped and the console told goodbye"}
                                         : FailedUpload(end);
    std::fprintf(stderr, "zep-cli flash: %s\n", failed.message);
    // After a failed or interrupted upload the settings may be gone, so the restore command is
    // shown whenever a backup exists.
    if (!restore.empty()) std::fprintf(stderr, "zep-cli flash: should the console have lost its settings, %s\n", restore.c_str());
    return failed.exitCode;
}

} // namespace

ZEP_CLI_COMMAND(flash, "flash PACKAGE [--no-backup]",
                "Save the settings to backups/ of the data folder, then upload a firmware package", RunFlash);

} // namespace zep::cli
