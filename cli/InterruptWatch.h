#pragma once
// Ctrl+C (SIGINT) and SIGTERM while a command must not leave its work half done. While a watch
// lives, the signals only write their number into a pipe (all a handler may safely do); the watch's
// thread reads it, raises the flag the command's loop checks and wakes that loop. The command then
// says goodbye to the console, removes what it made and says how to go back. Once the watch ends,
// the signals are handled as before.

#include <atomic>
#include <functional>
#include <thread>

namespace zep::cli {

class InterruptWatch {
public:
    // wake runs on the watch's thread once a signal came: it wakes the loop that checks the flag.
    explicit InterruptWatch(std::function<void()> wake);
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // Set once SIGINT or SIGTERM came.
    const std::atomic<bool>& Flag() const { return interrupted_; }
    bool Interrupted() const { return interrupted_.load(); }
    // The signal that came first (SIGINT or SIGTERM), 0 before any.
    int Signal() const { return signal_.load(); }

private:
    void Watch();

    std::function<void()> wake_;
    std::atomic<bool> interrupted_{false};
    std::atomic<int> signal_{0};
    bool installed_ = false;
    std::thread thread_;
};

} // namespace zep::cli
