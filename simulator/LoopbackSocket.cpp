/*
 * Opens UDP sockets bound to the loopback address. It also runs a LoopbackUdpServer's receive loop
 * on its own thread and passes each datagram to the derived class. A second Stop finds no thread
 * to join and no socket to close.
 */
#include "simulator/LoopbackSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace zep::sim {

int OpenLoopbackUdp(uint16_t port, uint16_t& boundPort, std::string& error) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    // With port 0 the system picks the port, and only getsockname reports which port it picked.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    boundPort = ntohs(address.sin_port);
    return fd;
}

} // namespace zep::sim

namespace zep::sim {

bool LoopbackUdpServer::Start(uint16_t port, std::string& error) {
    socket_ = OpenLoopbackUdp(port, port_, error);
    if (socket_ < 0) return false;
    thread_ = std::jthread([this](std::stop_token stop) { Serve(stop); });
    return true;
}

void LoopbackUdpServer::Serve(std::stop_token stop) {
    // 65536 bytes hold any UDP datagram whole, so none is cut short.
    std::vector<uint8_t> block(65536);
    while (!stop.stop_requested()) {
        // One call that waits and reads: Stop() shuts the socket down for reading, which ends the wait.
        sockaddr_in sender{};
        socklen_t length = sizeof sender;
        const ssize_t n =
            ::recvfrom(socket_, block.data(), block.size(), 0, reinterpret_cast<sockaddr*>(&sender), &length);
        // A result of zero or less is skipped, and the loop checks for a stop again.
        if (n > 0) OnDatagram(block.data(), static_cast<size_t>(n), sender, stop);
    }
}

void LoopbackUdpServer::Stop() {
    if (thread_.joinable()) {
        thread_.request_stop();
        ::shutdown(socket_, SHUT_RD); // wakes the serving thread in recvfrom (answers may still go out)
        // The thread is joined before the close, so the descriptor is not closed while the thread
        // still reads from it.
        thread_.join();
    }
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
}

} // namespace zep::sim
