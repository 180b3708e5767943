// Connect + read-all over the serial link at 115200 baud against the simulated console on a
// pseudo-terminal, beside the time the same frames would need on a real 115200-baud line (10 bits a
// byte: start, 8 data, stop). A pty moves bytes at memory speed, so the measured time is what the link
// itself costs (worker turns, reply waits, parsing); on a real line the wire time adds to it.
// Next to the floor of the link's own pacing: it pauses 10 ms after each answer, so a connection of
// N requests (ending with the last answer) cannot take less than (N - 1) x 10 ms; and next to that
// floor with the bare pty's round trip of each turn (SetTurnCounters).

#include "bench/UtilityUnderBench.h"
#include "transport/SerialConsoleLink.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace zep {
namespace {

void BM_SerialConnectAndReadAll(benchmark::State& state) {
    bench::SimulatedPtyConsole simulated;
    if (!simulated.Start(state)) return;
    bench::UtilityUnderBench<SerialConsoleLink> utility;

    bench::WireTally::Turns turns;
    double totalMs = 0;
    int runs = 0;
    for (auto _ : state) {
        utility.ready = false;
        utility.session.Reset();
        const bench::WireTally::Counts before = simulated.tally.Now();
        const auto start = std::chrono::steady_clock::now();
        if (!bench::ConnectOverPty(utility)) {
            state.SkipWithError("the console was not ready in time");
            break;
        }
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        turns = simulated.tally.Since(before);
        state.PauseTiming();
        utility.function.Disconnect();
        state.ResumeTiming();
    }
    const double wireSeconds = static_cast<double>(turns.Bytes()) * 10.0 / 115200.0;
    state.counters["bytes"] = static_cast<double>(turns.Bytes());
    state.counters["wire_ms"] = wireSeconds * 1000.0;
    if (runs > 0) bench::SetTurnCounters(state, totalMs / runs, turns, bench::LinkKind::Pty);
}

BENCHMARK(BM_SerialConnectAndReadAll)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
} // namespace zep

BENCHMARK_MAIN();
