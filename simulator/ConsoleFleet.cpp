/*
 * Builds and runs a set of simulated consoles on consecutive ports. Each member is a console, the
 * service that answers for it and the UDP server that feeds that service. Start checks the count
 * and picks the first port, and StartAt creates the members in order, giving each its own name and
 * settings bytes. The log and the device list are taken from the members that are running.
 */
#include "simulator/ConsoleFleet.h"

#include <cstdio>
#include <random>

namespace zep::sim {
namespace {

constexpr int kPortAttempts = 50;

std::string TwoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

} // namespace

bool ConsoleFleet::Start(const ConsoleConfig& base, int count, uint16_t firstPort, std::string& error) {
    // At most 99 keeps each console's number to the two digits used in names and the device list.
    if (count < 1 || count > 99) {
        error = "a fleet has 1 to 99 consoles";
        return false;
    }
    if (firstPort != 0) return StartAt(base, count, firstPort, error);
    // Port 0: try random bases in the dynamic range until `count` consecutive ports are free.
    std::mt19937 random{std::random_device{}()};
    // The top base leaves room for the whole block: with 10 consoles the highest base is 65525 and
    // its last port 65534.
    std::uniform_int_distribution<int> bases(49152, 65535 - count);
    // Each failed attempt overwrites error, so the final message carries only the last failure.
    for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
        if (StartAt(base, count, static_cast<uint16_t>(bases(random)), error)) return true;
    }
    error = "found no " + std::to_string(count) + " free consecutive ports: " + error;
    return false;
}

bool ConsoleFleet::StartAt(const ConsoleConfig& base, int count, uint16_t firstPort, std::string& error) {
    // Clears any earlier members, so each retry from Start begins empty, and a failing member
    // stops those already started.
    Stop();
    for (int n = 1; n <= count; ++n) {
        ConsoleConfig config = base;
        config.identity.unitName = (base.identity.unitName + "-" + TwoDigits(n)).substr(0, 20);
        Member member;
        member.console = std::make_unique<SimulatedConsole>(config);
        const uint8_t mac[6] = {0x00, 0x1E, 0x5A, 0x00, 0x01, static_cast<uint8_t>(n)};
        member.console->Memory().Write(0x010, mac, sizeof mac);
        const uint8_t ip[4] = {192, 168, 10, static_cast<uint8_t>(n)};
        member.console->Memory().Write(0x017, ip, sizeof ip);
        // Console 33 gets delay 1, the same as console 1.
        const uint8_t delay = static_cast<uint8_t>(n % 32);
        member.console->Memory().Write(0x00E, &delay, 1);
        member.service = std::make_unique<ConsoleService>(*member.console, config.faults);
        member.server = std::make_unique<UdpConsoleServer>(*member.service);
        if (!member.server->Start(static_cast<uint16_t>(firstPort + n - 1), error)) {
            Stop();
            return false;
        }
        members_.push_back(std::move(member));
    }
    return true;
}

void ConsoleFleet::Stop() {
    for (Member& member : members_) member.server->Stop();
    members_.clear();
}

// Only members running now get the prefixed logger, so it must be called after Start.
void ConsoleFleet::SetLog(const std::function<void(const std::string&)>& log) {
    for (size_t i = 0; i < members_.size(); ++i) {
        const std::string prefix = "[" + TwoDigits(static_cast<int>(i + 1)) + "] ";
        members_[i].service->SetLog([log, prefix](const std::string& line) { log(prefix + line); });
    }
}

std::string ConsoleFleet::DeviceList() const {
    std::string list = "site,room,address\n";
    for (size_t i = 0; i < members_.size(); ++i) {
        list += "SIM,ROOM " + TwoDigits(static_cast<int>(i + 1)) + ",127.0.0.1:" +
                std::to_string(members_[i].server->Port()) + "\n";
    }
    return list;
}

} // namespace zep::sim
