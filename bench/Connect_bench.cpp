// Connect + read-all over the UDP link against the simulated console on loopback, next to the floor
// that the link's own pacing sets: the transmit worker takes one record per turn and pauses 10 ms
// after each, so a connection of N requests cannot take less than (N - 1) x 10 ms; and next to that
// floor with the bare loopback round trip of each turn (SetTurnCounters).

#include "bench/UtilityUnderBench.h"
#include "common/HeadlessHost.h"
#include "protocol/ConnectionSession.h"
#include "protocol/ConsoleFunctions.h"
#include "simulator/ConsoleService.h"
#include "simulator/UdpConsoleServer.h"
#include "transport/UdpConsoleLink.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace zep;
using namespace std::chrono_literals;

class ReadyFlag : public ConnectionObserver {
public:
    void OnReady() override { ready = true; }
    bool ready = false;
};

void ConnectAndReadAll(benchmark::State& state) {
    bench::SimulatedUdpConsole simulated;
    if (!simulated.Start(state)) return;
    const sim::UdpConsoleServer& server = simulated.server;
    const std::string address = "127.0.0.1:" + std::to_string(server.Port());

    bench::WireTally::Turns turns;
    double totalMs = 0;
    int runs = 0;
    for (auto _ : state) {
        HeadlessHost host;
        ConsoleFunctions function;
        ReadyFlag observer;
        ConnectionSession session(function, observer);
        UdpConsoleLink link;
        link.notifyTarget = &host;
        link.events = &function;
        function.SetSleeper([](std::chrono::milliseconds) {});
        host.SetMessageHandler([&](MessageId message, uint64_t wParam, int64_t lParam) -> int64_t {
            if (!link.HandleHostMessage(message, wParam, lParam)) session.HandleMessage(message, wParam, lParam);
            return 0;
        });
        const bench::WireTally::Counts before = simulated.tally.Now();

        const auto start = std::chrono::steady_clock::now();
        link.Connect(address);
        function.SetUdpLink(&link);
        function.SendHello();
        host.PumpUntil([&] { return observer.ready; }, 30s);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        totalMs += std::chrono::duration<double, std::milli>(elapsed).count();
        ++runs;

        if (!observer.ready) {
            state.SkipWithError("the read-all did not complete");
            break;
        }
        turns = simulated.tally.Since(before);
        state.PauseTiming();
        function.Disconnect();
        state.ResumeTiming();
    }
    if (runs > 0) bench::SetTurnCounters(state, totalMs / runs, turns, bench::LinkKind::Udp);
}

BENCHMARK(ConnectAndReadAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
