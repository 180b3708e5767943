/*
 * Passes each received datagram to the ConsoleService and sends back to the sender every output it
 * returns, remembering that sender as the peer for later unsolicited replies. Both paths hold
 * outputLock_ from composing the outputs until the last is sent, so replies and unsolicited
 * reports leave in the order they were composed.
 */
#include "simulator/UdpConsoleServer.h"

#include "simulator/LoopbackSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zep::sim {

UdpConsoleServer::~UdpConsoleServer() { Stop(); }

bool UdpConsoleServer::SendUnsolicited(uint8_t replyCode) {
    sockaddr_in peer{};
    {
        std::lock_guard guard(peerLock_);
        if (!hasPeer_) return false;
        peer = lastPeer_;
    }
    std::lock_guard order(outputLock_);
    SendOutputs(service_.Unsolicited(replyCode), peer, {});
    return true;
}

void UdpConsoleServer::SendOutputs(const std::vector<Output>& outputs, const sockaddr_in& to, std::stop_token stop) {
    for (const Output& output : outputs) {
        if (output.delay.count() > 0) {
            std::unique_lock guard(waitLock_);
            // The predicate never holds, so the wait lasts the whole delay unless a stop is
            // requested, which abandons the remaining outputs.
            waitForStop_.wait_for(guard, stop, output.delay, [] { return false; });
            if (stop.stop_requested()) return;
        }
        ::sendto(Socket(), output.bytes.data(), output.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                 sizeof to);
    }
}

void UdpConsoleServer::OnDatagram(const uint8_t* bytes, size_t n, const sockaddr_in& sender,
                                  std::stop_token stop) {
    {
        std::lock_guard guard(peerLock_);
        lastPeer_ = sender;
        hasPeer_ = true;
    }
    std::lock_guard order(outputLock_);
    SendOutputs(service_.Receive(bytes, n), sender, stop);
}

} // namespace zep::sim
