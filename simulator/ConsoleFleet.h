#pragma once
// A building of simulated consoles: N consoles on consecutive UDP ports of 127.0.0.1, each with a name,
// a MAC address and settings of its own, and the device list that names them — for trying
// zep-cli --list and for its tests and benchmark.

#include "simulator/ConsoleConfig.h"
#include "simulator/ConsoleService.h"
#include "simulator/SimulatedConsole.h"
#include "simulator/UdpConsoleServer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zep::sim {

class ConsoleFleet {
public:
    ConsoleFleet() = default;
    ~ConsoleFleet() { Stop(); }
    ConsoleFleet(const ConsoleFleet&) = delete;
    ConsoleFleet& operator=(const ConsoleFleet&) = delete;

    // Starts `count` consoles like `base`, the first on firstPort (0: the first of `count` free
    // consecutive ports). Console n (1, 2, …) is named "<base name>-NN", has the MAC address
    // 00:1E:5A:00:01:NN, the address 192.168.10.NN and an amplifier delay of its own.
    bool Start(const ConsoleConfig& base, int count, uint16_t firstPort, std::string& error);
    void Stop();

    size_t Count() const { return members_.size(); }
    uint16_t FirstPort() const { return members_.empty() ? 0 : members_.front().server->Port(); }
    SimulatedConsole& Console(size_t index) { return *members_[index].console; }
    // Every console's log lines, each prefixed with its number.
    void SetLog(const std::function<void(const std::string&)>& log);

    // "site,room,address" and one line a console: SIM,ROOM NN,127.0.0.1:PORT.
    std::string DeviceList() const;

private:
    struct Member {
        std::unique_ptr<SimulatedConsole> console;
        std::unique_ptr<ConsoleService> service;
        std::unique_ptr<UdpConsoleServer> server;
    };
    bool StartAt(const ConsoleConfig& base, int count, uint16_t firstPort, std::string& error);

    std::vector<Member> members_;
};

} // namespace zep::sim
