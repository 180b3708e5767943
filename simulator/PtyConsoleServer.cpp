/*
 * Runs a ConsoleService on a pseudo-terminal. Start checks the rate, opens the master
 * non-blocking, holds the slave open in raw mode and starts Serve on a jthread. Serve polls the
 * master and drops chunks that arrive while the slave's output speed differs from the served one.
 * It hands the rest to the service, whose outputs SendOutputs writes after their delays. Serve and
 * SendUnsolicited both hold outputLock_ from composing outputs until they are written, so replies
 * never interleave.
 */
#include "simulator/PtyConsoleServer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace zep::sim {
namespace {

// Maps the rates a line may run at to termios codes; any other rate, 0 included, gives B0, which
// Start refuses for a non-zero rate.
speed_t SpeedCode(uint32_t baudRate) {
    switch (baudRate) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B0;
    }
}

} // namespace

PtyConsoleServer::~PtyConsoleServer() { Stop(); }

bool PtyConsoleServer::Start(uint32_t baudRate, std::string& error) {
    if (baudRate != 0 && SpeedCode(baudRate) == B0) {
        error = "a serial line does not run at " + std::to_string(baudRate) + " baud";
        return false;
    }
    baudRate_ = baudRate;
    servedSpeed_ = SpeedCode(baudRate);
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    char name[128] = {};
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
        ::ptsname_r(master_, name, sizeof name) != 0) {
        error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
        Stop();
        return false;
    }
    slavePath_ = name;
    // Failing to hold the slave is not fatal: serving goes on, and Serve idles on master errors
    // until the utility opens the slave.
    slaveHold_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (slaveHold_ >= 0) {
        // Raw from the start, so nothing is echoed or translated before the utility sets the line.
        termios settings{};
        ::tcgetattr(slaveHold_, &settings);
        ::cfmakeraw(&settings);
        ::cfsetspeed(&settings, B115200);
        ::tcsetattr(slaveHold_, TCSANOW, &settings);
    }
    thread_ = std::jthread([this](std::stop_token stop) { Serve(stop); });
    return true;
}

void PtyConsoleServer::Stop() {
    // The thread is joined before the descriptors close, so Serve never touches a closed or reused
    // descriptor; request_stop also ends a delay wait in SendOutputs.
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    for (int* fd : {&slaveHold_, &master_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

bool PtyConsoleServer::LineAtServedRate() const {
    // With rate 0, servedSpeed_ is B0 and is never compared.
    if (baudRate_ == 0) return true;
    termios settings{};
    if (::tcgetattr(master_, &settings) != 0) return false; // the master reports the slave's settings
    return ::cfgetospeed(&settings) == servedSpeed_;
}

bool PtyConsoleServer::SendUnsolicited(uint8_t replyCode) {
    if (master_ < 0) return false;
    std::lock_guard order(outputLock_);
    // A default stop token can never be stopped, so each delay is waited out in full.
    SendOutputs(service_.Unsolicited(replyCode), {});
    return true;
}

void PtyConsoleServer::WriteAll(const std::vector<uint8_t>& bytes, std::stop_token stop) {
    size_t written = 0;
    while (written < bytes.size() && !stop.stop_requested()) {
        const ssize_t n = ::write(master_, bytes.data() + written, bytes.size() - written);
        if (n > 0) {
            written += static_cast<size_t>(n);
            continue;
        }
        // EAGAIN and EINTR wait up to 20 ms for room and retry; any other error drops the
        // remaining bytes.
        if (n < 0 && errno != EAGAIN && errno != EINTR) return;
        pollfd room{master_, POLLOUT, 0};
        ::poll(&room, 1, 20);
    }
}

void PtyConsoleServer::SendOutputs(const std::vector<Output>& outputs, std::stop_token stop) {
    for (const Output& output : outputs) {
        if (output.delay.count() > 0) {
            std::unique_lock guard(waitLock_);
            // The predicate never holds, so the wait ends only by timeout or a stop request.
            waitForStop_.wait_for(guard, stop, output.delay, [] { return false; });
            if (stop.stop_requested()) return;
        }
        WriteAll(output.bytes, stop);
    }
}

void PtyConsoleServer::Serve(std::stop_token stop) {
    uint8_t chunk[4096];
    while (!stop.stop_requested()) {
        pollfd ready{master_, POLLIN, 0};
        // The 50 ms timeout bounds how long a stop request goes unnoticed.
        if (::poll(&ready, 1, 50) <= 0) continue;
        const ssize_t n = ::read(master_, chunk, sizeof chunk);
        if (n <= 0) {
            // Nobody holds the slave open (it could not be held): wait for the utility to open it.
            if (n < 0 && errno != EAGAIN && errno != EINTR) ::poll(nullptr, 0, 20);
            continue;
        }
        if (!LineAtServedRate()) continue; // at the wrong rate the console hears only noise
        std::lock_guard order(outputLock_);
        SendOutputs(service_.Receive(chunk, static_cast<size_t>(n)), stop);
    }
}

} // namespace zep::sim
