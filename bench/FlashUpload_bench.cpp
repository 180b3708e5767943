// A firmware upload (128 blocks) to the simulated console, over the serial link on a pseudo-terminal
// at 115200 baud and over the UDP link on loopback.
//
// Serial: the wire floor of a run is the time its frame bytes (the blocks, their acknowledgements and
// whatever else went over the line meanwhile) need at 115200 baud, 10 bits a byte. The upload is
// stop-and-wait (the console names each next block in its acknowledgement), so nothing overlaps:
// on a real line the upload takes the wire time plus what the link itself costs, which is what a pty
// (moving bytes at memory speed) measures. wire_ratio = floor / (floor + pty time) is the share of
// the line's rate the upload reaches; the goal is 0.85 or more.
// UDP: the plain rate, and the time per block.
// Both: the upload's span next to the floor of the links' pacing (10 ms after each answer), and
// next to that floor with the bare link's round trip of each turn (SetTurnCounters).

#include "bench/UtilityUnderBench.h"
#include "protocol/CommandCatalogue.h"
#include "protocol/FirmwareUpload.h"
#include "protocol/FrameCodec.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace zep {
namespace {

using namespace std::chrono_literals;

constexpr size_t kImageSize = 128 * kFirmwareBlockSize;
constexpr double kBaud = 115200.0;

// The utility's side of a run, with the upload taking the firmware replies.
template <typename Link> class Utility : public bench::UtilityUnderBench<Link> {
public:
    Utility() {
        this->onReply = [this](uint8_t messageNumber, int64_t value) {
            if (messageNumber == kMsgFlashData) upload.OnAcknowledged(value);
            if (messageNumber == kMsgFlashStart) upload.OnResult(value);
        };
        this->onTimedOut = [this](int64_t messageNumber) {
            if (messageNumber == kMsgFlashData) upload.OnTimedOut();
        };
    }
    // One upload; false when it did not end installed.
    bool UploadOnce(const FirmwareImage& image) {
        if (!upload.Start(image, kUnitFirst)) return false;
        this->host.PumpUntil([this] { return !IsUploading(upload.State()); }, 120s);
        return upload.State() == UploadState::Installed;
    }

    FirmwareUpload upload{this->function};
};

FirmwareImage Image() {
    char path[] = "/tmp/zep-bench-XXXXXX";
    const int fd = mkstemp(path);
    std::vector<uint8_t> bytes(kImageSize);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13 + (i >> 8));
    [[maybe_unused]] const ssize_t written = write(fd, bytes.data(), bytes.size());
    close(fd);
    FirmwareImage image;
    image.Load(path);
    unlink(path);
    return image;
}

void BM_FlashUploadSerial115200(benchmark::State& state) {
    bench::SimulatedPtyConsole simulated;
    if (!simulated.Start(state)) return;
    Utility<SerialConsoleLink> utility;
    if (!bench::ConnectOverPty(utility)) {
        state.SkipWithError("the console was not ready in time");
        return;
    }
    const FirmwareImage image = Image();
    bench::WireTally::Turns turns;
    double ptySeconds = 0;
    int runs = 0;
    for (auto _ : state) {
        const bench::WireTally::Counts before = simulated.tally.Now();
        const auto start = std::chrono::steady_clock::now();
        if (!utility.UploadOnce(image)) {
            state.SkipWithError("the upload did not end installed");
            break;
        }
        ptySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        turns = simulated.tally.Since(before);
    }
    utility.function.Disconnect();
    if (runs == 0) return;
    const double floorSeconds = static_cast<double>(turns.Bytes()) * 10.0 / kBaud;
    const double pty = ptySeconds / runs;
    state.counters["image_bytes"] = static_cast<double>(kImageSize);
    state.counters["wire_bytes"] = static_cast<double>(turns.Bytes());
    state.counters["wire_floor_ms"] = floorSeconds * 1000.0;
    state.counters["pty_ms"] = pty * 1000.0;
    state.counters["line_Bps"] = static_cast<double>(kImageSize) / (floorSeconds + pty);
    state.counters["wire_floor_Bps"] = static_cast<double>(kImageSize) / floorSeconds;
    state.counters["wire_ratio"] = floorSeconds / (floorSeconds + pty);
    // On the pty, next to the links' pacing: a span of N requests holds N - 1 pauses.
    bench::SetTurnCounters(state, pty * 1000.0, turns, bench::LinkKind::Pty);
}

void BM_FlashUploadUdp(benchmark::State& state) {
    bench::SimulatedUdpConsole simulated;
    if (!simulated.Start(state)) return;
    Utility<UdpConsoleLink> utility;
    if (!bench::ConnectOverUdp(utility, simulated.server.Port())) {
        state.SkipWithError("the console was not ready in time");
        return;
    }
    const FirmwareImage image = Image();
    double seconds = 0;
    int runs = 0;
    bench::WireTally::Turns turns;
    for (auto _ : state) {
        const bench::WireTally::Counts before = simulated.tally.Now();
        const auto start = std::chrono::steady_clock::now();
        if (!utility.UploadOnce(image)) {
            state.SkipWithError("the upload did not end installed");
            break;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        turns = simulated.tally.Since(before);
    }
    utility.function.Disconnect();
    if (runs == 0) return;
    bench::SetTurnCounters(state, seconds * 1000.0 / runs, turns, bench::LinkKind::Udp);
    state.counters["Bps"] = static_cast<double>(kImageSize) * runs / seconds;
    state.counters["ms_per_block"] = seconds * 1000.0 / runs / (kImageSize / kFirmwareBlockSize);
}

BENCHMARK(BM_FlashUploadSerial115200)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FlashUploadUdp)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
} // namespace zep

BENCHMARK_MAIN();
