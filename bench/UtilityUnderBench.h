#pragma once
// The utility's side of a benchmark against the simulated console: a link of the given kind
// reporting to a headless host, the function layer and the session that connects, and the replies
// handed to the benchmark. Also what the console received and sent, and the floors of a span of
// requests: the links' pacing alone, and the pacing with the bare link's round trips.

#include "bench/BareLinkRoundTrip.h"
#include "common/HeadlessHost.h"
#include "protocol/ConnectionSession.h"
#include "protocol/ConsoleFunctions.h"
#include "simulator/ConsoleConfig.h"
#include "simulator/ConsoleService.h"
#include "simulator/PtyConsoleServer.h"
#include "simulator/SimulatedConsole.h"
#include "simulator/UdpConsoleServer.h"
#include "transport/PortList.h"
#include "transport/SerialConsoleLink.h"
#include "transport/UdpConsoleLink.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zep::bench {

// The links' pause after each answered record: the transmit worker takes one record per turn and
// waits this long after its answer before the next.
constexpr double kWorkerTurnMs = 10.0;

// What the console received and sent, counted from its log ("rx  FA 11 ...", "drop FA ...",
// "tx  FA ...": three characters a byte after the four-character tag), and when each request came.
// Take Now() before a span and Since() it after, once a span: the span's counts, and the turns of
// every span so far (a benchmark's runs together).
class WireTally {
public:
    struct Counts {
        uint64_t requests = 0;
        uint64_t requestBytes = 0;
        uint64_t answerBytes = 0;
    };
    struct Turns : Counts {
        // From one request to the next as the console saw them, the middle one: a turn as it
        // usually goes, which a machine that now and then wakes a thread late does not move.
        double medianMs = 0.0;
        // The share of turns over a millisecond longer than that: what lengthened the span.
        double slowShare = 0.0;

        uint64_t Bytes() const { return requestBytes + answerBytes; }
        size_t MeanRequestBytes() const { return requests ? static_cast<size_t>(requestBytes / requests) : 0; }
        // All that answered a request, whether in one frame or several.
        size_t MeanAnswerBytes() const { return requests ? static_cast<size_t>(answerBytes / requests) : 0; }
    };

    explicit WireTally(sim::ConsoleService& service) {
        service.SetLog([this](const std::string& line) {
            const uint64_t bytes = line.size() > 4 ? (line.size() - 4) / 3 : 0;
            std::lock_guard guard(lock_);
            if (line.rfind("rx", 0) == 0 || line.rfind("drop", 0) == 0) {
                ++counts_.requests;
                counts_.requestBytes += bytes;
                requestTimes_.push_back(std::chrono::steady_clock::now());
            } else if (line.rfind("tx", 0) == 0) {
                counts_.answerBytes += bytes;
            }
        });
    }
    Counts Now() const {
        std::lock_guard guard(lock_);
        return counts_;
    }
    Turns Since(const Counts& before) {
        std::lock_guard guard(lock_);
        Turns turns;
        turns.requests = counts_.requests - before.requests;
        turns.requestBytes = counts_.requestBytes - before.requestBytes;
        turns.answerBytes = counts_.answerBytes - before.answerBytes;
        for (size_t i = before.requests + 1; i < requestTimes_.size(); ++i)
            spanTurns_.push_back(std::chrono::duration<double, std::milli>(requestTimes_[i] - requestTimes_[i - 1]).count());
        std::vector<double> intervals = spanTurns_;
        if (!intervals.empty()) {
            std::nth_element(intervals.begin(), intervals.begin() + intervals.size() / 2, intervals.end());
            turns.medianMs = intervals[intervals.size() / 2];
            const auto slow = std::count_if(intervals.begin(), intervals.end(),
                                            [&](double interval) { return interval > turns.medianMs + 1.0; });
            turns.slowShare = static_cast<double>(slow) / static_cast<double>(intervals.size());
        }
        return turns;
    }

private:
    mutable std::mutex lock_;
    Counts counts_;
    std::vector<std::chrono::steady_clock::time_point> requestTimes_;
    std::vector<double> spanTurns_; // of every span asked for so far
};

// The link a span ran over, for the bare round trip of its turns.
enum class LinkKind { Udp, Pty };

// A span of N requests that ends with the last answer holds N - 1 pauses: the pacing floor. Each of
// its N turns also crosses the link there and back, which a bare link of the same kind measures with
// the span's mean request and answer (BareLinkRoundTrip.h): with those, the link floor. What is left
// above it is the utility's own time and the simulated console's answering. Sets the counters
// requests, span_ms, floor_ms, ratio_to_floor, link_rtt_ms, link_floor_ms, ratio_to_link_floor,
// turn_median_ms with median_turn_to_pause (the usual turn over the pause alone) and
// slow_turn_share.
inline void SetTurnCounters(benchmark::State& state, double meanSpanMs, const WireTally::Turns& turns,
                            LinkKind link) {
    const uint64_t requests = turns.requests;
    const double floorMs = requests > 0 ? static_cast<double>(requests - 1) * kWorkerTurnMs : 0.0;
    state.counters["requests"] = static_cast<double>(requests);
    state.counters["span_ms"] = meanSpanMs;
    state.counters["floor_ms"] = floorMs;
    if (floorMs <= 0) return;
    state.counters["ratio_to_floor"] = meanSpanMs / floorMs;
    state.counters["turn_median_ms"] = turns.medianMs;
    state.counters["median_turn_to_pause"] = turns.medianMs / kWorkerTurnMs;
    state.counters["slow_turn_share"] = turns.slowShare;
    const double roundTripMs = link == LinkKind::Udp
                                   ? BareUdpRoundTripMs(turns.MeanRequestBytes(), turns.MeanAnswerBytes())
                                   : BarePtyRoundTripMs(turns.MeanRequestBytes(), turns.MeanAnswerBytes());
    if (roundTripMs <= 0) return;
    const double linkFloorMs = floorMs + static_cast<double>(requests) * roundTripMs;
    state.counters["link_rtt_ms"] = roundTripMs;
    state.counters["link_floor_ms"] = linkFloorMs;
    state.counters["ratio_to_link_floor"] = meanSpanMs / linkFloorMs;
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
    WireTally tally{service};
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

// The simulated console on a pseudo-terminal at 115200 baud, which COM7 names while it serves.
struct SimulatedPtyConsole {
    sim::ConsoleConfig config;
    sim::SimulatedConsole console{config};
    sim::ConsoleService service{console, config.faults};
    WireTally tally{service};
    sim::PtyConsoleServer server{service};
    std::optional<PortOnPty> port;

    // Serves; false (and the benchmark skipped with the reason) when it cannot.
    bool Start(benchmark::State& state) {
        std::string error;
        if (!server.Start(115200, error)) {
            state.SkipWithError(error.c_str());
            return false;
        }
        port.emplace(server.SlavePath());
        return true;
    }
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
