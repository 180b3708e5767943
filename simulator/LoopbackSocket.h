#pragma once
// The simulator's UDP servers: bound to 127.0.0.1 only, so nothing outside this machine reaches
// them, with one serving thread each.

#include <cstddef>
#include <cstdint>
#include <netinet/in.h>
#include <stop_token>
#include <string>
#include <thread>

namespace zep::sim {

// A UDP socket bound to 127.0.0.1:port (0 picks a free port). Returns the descriptor and sets
// boundPort, or returns -1 with error saying why.
int OpenLoopbackUdp(uint16_t port, uint16_t& boundPort, std::string& error);

class LoopbackUdpServer {
public:
    LoopbackUdpServer() = default;
    virtual ~LoopbackUdpServer() = default; // a derived server calls Stop() in its own destructor
    LoopbackUdpServer(const LoopbackUdpServer&) = delete;
    LoopbackUdpServer& operator=(const LoopbackUdpServer&) = delete;

    // Binds 127.0.0.1:port (0 picks a free port) and starts serving. False with `error` on failure.
    bool Start(uint16_t port, std::string& error);
    // Stops the serving thread at its wait, joins it and closes the socket.
    void Stop();
    uint16_t Port() const { return port_; }

protected:
    // Called on the serving thread for every datagram received.
    virtual void OnDatagram(const uint8_t* bytes, size_t n, const sockaddr_in& sender, std::stop_token stop) = 0;
    int Socket() const { return socket_; }

private:
    // Waits for datagrams until a stop is requested.
    void Serve(std::stop_token stop);

    int socket_ = -1;
    uint16_t port_ = 0;
    std::jthread thread_;
};

} // namespace zep::sim
