#pragma once
// Serves a ConsoleService over UDP on 127.0.0.1: each datagram received is fed to the console and
// each reply goes back to its sender as one datagram. Unsolicited replies go to whoever spoke last.

#include "simulator/ConsoleService.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <thread>

namespace zep::sim {

class UdpConsoleServer {
public:
    explicit UdpConsoleServer(ConsoleService& service) : service_(service) {}
    ~UdpConsoleServer();
    UdpConsoleServer(const UdpConsoleServer&) = delete;
    UdpConsoleServer& operator=(const UdpConsoleServer&) = delete;

    // Binds 127.0.0.1:port (0 picks a free port) and starts serving. False with `error` on failure.
    bool Start(uint16_t port, std::string& error);
    void Stop();
    uint16_t Port() const { return port_; }

    // Sends an unsolicited reply to the last peer; false when nobody has spoken yet.
    bool SendUnsolicited(uint8_t replyCode);

private:
    void Serve(std::stop_token stop);
    void SendOutputs(const std::vector<Output>& outputs, const sockaddr_in& to, std::stop_token stop);

    ConsoleService& service_;
    int socket_ = -1;
    uint16_t port_ = 0;
    std::mutex peerLock_;
    bool hasPeer_ = false;
    sockaddr_in lastPeer_{};
    std::mutex sendLock_; // one datagram at a time, replies and unsolicited alike
    std::mutex waitLock_;
    std::condition_variable_any waitForStop_;
    std::jthread thread_;
};

} // namespace zep::sim
