#pragma once
// What the link itself costs a turn, without the utility: a request of the run's mean size goes over
// a bare pseudo-terminal (or a pair of loopback UDP sockets) to a thread that answers at once with
// an answer of the run's mean size. The turns are 10 ms apart, as the links' pacing spaces them, so
// every wake-up is as cold as in a real run. The median round trip, in milliseconds; 0 when the
// link could not be set up. No turn of a run can be shorter than this plus its pause.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zep::bench {

namespace bare {

constexpr int kTurns = 100;
constexpr auto kTurnSpacing = std::chrono::milliseconds(10);

// Reads until `wanted` bytes came (a pty may hand a write over in pieces); false on an error or
// when nothing comes for a second.
inline bool ReadBytes(int fd, size_t wanted) {
    std::vector<unsigned char> chunk(std::max<size_t>(wanted, 1));
    size_t got = 0;
    while (got < wanted) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 1000) <= 0) return false;
        const ssize_t n = ::read(fd, chunk.data(), wanted - got);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// One side writes requests on `near` and times each answer; a thread answers on `far`.
inline double MedianRoundTripMs(int near, int far, size_t requestBytes, size_t answerBytes) {
    const std::vector<unsigned char> request(std::max<size_t>(requestBytes, 1), 0x5A);
    const std::vector<unsigned char> answer(std::max<size_t>(answerBytes, 1), 0xA5);
    std::jthread answerer([&] {
        for (int turn = 0; turn < kTurns; ++turn) {
            if (!ReadBytes(far, request.size())) return;
            if (::write(far, answer.data(), answer.size()) != static_cast<ssize_t>(answer.size())) return;
        }
    });
    std::vector<double> roundTrips;
    for (int turn = 0; turn < kTurns; ++turn) {
        std::this_thread::sleep_for(kTurnSpacing);
        const auto sent = std::chrono::steady_clock::now();
        if (::write(near, request.data(), request.size()) != static_cast<ssize_t>(request.size())) break;
        if (!ReadBytes(near, answer.size())) break;
        roundTrips.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count());
    }
    answerer.join();
    if (roundTrips.size() != static_cast<size_t>(kTurns)) return 0.0;
    std::nth_element(roundTrips.begin(), roundTrips.begin() + kTurns / 2, roundTrips.end());
    return roundTrips[kTurns / 2];
}

} // namespace bare

// Over a raw pseudo-terminal, as the serial link uses the simulated console's.
inline double BarePtyRoundTripMs(size_t requestBytes, size_t answerBytes) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        if (master >= 0) ::close(master);
        return 0.0;
    }
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    double roundTrip = 0.0;
    if (slave >= 0) {
        termios settings{};
        ::tcgetattr(slave, &settings);
        ::cfmakeraw(&settings);
        ::tcsetattr(slave, TCSANOW, &settings);
        roundTrip = bare::MedianRoundTripMs(slave, master, requestBytes, answerBytes);
        ::close(slave);
    }
    ::close(master);
    return roundTrip;
}

// Over two connected UDP sockets on 127.0.0.1, as the UDP link and the simulated console speak.
inline double BareUdpRoundTripMs(size_t requestBytes, size_t answerBytes) {
    int sockets[2] = {::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0), ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)};
    sockaddr_in addresses[2]{};
    bool ready = sockets[0] >= 0 && sockets[1] >= 0;
    for (int i = 0; ready && i < 2; ++i) {
        addresses[i].sin_family = AF_INET;
        addresses[i].sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addresses[i];
        ready = ::bind(sockets[i], reinterpret_cast<sockaddr*>(&addresses[i]), sizeof addresses[i]) == 0 &&
                ::getsockname(sockets[i], reinterpret_cast<sockaddr*>(&addresses[i]), &length) == 0;
    }
    for (int i = 0; ready && i < 2; ++i)
        ready = ::connect(sockets[i], reinterpret_cast<sockaddr*>(&addresses[1 - i]), sizeof addresses[i]) == 0;
    // A datagram comes whole: ReadBytes takes it in one read.
    const double roundTrip = ready ? bare::MedianRoundTripMs(sockets[0], sockets[1], requestBytes, answerBytes) : 0.0;
    for (int socket : sockets)
        if (socket >= 0) ::close(socket);
    return roundTrip;
}

} // namespace zep::bench
