// Connect + read-all over the serial link at 115200 baud against the simulated console on a
// pseudo-terminal, beside the time the same frames would need on a real 115200-baud line (10 bits a
// byte: start, 8 data, stop). A pty moves bytes at memory speed, so the measured time is what the link
// itself costs (worker turns, reply waits, parsing); on a real line the wire time adds to it.
// Next to the floor of the link's own pacing: it pauses 10 ms after each answer, so a connection of
// N requests (ending with the last answer) cannot take less than (N - 1) x 10 ms.

#include "bench/UtilityUnderBench.h"
#include "common/HeadlessHost.h"
#include "protocol/ConnectionSession.h"
#include "protocol/ConsoleFunctions.h"
#include "simulator/ConsoleService.h"
#include "simulator/PtyConsoleServer.h"
#include "simulator/SimulatedConsole.h"
#include "transport/PortList.h"
#include "transport/SerialConsoleLink.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <mutex>

namespace zep {
namespace {

class ReadyObserver : public ConnectionObserver {
public:
    void OnReady() override { ready = true; }
    bool ready = false;
};

void BM_SerialConnectAndReadAll(benchmark::State& state) {
    sim::ConsoleConfig config;
    sim::SimulatedConsole console(config);
    sim::ConsoleService service(console, config.faults);
    std::atomic<uint64_t> wireBytes{0};
    service.SetLog([&wireBytes](const std::string& line) {
        // "rx  FA 11 ..." / "tx  FA ...": three characters a byte after the four-character tag.
        if (line.rfind("rx", 0) == 0 || line.rfind("tx", 0) == 0) wireBytes += (line.size() - 4) / 3;
    });
    sim::PtyConsoleServer server(service);
    std::string error;
    if (!server.Start(115200, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    SetPortSource([](std::vector<SerialPortEntry>&) { return 0; });
    SetPortMap("COM7=" + server.SlavePath());

    HeadlessHost host;
    ConsoleFunctions function;
    ReadyObserver observer;
    ConnectionSession session(function, observer);
    SerialConsoleLink link;
    link.notifyTarget = &host;
    link.events = &function;
    host.SetMessageHandler([&](MessageId message, uint64_t wParam, int64_t lParam) -> int64_t {
        if (!link.HandleHostMessage(message, wParam, lParam)) session.HandleMessage(message, wParam, lParam);
        return 0;
    });
    function.SetSleeper([](std::chrono::milliseconds) {});

    uint64_t bytesPerConnection = 0;
    uint64_t requests = 0;
    double totalMs = 0;
    int runs = 0;
    for (auto _ : state) {
        SerialConsoleLink::SharedSearchState().baudIndex = 0; // 115200, found at the first try
        observer.ready = false;
        session.Reset();
        const uint64_t before = wireBytes;
        const uint64_t requestsBefore = service.RequestsSeen();
        const auto start = std::chrono::steady_clock::now();
        function.SetSerialLink(&link);
        link.Search(7, true);
        if (!host.PumpUntil([&] { return observer.ready; }, std::chrono::seconds(30))) {
            state.SkipWithError("the console was not ready in time");
            break;
        }
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        bytesPerConnection = wireBytes - before;
        requests = service.RequestsSeen() - requestsBefore;
        state.PauseTiming();
        function.Disconnect();
        state.ResumeTiming();
    }
    const double wireSeconds = static_cast<double>(bytesPerConnection) * 10.0 / 115200.0;
    state.counters["bytes"] = static_cast<double>(bytesPerConnection);
    state.counters["wire_ms"] = wireSeconds * 1000.0;
    if (runs > 0) bench::SetTurnCounters(state, totalMs / runs, requests);
    SetPortMap("");
    SetPortSource({});
}

BENCHMARK(BM_SerialConnectAndReadAll)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
} // namespace zep

BENCHMARK_MAIN();
