#pragma once
// The utility's side of a benchmark against the simulated console: a link of the given kind
// reporting to a headless host, the function layer and the session that connects, and the replies
// handed to the benchmark. Also the floor that the links' pacing sets for a span of requests.

#include "common/HeadlessHost.h"
#include "simulator/ConsoleService.h"
#include "simulator/SimulatedConsole.h"
#include "simulator/UdpConsoleServer.h"
#include "protocol/ConnectionSession.h"
#include "protocol/ConsoleFunctions.h"
#include "transport/PortList.h"
#include "transport/SerialConsoleLink.h"
#include "transport/UdpConsoleLink.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace zep::bench {

// The links' pause after each answered record: the transmit worker takes one record per turn and
// waits this long after its answer before the next.
constexpr double kWorkerTurnMs = 10.0;

// A span of N requests that ends with the last answer holds N - 1 pauses: its floor. Sets the
// counters requests, span_ms, floor_ms and ratio_to_floor (the mean span over the floor).
inline void SetTurnCounters(benchmark::State& state, double meanSpanMs, uint64_t requests) {
    const double floorMs = requests > 0 ? static_cast<double>(requests - 1) * kWorkerTurnMs : 0.0;
    state.counters["requests"] = static_cast<double>(requests);
    state.counters["span_ms"] = meanSpanMs;
    state.counters["floor_ms"] = floorMs;
    if (floorMs > 0) state.counters["ratio_to_floor"] = meanSpanMs / floorMs;
}

template <typename Link> class UtilityUnderBench : public ConnectionObserver {
public:
    UtilityUnderBench() {
        link.notifyTarget = &host;
        link.events = &function;
        host.SetMessageHandler([this](MessageId message, uint64_t wParam, int64_t lParam) -> int64_t {
            // Both links parse what they received on this thread: their messages come here first.
            if (link.HandleHostMessage(message, wParam, lParam)) return 0;
            session.HandleMessage(message, wParam, lParam);
            return 0;
        });
        function.SetSleeper([](std::chrono::milliseconds) {});
    }
    void OnReady() override { ready = true; }
    void OnReply(uint8_t messageNumber, int64_t value) override {
        if (onReply) onReply(messageNumber, value);
    }
    void OnRequestTimedOut(int64_t messageNumber) override {
        if (onTimedOut) onTimedOut(messageNumber);
    }
    bool WaitUntilReady() { return host.PumpUntil([this] { return ready; }, std::chrono::seconds(60)); }

    HeadlessHost host;
    ConsoleFunctions function;
    ConnectionSession session{function, *this};
    std::function<void(uint8_t messageNumber, int64_t value)> onReply;
    std::function<void(int64_t messageNumber)> onTimedOut;
    Link link; // last: its workers end before the rest goes
    bool ready = false;
};

// The simulated console served over UDP on a free loopback port.
struct SimulatedUdpConsole {
    sim::SimulatedConsole console;
    sim::ConsoleService service{console, {}};
    sim::UdpConsoleServer server{service};

    // Serves; false (and the benchmark skipped with the reason) when it cannot.
    bool Start(benchmark::State& state) {
        std::string error;
        if (server.Start(0, error)) return true;
        state.SkipWithError(error.c_str());
        return false;
    }
};

// Connects over UDP to 127.0.0.1:port and reads everything; false when the console was not ready.
inline bool ConnectOverUdp(UtilityUnderBench<UdpConsoleLink>& utility, uint16_t port) {
    utility.link.Connect("127.0.0.1:" + std::to_string(port));
    utility.function.SetUdpLink(&utility.link);
    utility.function.SendHello();
    return utility.WaitUntilReady();
}

// Maps COM7 to the pseudo-terminal for as long as it lives, with no other port in the list.
class PortOnPty {
public:
    explicit PortOnPty(const std::string& slavePath) {
        SetPortSource([](std::vector<SerialPortEntry>&) { return 0; });
        SetPortMap("COM7=" + slavePath);
    }
    ~PortOnPty() {
        SetPortMap("");
        SetPortSource({});
    }
    PortOnPty(const PortOnPty&) = delete;
    PortOnPty& operator=(const PortOnPty&) = delete;
    static constexpr int kPort = 7;
};

// Connects over the serial link on COM7 (PortOnPty) at 115200, the rate found at the first try,
// and reads everything; false when the console was not ready.
inline bool ConnectOverPty(UtilityUnderBench<SerialConsoleLink>& utility) {
    SerialConsoleLink::SharedSearchState().baudIndex = 0;
    utility.function.SetSerialLink(&utility.link);
    utility.link.Search(PortOnPty::kPort, true);
    return utility.WaitUntilReady();
}

} // namespace zep::bench
