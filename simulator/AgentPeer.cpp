/*
 * Plays the console's end of the agent protocol over the loopback server's socket, keeping the
 * counters and flags that the header's accessors read. OnDatagram cuts each datagram into requests
 * and hands each real frame to Answer, which dispatches on the code byte and replies to the
 * sender.
 */
#include "simulator/AgentPeer.h"

#include "simulator/LoopbackSocket.h"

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

void AgentPeer::OnDatagram(const uint8_t* bytes, size_t size, const sockaddr_in& sender, std::stop_token) {
    // A datagram may hold several frames, and noise between them.
    size_t at = 0;
    while (at < size) {
        // A step of 0 ends the datagram; a step of 1 is passed over unanswered, so stray bytes are
        // skipped one at a time.
        const size_t step = DecodeAgentRequest(bytes + at, size - at);
        if (step == 0) break;
        if (step > 1) Answer(bytes + at, step, &sender);
        at += step;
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
        // A poll for another console's address is neither counted nor answered.
        if (!std::equal(config_.consoleAddress.begin(), config_.consoleAddress.end(), frame + 2)) return;
        const int poll = ++polls_;
        // The test is equality, so with 3 the flag is raised at poll 3 and stays raised until
        // Cancel.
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
    // Counters and the flag still change while silent; only the reply is held back.
    if (silent_.load()) return;
    if (log_) log_("agent tx" + HexBytes(reply.data(), reply.size()));
    ::sendto(Socket(), reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&sender), sizeof sender);
}

} // namespace zep::sim
