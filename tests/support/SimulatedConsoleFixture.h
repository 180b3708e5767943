#pragma once
// A simulated console on a loopback port and the utility's side wired as the main form wires it:
// function layer, UDP link, connection session, and a headless host as their window.

#include "common/HeadlessHost.h"
#include "protocol/ConnectionSession.h"
#include "protocol/ConsoleFunctions.h"
#include "protocol/SettingsMap.h"
#include "simulator/ConsoleService.h"
#include "simulator/SimulatedConsole.h"
#include "simulator/UdpConsoleServer.h"
#include "transport/UdpConsoleLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zep::test {

using namespace std::chrono_literals;

struct HostMessage {
    MessageId message;
    uint64_t wParam;
    int64_t lParam;
};

// What the session reported, in order.
class RecordingObserver : public ConnectionObserver {
public:
    void OnConsoleAnswered() override { events.push_back("answered"); }
    void OnReady() override { events.push_back("ready"); }
    void OnFirmwareTooOld() override { events.push_back("too old"); }
    void OnNotFound() override { events.push_back("not found"); }
    void OnGivenUp() override { events.push_back("given up"); }
    void OnStoppedAnswering() override { events.push_back("stopped answering"); }
    void OnReadProgress(int percent) override { progress.push_back(percent); }
    bool Saw(const std::string& event) const { return std::count(events.begin(), events.end(), event) > 0; }
    std::vector<std::string> events;
    std::vector<int> progress;
};

class SimulatedConsoleTest : public ::testing::Test {
protected:
    // Starts the console; call once per test, after adjusting `config`.
    void StartConsole() {
        console = std::make_unique<sim::SimulatedConsole>(config);
        service = std::make_unique<sim::ConsoleService>(*console, config.faults);
        service->SetLog([this](const std::string& line) {
            std::lock_guard guard(logLock);
            log.push_back(line);
            logTimes.push_back(std::chrono::steady_clock::now());
        });
        server = std::make_unique<sim::UdpConsoleServer>(*service);
        std::string error;
        ASSERT_TRUE(server->Start(0, error)) << error;
        link.notifyTarget = &host;
        link.events = &function;
        link.SetSecondsClock([this] { return seconds.load(); });
        host.SetMessageHandler([this](MessageId message, uint64_t wParam, int64_t lParam) -> int64_t {
            if (link.HandleHostMessage(message, wParam, lParam)) return 0;
            notifications.push_back({message, wParam, lParam});
            session.HandleMessage(message, wParam, lParam);
            return 0;
        });
        function.SetSleeper([this](std::chrono::milliseconds wait) { Until([this] { return function.GoodbyeDone(); }, wait); });
    }

    std::string Address() const { return "127.0.0.1:" + std::to_string(server->Port()); }

    // What the main form does on "connect": open the link, attach it, say hello.
    void ConnectAndSayHello() {
        ASSERT_EQ(link.Connect(Address()), 1);
        function.SetUdpLink(&link);
        ASSERT_EQ(function.SendHello(), 1);
    }

    // Handles messages until the condition holds. Conditions that no message announces (worker
    // turns, the console's log) are looked at every few milliseconds.
    bool Until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done() && std::chrono::steady_clock::now() < deadline) host.PumpUntil(done, 5ms);
        return done();
    }

    bool PumpUntilEvent(const std::string& event, std::chrono::milliseconds timeout = 20s) {
        return Until([&] { return observer.Saw(event); }, timeout);
    }

    void ConnectUntilReady() {
        ConnectAndSayHello();
        ASSERT_TRUE(PumpUntilEvent("ready")) << "events: " << observer.events.size();
    }

    // Frames the console logged with this prefix ("rx  ", "drop", "tx  ") that start with `bytes`.
    int CountLogged(const std::string& prefix, const std::string& bytes) {
        std::lock_guard guard(logLock);
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
            return line.rfind(prefix + " " + bytes, 0) == 0;
        }));
    }
    std::vector<std::string> Log() {
        std::lock_guard guard(logLock);
        return log;
    }

    // The image the read-all must have produced from the console's memory.
    SettingsImage ExpectedImage() const {
        SettingsImage expected{};
        const std::vector<uint8_t> memory = console->Memory().Snapshot();
        for (const ReadAllEntry& entry : kReadAllTable)
            if (entry.address + entry.length <= memory.size())
                StoreBlock(expected, entry.address, entry.length, memory.data() + entry.address);
        return expected;
    }

    // Fills the console's memory with a pattern that differs at every address.
    void FillConsoleMemory() {
        std::vector<uint8_t> pattern(sim::ConsoleMemory::kSize);
        for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i * 31 + (i >> 8));
        pattern[0] = 0x11;
        pattern[1] = 0; // no second unit
        console->Memory().Restore(pattern);
    }

    void ExpectImageMatchesConsole() {
        const SettingsImage expected = ExpectedImage();
        // Block-read regions: 16..849 and 922..13209 (the rest comes from status replies).
        EXPECT_TRUE(std::equal(expected.begin() + 16, expected.begin() + 850, link.image.begin() + 16));
        EXPECT_TRUE(std::equal(expected.begin() + 922, expected.end(), link.image.begin() + 922));
    }

    std::mutex logLock; // the console's log outlives the console's thread
    std::vector<std::string> log;
    std::vector<std::chrono::steady_clock::time_point> logTimes; // when each line was logged
    sim::ConsoleConfig config;
    std::unique_ptr<sim::SimulatedConsole> console;
    std::unique_ptr<sim::ConsoleService> service;
    std::unique_ptr<sim::UdpConsoleServer> server;

    std::atomic<int64_t> seconds{1000};
    RecordingObserver observer;
    std::vector<HostMessage> notifications; // what the function layer told the window
    HeadlessHost host;
    ConsoleFunctions function;
    ConnectionSession session{function, observer};
    UdpConsoleLink link; // destroyed first: its workers end before the host and function layer go
};

} // namespace zep::test
