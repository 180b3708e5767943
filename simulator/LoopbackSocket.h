#pragma once
// The simulator's sockets: UDP bound to 127.0.0.1 only, so nothing outside this machine reaches it.

#include <cstdint>
#include <string>

namespace zep::sim {

// A UDP socket bound to 127.0.0.1:port (0 picks a free port). Returns the descriptor and sets
// boundPort, or returns -1 with error saying why.
int OpenLoopbackUdp(uint16_t port, uint16_t& boundPort, std::string& error);

} // namespace zep::sim
