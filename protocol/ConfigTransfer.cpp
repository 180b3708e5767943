#include "protocol/ConfigTransfer.h"

#include "common/DebugLog.h"
#include "protocol/CommandCatalogue.h"
#include "protocol/ConsoleFunctions.h"

#include <algorithm>
#include <optional>
#include <thread>

namespace zep {

ExportStatus ExportConfiguration(const ConsoleFunctions& function, const std::filesystem::path& path) {
    const LinkInformation* info = function.GetLinkInfo();
    const ConsoleLink* link = function.ActiveLink();
    if (info == nullptr || link == nullptr) return ExportStatus::NoSettings;
    const std::string text = BuildConfigurationText(*info, link->image);
    return WriteConfigurationFile(path, text) ? ExportStatus::Written : ExportStatus::CannotCreate;
}

ImportReport ImportConfiguration(ConsoleFunctions& function, const std::filesystem::path& path,
                                 const ImportHooks& hooks) {
    ImportReport report;
    ConsoleLink* link = function.ActiveLink();
    SettingsImage* image = link ? &link->image : nullptr;
    const std::string unitName = link ? FirstUnitNameUtf8(link->linkInfo) : std::string();
    // The file is laid over a copy: the image changes only once the file is taken.
    std::optional<SettingsImage> file = image ? std::optional(*image) : std::nullopt;
    report.read = ApplyConfigurationFile(path, unitName, file ? &*file : nullptr);
    // A main unit's settings written into a module (or the other way) would rewrite what the
    // console is: the file must hold the console's own unit kind, or none.
    if (report.read.status == ConfigReadStatus::Applied && image && (*file)[kImgUnitKind] != (*image)[kImgUnitKind]) {
        report.read.status = ConfigReadStatus::OtherUnitKind;
        report.read.fileUnitKind = (*file)[kImgUnitKind];
        report.read.consoleUnitKind = (*image)[kImgUnitKind];
    }
    DebugLog(true, "ImportConfiguration: status %d, %zu records, bad line %zu, network %d\n",
             static_cast<int>(report.read.status), report.read.recordsApplied, report.read.badLine,
             report.read.networkSettings ? 1 : 0);
    if (report.read.status != ConfigReadStatus::Applied) return report;
    if (hooks.confirm && image && !hooks.confirm(*image, *file)) {
        report.cancelled = true;
        return report;
    }
    const std::optional<SettingsImage> before = image ? std::optional(*image) : std::nullopt;
    if (image) *image = *file;

    const auto write = [&](const ConfigRegion& region) {
        const uint8_t* bytes = image ? ImageBytesAt(*image, region.address, region.length) : nullptr;
        int queued = 0;
        if (bytes != nullptr) {
            queued = hooks.write ? hooks.write(region.address, region.length, bytes, kImportWriteTimeoutMs)
                                 : function.WriteBlock(region.address, region.length, bytes, kImportWriteTimeoutMs);
        }
        (queued ? report.writes : report.refused).push_back(region);
    };

    const std::vector<ConfigRegion> plan = image ? ImportWritePlan(*image) : std::vector<ConfigRegion>{};
    // The network block counts from the start: the last region written is never "all" while the
    // network block may still follow.
    size_t total = plan.size() + (image && report.read.networkSettings ? 1 : 0);
    const auto done = [&report] { return report.writes.size() + report.refused.size(); };
    const auto writeAndReport = [&](const ConfigRegion& region) {
        write(region);
        if (hooks.progress) hooks.progress(done(), total);
    };
    for (const ConfigRegion& region : plan) writeAndReport(region);

    if (report.read.networkSettings) {
        report.networkAsked = true;
        report.networkWritten = hooks.askApplyNetwork && hooks.askApplyNetwork();
        if (report.networkWritten) {
            writeAndReport(kNetworkBlock);
        } else {
            if (const uint8_t* kept =
                    before ? ImageBytesAt(*before, kNetworkBlock.address, kNetworkBlock.length) : nullptr) {
                // The console keeps its network settings, so the image shows them, not the file's.
                const auto offset = static_cast<size_t>(kept - before->data());
                std::copy_n(kept, kNetworkBlock.length, image->begin() + static_cast<std::ptrdiff_t>(offset));
            }
            total = done(); // nothing more to write
            if (hooks.progress) hooks.progress(done(), total);
        }
    }

    if (hooks.sleep) {
        hooks.sleep(kImportSettlePause);
    } else {
        std::this_thread::sleep_for(kImportSettlePause);
    }
    // A write-back with a write missing is incomplete: the console is not told to take it.
    if (report.refused.empty()) report.finished = function.SendSystemCommand(kSysAfterImport) == 1;
    return report;
}

int FactoryReset(ConsoleFunctions& function) { return function.SendSystemCommand(kSysFactoryReset); }

int ReadAllSettingsAgain(ConsoleFunctions& function) {
    ConsoleLink* link = function.ActiveLink();
    if (link == nullptr || link->linkInfo.address == 0) return 0;
    // As during the first read: no unit identified until the identification after the read-all.
    link->linkInfo.address = 0;
    function.ReadAllStep(-1, false);
    return 1;
}

} // namespace zep
