#include "simulator/AgentPeer.h"

#include "protocol/AgentFrame.h"
#include "protocol/FrameCodec.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace zep::sim {

AgentPeer::~AgentPeer() { Stop(); }

bool AgentPeer::Start(uint16_t port, std::string& error) {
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
        error = "cannot listen for agents on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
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

void AgentPeer::Stop() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
}

void AgentPeer::Serve(std::stop_token stop) {
    std::vector<uint8_t> block(2048);
    while (!stop.stop_requested()) {
        pollfd ready{socket_, POLLIN, 0};
        if (::poll(&ready, 1, 50) <= 0) continue;
        sockaddr_in sender{};
        socklen_t length = sizeof sender;
        const ssize_t n =
            ::recvfrom(socket_, block.data(), block.size(), 0, reinterpret_cast<sockaddr*>(&sender), &length);
        if (n <= 0) continue;
        // A datagram may hold several frames, and noise between them.
        size_t at = 0;
        const auto size = static_cast<size_t>(n);
        while (at < size) {
            const size_t step = DecodeAgentRequest(block.data() + at, size - at);
            if (step == 0) break;
            if (step > 1) Answer(block.data() + at, step, &sender);
            at += step;
        }
    }
}

void AgentPeer::Answer(const uint8_t* frame, size_t length, const void* senderAddress) {
    const auto& sender = *static_cast<const sockaddr_in*>(senderAddress);
    if (log_) log_("agent rx" + HexBytes(frame, length));
    std::vector<uint8_t> reply;
    switch (frame[1]) {
    case kAgentSearch:
        ++searches_;
        reply = BuildAgentRegistration(config_.consoleAddress, config_.pcAddress);
        break;
    case kAgentPoll: {
        if (!std::equal(config_.consoleAddress.begin(), config_.consoleAddress.end(), frame + 2)) return;
        const int poll = ++polls_;
        if (config_.shutDownAfterPolls > 0 && static_cast<uint32_t>(poll) == config_.shutDownAfterPolls) {
            shutDown_ = true;
        }
        reply = BuildAgentPollAnswer(shutDown_.load() ? 1 : 0);
        break;
    }
    case kAgentCountdown:
        ++countdowns_;
        lastCountdown_ = frame[2];
        return;
    default: return;
    }
    if (silent_.load()) return;
    if (log_) log_("agent tx" + HexBytes(reply.data(), reply.size()));
    ::sendto(socket_, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&sender), sizeof sender);
}

} // namespace zep::sim
