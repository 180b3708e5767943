#pragma once
// A pseudo-terminal whose master side plays a scripted console: the serial port under test opens the
// slave path; a thread reads request frames from the master and answers them through a script. The
// master sees the slave's line settings, so a peer can answer only at one baud rate.

#include <termios.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zep::test {

using Bytes = std::vector<uint8_t>;

struct ReceivedRequest {
    Bytes frame;
    speed_t speed; // the slave's output speed when the frame arrived
};

class PtyPeer {
public:
    // The answer to a request (empty: no answer).
    using Script = std::function<Bytes(const Bytes& request, speed_t speed)>;

    explicit PtyPeer(Script script = {});
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    bool Ok() const { return master_ >= 0; }
    const std::string& SlavePath() const { return slavePath_; }
    int MasterFd() const { return master_; }
    // The slave's settings as the master sees them.
    termios SlaveSettings() const;

    void Write(const Bytes& bytes);
    std::vector<ReceivedRequest> Requests() const;
    // Frames received so far whose bytes equal `frame`.
    size_t CountOf(const Bytes& frame) const;
    // Waits until the predicate over the received requests holds (true) or the time passes.
    bool WaitFor(const std::function<bool(const std::vector<ReceivedRequest>&)>& done,
                 std::chrono::milliseconds timeout) const;

private:
    void Run(std::stop_token stop);

    int master_ = -1;
    std::string slavePath_;
    Script script_;
    mutable std::mutex lock_;
    std::vector<ReceivedRequest> requests_;
    std::jthread thread_;
};

// The console's answer to a hello: FA 11 90 01 cs FB.
Bytes HelloAnswer();

} // namespace zep::test
