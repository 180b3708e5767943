#include "simulator/UdpConsoleServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zep::sim {

UdpConsoleServer::~UdpConsoleServer() { Stop(); }

bool UdpConsoleServer::Start(uint16_t port, std::string& error) {
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (socket_ < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // never reachable from outside this machine
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(socket_);
        socket_ = -1;
        return false;
    }
    socklen_t length = sizeof address;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::jthread([this](std::stop_token stop) { Serve(stop); });
    return true;
}

void UdpConsoleServer::Stop() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
}

bool UdpConsoleServer::SendUnsolicited(uint8_t replyCode) {
    sockaddr_in peer{};
    {
        std::lock_guard guard(peerLock_);
        if (!hasPeer_) return false;
        peer = lastPeer_;
    }
    SendOutputs(service_.Unsolicited(replyCode), peer, {});
    return true;
}

void UdpConsoleServer::SendOutputs(const std::vector<Output>& outputs, const sockaddr_in& to, std::stop_token stop) {
    for (const Output& output : outputs) {
        if (output.delay.count() > 0) {
            std::unique_lock guard(waitLock_);
            waitForStop_.wait_for(guard, stop, output.delay, [] { return false; });
            if (stop.stop_requested()) return;
        }
        std::lock_guard guard(sendLock_);
        ::sendto(socket_, output.bytes.data(), output.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                 sizeof to);
    }
}

void UdpConsoleServer::Serve(std::stop_token stop) {
    std::vector<uint8_t> block(65536);
    while (!stop.stop_requested()) {
        pollfd ready{socket_, POLLIN, 0};
        if (::poll(&ready, 1, 50) <= 0) continue;
        sockaddr_in sender{};
        socklen_t length = sizeof sender;
        const ssize_t n =
            ::recvfrom(socket_, block.data(), block.size(), 0, reinterpret_cast<sockaddr*>(&sender), &length);
        if (n <= 0) continue;
        {
            std::lock_guard guard(peerLock_);
            lastPeer_ = sender;
            hasPeer_ = true;
        }
        SendOutputs(service_.Receive(block.data(), static_cast<size_t>(n)), sender, stop);
    }
}

} // namespace zep::sim
