#pragma once
// Serves a ConsoleService over UDP on 127.0.0.1: each datagram received is fed to the console and
// each reply goes back to its sender as one datagram. Unsolicited replies go to whoever spoke last.

#include "simulator/ConsoleService.h"
#include "simulator/LoopbackSocket.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <thread>

namespace zep::sim {

class UdpConsoleServer : public LoopbackUdpServer {
public:
    explicit UdpConsoleServer(ConsoleService& service) : service_(service) {}
    ~UdpConsoleServer() override;


    // Sends an unsolicited reply to the last peer; false when nobody has spoken yet.
    bool SendUnsolicited(uint8_t replyCode);

private:
    void OnDatagram(const uint8_t* bytes, size_t n, const sockaddr_in& sender, std::stop_token stop) override;
    void SendOutputs(const std::vector<Output>& outputs, const sockaddr_in& to, std::stop_token stop);

    ConsoleService& service_;
    std::mutex peerLock_;
    bool hasPeer_ = false;
    sockaddr_in lastPeer_{};
    // Held from composing outputs until they are sent: a reply composed from the old state must not
    // overtake an unsolicited report of a newer one (the console itself does one thing at a time).
    std::mutex outputLock_;
    std::mutex waitLock_;
    std::condition_variable_any waitForStop_;
};

} // namespace zep::sim
