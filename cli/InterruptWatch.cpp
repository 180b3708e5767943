/*
 * Turns SIGINT and SIGTERM into bytes on a pipe: OnSignal writes the signal number to the write
 * end kept in signalPipe, and the watch's thread reads it in Watch, keeps the first signal, sets
 * the flag and calls wake. The constructor installs the handler and saves the previous actions;
 * the destructor restores them, sends kEndOfWatch to stop the thread, joins it and closes both
 * ends. signalPipe is global, so only one watch installs at a time.
 */
#include "cli/InterruptWatch.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace zep::cli {
namespace {

constexpr int kWatchedSignals[] = {SIGINT, SIGTERM};
constexpr unsigned char kEndOfWatch = 0; // no signal has the number 0

// The pipe's write end, for the handler; -1 while no watch lives.
std::atomic<int> signalPipe{-1};
int pipeEnds[2] = {-1, -1};
struct sigaction previous[2];

void OnSignal(int signal) {
    const int savedErrno = errno;
    const int fd = signalPipe.load();
    const auto byte = static_cast<unsigned char>(signal);
    // errno is saved and restored because write may change it under the interrupted code.
    if (fd >= 0) (void)!write(fd, &byte, 1);
    errno = savedErrno;
}

} // namespace

InterruptWatch::InterruptWatch(std::function<void()> wake) : wake_(std::move(wake)) {
    // If a watch already lives or pipe2 fails, installed_ stays false: no handler is installed,
    // the flag never sets, and the destructor does nothing.
    if (signalPipe.load() >= 0 || pipe2(pipeEnds, O_CLOEXEC) != 0) return; // one watch at a time
    signalPipe = pipeEnds[1];
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kWatchedSignals); ++i) sigaction(kWatchedSignals[i], &action, &previous[i]);
    installed_ = true;
    thread_ = std::thread([this] { Watch(); });
}

InterruptWatch::~InterruptWatch() {
    if (!installed_) return;
    for (size_t i = 0; i < std::size(kWatchedSignals); ++i) sigaction(kWatchedSignals[i], &previous[i], nullptr);
    const unsigned char end = kEndOfWatch;
    (void)!write(pipeEnds[1], &end, 1);
    thread_.join();
    signalPipe = -1;
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

void InterruptWatch::Watch() {
    unsigned char byte = 0;
    for (;;) {
        const ssize_t n = read(pipeEnds[0], &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        // A read that returns 0, or fails with anything other than EINTR, also ends the thread.
        if (n != 1 || byte == kEndOfWatch) return;
        int none = 0;
        // compare_exchange only replaces 0, so Signal() keeps the first signal even if the other
        // one follows.
        signal_.compare_exchange_strong(none, byte);
        interrupted_ = true;
        if (wake_) wake_();
    }
}

} // namespace zep::cli
