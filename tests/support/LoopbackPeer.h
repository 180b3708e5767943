#pragma once
// A plain UDP socket on 127.0.0.1 with a free port, standing in for the console in transport tests:
// it records what arrives and answers the sender when asked to.

#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace zep::test {

class LoopbackPeer {
public:
    LoopbackPeer() {
        socket_ = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackPeer() { ::close(socket_); }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    uint16_t Port() const { return port_; }

    // The next datagram, or nothing within the wait.
    std::optional<std::vector<uint8_t>> Receive(std::chrono::milliseconds wait = std::chrono::seconds(5)) {
        pollfd ready{socket_, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(wait.count())) <= 0) return std::nullopt;
        std::vector<uint8_t> block(4096);
        socklen_t length = sizeof lastSender_;
        const ssize_t n = ::recvfrom(socket_, block.data(), block.size(), 0,
                                     reinterpret_cast<sockaddr*>(&lastSender_), &length);
        if (n < 0) return std::nullopt;
        block.resize(static_cast<size_t>(n));
        return block;
    }

    // Sends a datagram to a port on 127.0.0.1.
    void SendTo(uint16_t port, const std::vector<uint8_t>& bytes) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(socket_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

    // Answers whoever sent the last datagram.
    void Reply(const std::vector<uint8_t>& bytes) {
        ::sendto(socket_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&lastSender_),
                 sizeof lastSender_);
    }

private:
    int socket_ = -1;
    uint16_t port_ = 0;
    sockaddr_in lastSender_{};
};

} // namespace zep::test
