#pragma once
// The console's side of the agent protocol, on 127.0.0.1: answers a search (0x10) with a
// registration (0x50) naming the console and the PC, answers polls (0x11) for its own address with
// 0x51 (0 normally, 1 once a shut-down is asked for), counts countdown frames (0x12), and can fall
// silent.

#include "common/HardwareAddress.h"
#include "simulator/LoopbackSocket.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace zep::sim {

struct AgentPeerConfig {
    HardwareAddress consoleAddress{0x00, 0x1E, 0x5A, 0x00, 0x00, 0x01};
    HardwareAddress pcAddress{};
    uint32_t shutDownAfterPolls = 0; // ask for the shut-down from this poll on (0 = never by itself)
};

class AgentPeer : public LoopbackUdpServer {
public:
    explicit AgentPeer(AgentPeerConfig config) : config_(config) {}
    ~AgentPeer() override;


    void RequestShutDown() { shutDown_ = true; } // polls are answered with 1
    void Cancel() { shutDown_ = false; }         // polls are answered with 0
    void SetSilent(bool silent) { silent_ = silent; }

    int Searches() const { return searches_.load(); }
    int Polls() const { return polls_.load(); }
    int CountdownFrames() const { return countdowns_.load(); }
    int LastCountdownSeconds() const { return lastCountdown_.load(); }

    // One line per frame received or sent.
    void SetLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

private:
    void OnDatagram(const uint8_t* bytes, size_t n, const sockaddr_in& sender, std::stop_token stop) override;
    void Answer(const uint8_t* frame, size_t length, const void* sender);

    const AgentPeerConfig config_;
    std::atomic<bool> shutDown_{false};
    std::atomic<bool> silent_{false};
    std::atomic<int> searches_{0};
    std::atomic<int> polls_{0};
    std::atomic<int> countdowns_{0};
    std::atomic<int> lastCountdown_{-1};
    std::function<void(const std::string&)> log_;
};

} // namespace zep::sim
