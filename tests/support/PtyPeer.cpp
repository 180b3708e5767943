/*
 * Plays a scripted console on the master side of a pseudo-terminal. The constructor opens and
 * unlocks the master, records the slave's path and starts Run on a thread. Run cuts incoming bytes
 * into request frames with the simulator's decoder, stores each with the slave's output speed
 * under the mutex, and writes the script's answer back. Requests, CountOf and WaitFor read that
 * store from the test thread.
 */
#include "support/PtyPeer.h"

#include "protocol/FrameCodec.h"
#include "simulator/RequestDecoder.h"
#include "support/RecordingLink.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace zep::test {

PtyPeer::PtyPeer(Script script) : script_(std::move(script)) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // On any failure here master_ stays -1, no thread starts and Ok() reports false.
    if (master_ < 0) return;
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        ::close(master_);
        master_ = -1;
        return;
    }
    char name[128] = {};
    ::ptsname_r(master_, name, sizeof name);
    slavePath_ = name;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

PtyPeer::~PtyPeer() {
    // Stop and join before closing, so the thread never reads a closed descriptor; Run notices the
    // stop within one 5 ms poll.
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
    if (master_ >= 0) ::close(master_);
}

termios PtyPeer::SlaveSettings() const {
    termios settings{};
    ::tcgetattr(master_, &settings);
    return settings;
}

void PtyPeer::Write(const Bytes& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t result = ::write(master_, bytes.data() + written, bytes.size() - written);
        if (result > 0) {
            written += static_cast<size_t>(result);
        } else if (result < 0 && errno != EAGAIN && errno != EINTR) {
            // EAGAIN, EINTR or a zero write waits up to 10 ms for room and retries; any other
            // error drops the rest of the bytes.
            return;
        } else {
            pollfd room{master_, POLLOUT, 0};
            ::poll(&room, 1, 10);
        }
    }
}

std::vector<ReceivedRequest> PtyPeer::Requests() const {
    std::lock_guard guard(lock_);
    return requests_;
}

size_t PtyPeer::CountOf(const Bytes& frame) const {
    std::lock_guard guard(lock_);
    size_t count = 0;
    for (const ReceivedRequest& request : requests_) count += request.frame == frame ? 1 : 0;
    return count;
}

bool PtyPeer::WaitFor(const std::function<bool(const std::vector<ReceivedRequest>&)>& done,
                      std::chrono::milliseconds timeout) const {
    // Checks every 2 ms and once more after the deadline, so even a zero timeout checks once.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done(Requests())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done(Requests());
}

void PtyPeer::Run(std::stop_token stop) {
    Bytes pending;
    uint8_t chunk[512];
    while (!stop.stop_requested()) {
        pollfd wait{master_, POLLIN, 0};
        ::poll(&wait, 1, 5);
        // With the slave closed the master reports a hang-up and reads fail; keep waiting for the next open.
        const ssize_t received = ::read(master_, chunk, sizeof chunk);
        if (received <= 0) {
            // A hang-up makes poll return at once, so the short sleep keeps the loop from
            // spinning.
            if (wait.revents & POLLHUP) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        pending.insert(pending.end(), chunk, chunk + received);
        while (!pending.empty()) {
            const size_t length = sim::DecodeRequest(pending.data(), pending.size());
            if (length == kFrameIncomplete) break;
            // A byte that cannot start a frame is dropped alone and decoding resumes at the next
            // one, so a stray byte before a frame costs only that byte.
            if (length == kFrameGarbage) {
                pending.erase(pending.begin());
                continue;
            }
            const Bytes frame(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(length));
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(length));
            // Read for each frame, so frames sent after the port changes its baud rate are
            // recorded with the new speed.
            const termios settings = SlaveSettings();
            const speed_t speed = ::cfgetospeed(&settings);
            {
                std::lock_guard guard(lock_);
                // Only the append is locked; the script and the write run outside it.
                requests_.push_back({frame, speed});
            }
            if (script_) {
                const Bytes answer = script_(frame, speed);
                if (!answer.empty()) Write(answer);
            }
        }
    }
}

Bytes HelloAnswer() { return ReplyFrame(0x11, 0x90, {0x01}); }

} // namespace zep::test
