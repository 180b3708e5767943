#pragma once
// Export, import and factory reset of the connected console's settings, shared by the utility's
// buttons and zep-cli. The caller chooses the file and brings the questions and the waiting: the
// GUI with dialogs and a queued link, zep-cli with its options and a link it waits on.

#include "protocol/ConfigFile.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zep {

class ConsoleFunctions;

// Reply time-out of every write of an import.
constexpr uint32_t kImportWriteTimeoutMs = 500;
// The pause between the last write and the command that makes the console take the settings.
constexpr std::chrono::milliseconds kImportSettlePause{1000};

enum class ExportStatus {
    Written,
    NoSettings,   // no console is connected
    CannotCreate, // the file could not be created or written
};

// Writes the connected console's settings image to the file.
ExportStatus ExportConfiguration(const ConsoleFunctions& function, const std::filesystem::path& path);

struct ImportHooks {
    // The file holds network settings: write them to the console as well? Unset means no.
    std::function<bool()> askApplyNetwork;
    // The pause before the closing system command (a real sleep unless a test replaces it).
    std::function<void(std::chrono::milliseconds)> sleep;
    // Sends one write. Unset: ConsoleFunctions::WriteBlock, queued without waiting. zep-cli waits for
    // each write's answer here to tell which ones the console never took. Returns 1 when the write
    // went out (or was queued), 0 when it did not or the console did not take it.
    std::function<int(uint32_t address, size_t n, const uint8_t* bytes, uint32_t timeoutMs)> write;
    // After each write: how many of the writes have been handed over so far, and how many there
    // will be. The network block of a file that holds one counts from the start, so done reaches
    // total only with the last write; answered no, it is reported once more with nothing left.
    std::function<void(size_t done, size_t total)> progress;
    // Once the file is read, before anything is written: the console's settings as they are and as
    // the file would make them. False cancels the import: the image goes back, nothing is written.
    // Unset means go on.
    std::function<bool(const SettingsImage& console, const SettingsImage& file)> confirm;
};

struct ImportReport {
    ConfigReadResult read;             // what the file gave
    bool networkAsked = false;         // the network question was asked
    bool networkWritten = false;       // ... and answered yes
    std::vector<ConfigRegion> writes;  // every write handed to the link, in order
    std::vector<ConfigRegion> refused; // writes that did not go out or were not taken (write hook 0)
    bool finished = false;             // the closing system command went out (only when no write was refused)
    bool cancelled = false;            // the confirm hook said no: nothing was written
};

// Reads the file into the connected console's image and writes the image back region by region.
// Only a sound file of this unit is written: a file of another device or of another unit kind, a
// damaged, cut, empty or unreadable one changes nothing and writes nothing (report.read says why).
ImportReport ImportConfiguration(ConsoleFunctions& function, const std::filesystem::path& path,
                                 const ImportHooks& hooks);

// Asks the console to reset itself to factory settings; its answer comes as reply 0x80, whose
// value has kFactoryDataResultBit set when the console carried it out.
int FactoryReset(ConsoleFunctions& function);

// After a factory reset the console's memory no longer matches the image: reads every setting
// again as after connecting, with the same progress. The unit is identified again at the end, which
// tells the owner the image is current (ConnectionObserver::OnReady); until then IsDeviceReady is
// false, so no page writes an old value back. 1 when the read started, 0 without an identified unit.
int ReadAllSettingsAgain(ConsoleFunctions& function);

} // namespace zep
