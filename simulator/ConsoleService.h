#pragma once
// The console as a byte stream: bytes from the utility go in (any split, any noise), the replies to
// send come out, with the fault plan applied and one log line per frame. Every front end (UDP, a
// pseudo-terminal) drives one of these.

#include "simulator/FaultInjector.h"
#include "simulator/SimulatedConsole.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace zep::sim {

struct Output {
    std::vector<uint8_t> bytes;         // one datagram (or one write)
    std::chrono::milliseconds delay{0}; // wait this long before sending it
};

class ConsoleService {
public:
    using LogSink = std::function<void(const std::string& line)>;

    ConsoleService(SimulatedConsole& console, FaultPlan faults);

    // Bytes received from the utility; what to send back, in order.
    std::vector<Output> Receive(const uint8_t* bytes, size_t n);
    // An unsolicited reply to send now (nothing once the console has gone silent).
    std::vector<Output> Unsolicited(uint8_t replyCode);

    // One line per frame: "rx ...", "tx ...", "drop ..." (a request the fault plan leaves unanswered),
    // and "state ..." for every change of the console's state (ConsoleOperations.h).
    void SetLog(LogSink sink);
    uint64_t RequestsSeen() const;
    SimulatedConsole& Console() { return console_; }

private:
    void Log(const char* what, const uint8_t* bytes, size_t n);

    SimulatedConsole& console_;
    mutable std::mutex lock_;
    FaultInjector faults_;
    std::vector<uint8_t> pending_; // received bytes not yet a whole request
    LogSink log_;
};

} // namespace zep::sim
