// An import (a whole settings file written to the console, as the utility's Import and zep-cli import
// do) over the UDP link on loopback and over the serial link on a pseudo-terminal at 115200 baud,
// next to the floor that the links' pacing sets: every write waits for its answer and the transmit
// worker pauses 10 ms after it, so N writes cannot take less than (N - 1) x 10 ms; and next to that
// floor with the bare link's round trip of each turn (SetTurnCounters).
// The span runs from the first write handed to the link to the last write's answer taken by the
// utility. The import's fixed pause before its closing system command (a second) is not part of it.

#include "bench/UtilityUnderBench.h"
#include "protocol/CommandCatalogue.h"
#include "protocol/ConfigTransfer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace zep::bench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The console's own settings, exported to a file that the runs import again.
class ExportedFile {
public:
    explicit ExportedFile(const ConsoleFunctions& function)
        : path_(std::filesystem::temp_directory_path() / ("zep-import-bench-" + std::to_string(getpid()) + ".cfg")) {
        written_ = ExportConfiguration(function, path_) == ExportStatus::Written;
    }
    ~ExportedFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    ExportedFile(const ExportedFile&) = delete;
    ExportedFile& operator=(const ExportedFile&) = delete;
    bool Written() const { return written_; }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    bool written_ = false;
};

template <typename Link>
void ImportRuns(benchmark::State& state, UtilityUnderBench<Link>& utility, WireTally& tally, LinkKind kind) {
    const ExportedFile file(utility.function);
    if (!file.Written()) {
        state.SkipWithError("the console's settings could not be exported");
        return;
    }
    size_t writesAnswered = 0;
    bool closingAnswered = false;
    utility.onReply = [&](uint8_t messageNumber, int64_t) {
        if (messageNumber == kMsgWriteBlock) ++writesAnswered;
        if (messageNumber == kMsgSystemCommand) closingAnswered = true;
    };

    double totalMs = 0;
    int runs = 0;
    WireTally::Turns turns;
    for (auto _ : state) {
        size_t writesQueued = 0;
        writesAnswered = 0;
        closingAnswered = false;
        std::optional<Clock::time_point> firstWrite;
        Clock::duration span{};
        const WireTally::Counts before = tally.Now();
        bool allAnswered = false;

        ImportHooks hooks;
        hooks.askApplyNetwork = [] { return false; }; // the console keeps its address
        hooks.write = [&](uint32_t address, size_t n, const uint8_t* bytes, uint32_t timeoutMs) {
            if (!firstWrite) firstWrite = Clock::now();
            const int queued = utility.function.WriteBlock(address, n, bytes, timeoutMs);
            writesQueued += static_cast<size_t>(queued);
            return queued;
        };
        // In place of the settle pause: the writes go out and are answered meanwhile.
        hooks.sleep = [&](std::chrono::milliseconds) {
            allAnswered = utility.host.PumpUntil([&] { return writesAnswered >= writesQueued; }, 120s);
            span = Clock::now() - firstWrite.value_or(Clock::now());
            turns = tally.Since(before);
        };
        const ImportReport report = ImportConfiguration(utility.function, file.Path(), hooks);
        if (!allAnswered || !report.refused.empty() || !report.finished) {
            state.SkipWithError("the import did not complete");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(span).count());
        totalMs += std::chrono::duration<double, std::milli>(span).count();
        ++runs;
        // The closing system command, answered before the next run starts.
        utility.host.PumpUntil([&] { return closingAnswered; }, 10s);
    }
    if (runs > 0) SetTurnCounters(state, totalMs / runs, turns, kind);
}

void BM_ImportUdp(benchmark::State& state) {
    SimulatedUdpConsole simulated;
    if (!simulated.Start(state)) return;
    UtilityUnderBench<UdpConsoleLink> utility;
    if (!ConnectOverUdp(utility, simulated.server.Port())) {
        state.SkipWithError("the console was not ready in time");
        return;
    }
    ImportRuns(state, utility, simulated.tally, LinkKind::Udp);
    utility.function.Disconnect();
}

void BM_ImportSerial115200(benchmark::State& state) {
    SimulatedPtyConsole simulated;
    if (!simulated.Start(state)) return;
    UtilityUnderBench<SerialConsoleLink> utility;
    if (!ConnectOverPty(utility)) {
        state.SkipWithError("the console was not ready in time");
        return;
    }
    ImportRuns(state, utility, simulated.tally, LinkKind::Pty);
    utility.function.Disconnect();
}

BENCHMARK(BM_ImportUdp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportSerial115200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace zep::bench

BENCHMARK_MAIN();
