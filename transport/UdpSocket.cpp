/*
 * Wraps one IPv4 UDP socket that sends to one peer and reads replies on its own thread. CreateUdp
 * opens the handle, Connect records the peer (and turns broadcasting on for the limited broadcast
 * address), and Send passes bytes to sendto; the first successful Send starts the receive thread.
 * That thread waits in poll, reads each datagram with recvmsg together with the kernel's arrival
 * stamp, records sender and arrival time, then offers the bytes to OnReceiveData or appends them
 * to the base buffer and calls OnReceive. Close marks the state kClosing, shuts the socket down to
 * wake the loop, joins it, and only then closes the handle under socketLock_, which Send holds
 * shared. The code compares State values with < and >, so it relies on their order kNoSocket <
 * kClosing < kCreated < kConnected.
 */
#include "transport/UdpSocket.h"

#include "common/ThreadName.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <system_error>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace zep {

bool ResolveIPv4(const std::string& host, in_addr& address) {
    // A dotted IPv4 address is taken as it is; only other text goes through a name lookup.
    const std::string name = host.substr(0, 256);
    if (inet_pton(AF_INET, name.c_str(), &address) == 1) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    // Only IPv4 datagram results are asked for, and when a name has several addresses the first
    // one is used.
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
    // ai_family was set to AF_INET, so ai_addr points to a sockaddr_in and the cast holds.
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

// Close() returns early when no handle is open and does not join when it runs on the receive
// thread, so the thread is joined here again before the object goes away.
UdpSocket::~UdpSocket() {
    Close();
    JoinReceiveThread();
    Clear();
}

bool UdpSocket::CreateUdp() {
    // One handle per object: a second CreateUdp while a socket is open fails instead of leaking
    // the first handle.
    if (socket_.load() >= 0) {
        lastError_ = kWsaAccessDenied;
        return false;
    }
    const int handle = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (handle < 0) {
        lastError_ = errno;
        return false;
    }
    // Each datagram comes with the time it arrived (ArrivedAt), not only when the receive thread woke.
    const int stamp = 1;
    ::setsockopt(handle, SOL_SOCKET, SO_TIMESTAMPNS, &stamp, sizeof stamp);
    JoinReceiveThread(); // a loop of an earlier socket that ended on its own
    readyToSend_ = false;
    receiveSize_ = kDatagramReceiveSize;
    Clear();
    // The handle is published only after the old loop is joined and the fields are reset, so no
    // loop ever sees the new handle together with old state.
    socket_ = handle;
    kind_ = kDatagram;
    state_ = kCreated;
    return true;
}

bool UdpSocket::Connect(const std::string& host, uint32_t port) {
    if (socket_.load() < 0) {
        lastError_ = kWsaNotSocket;
        return false;
    }
    const State state = state_.load();
    // A datagram socket may call Connect again while connected to change its peer; only states
    // above kConnected refuse.
    if ((kind_ == kStream && state > kCreated) || (kind_ == kDatagram && state > kConnected)) {
        lastError_ = kWsaIsConnected;
        return false;
    }
    // The port is unsigned, so only values too large for the 16-bit field are refused here.
    if (port > 65535) {
        lastError_ = kWsaInvalid;
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (!ResolveIPv4(host, address.sin_addr)) {
        lastError_ = kWsaHostNotFound;
        return false;
    }
    return Connect(address);
}

bool UdpSocket::Connect(const sockaddr_in& address) {
    const int handle = socket_.load();
    if (handle < 0) {
        lastError_ = kWsaNotSocket;
        return false;
    }
    const State state = state_.load();
    if ((kind_ == kStream && state > kCreated) || (kind_ == kDatagram && state > kConnected)) {
        lastError_ = kWsaIsConnected;
        return false;
    }
    if (kind_ != kDatagram) {
        lastError_ = kWsaInvalid; // this system never opens stream sockets
        return false;
    }
    if (address.sin_addr.s_addr == htonl(INADDR_BROADCAST)) {
        const int on = 1;
        if (setsockopt(handle, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
            lastError_ = errno;
            return false;
        }
    }
    {
        // Send reads the peer on other threads through Peer(), so it is replaced under the same
        // lock.
        std::lock_guard guard(addressLock_);
        peer_ = address;
    }
    readyToSend_ = true;
    state_ = kConnected;
    return true;
}

int UdpSocket::Send(const void* bytes, int n) {
    // kCreated and lower states have no peer yet; the receive loop also drops back to kCreated
    // after a receive error.
    if (state_.load() < kConnected) {
        lastError_ = kWsaNotConnected;
        return -1;
    }
    if (bytes == nullptr || n <= 0) {
        lastError_ = kWsaBadAddress;
        return -1;
    }
    // readyToSend_ is false after a receive error, so Send answers 0 (not sent, not failed) until
    // Connect runs again.
    if (!readyToSend_) return 0;
    {
        // Shared ownership lets several Sends run at once while Close, which needs it exclusively,
        // cannot close the handle in the middle of a sendto.
        std::shared_lock guard(socketLock_);
        const int handle = socket_.load();
        if (handle < 0) {
            lastError_ = kWsaNotSocket;
            return -1;
        }
        const sockaddr_in peer = Peer();
        const auto* data = static_cast<const uint8_t*>(bytes);
        int sent = 0;
        while (sent < n) {
            const ssize_t result = ::sendto(handle, data + sent, static_cast<size_t>(n - sent), MSG_NOSIGNAL,
                                            reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
            if (result < 0) {
                if (errno == EINTR) continue;
                lastError_ = errno;
                return -1;
            }
            sent += static_cast<int>(result);
        }
    }
    // Started outside socketLock_; StartReceiveThread itself checks receiveControl_ again under
    // threadLock_ so concurrent senders start one thread.
    if (receiveControl_.load() == kNoReceiveLoop) StartReceiveThread();
    return n;
}

void UdpSocket::Close() {
    const int handle = socket_.load();
    if (handle < 0) return;
    // Setting kClosing first makes the loop's state check break out instead of waiting again.
    state_ = kClosing;
    ::shutdown(handle, SHUT_RDWR); // wakes a receive loop waiting in recvfrom
    // Joining before close() keeps the loop from using a handle number the system may reuse for
    // another file.
    JoinReceiveThread();
    {
        std::unique_lock guard(socketLock_);
        if (socket_.load() == handle) {
            ::close(handle);
            socket_ = -1;
        }
    }
    state_ = kNoSocket;
    lastError_ = 0;
    readyToSend_ = false;
}

sockaddr_in UdpSocket::Peer() const {
    std::lock_guard guard(addressLock_);
    return peer_;
}

sockaddr_in UdpSocket::From() const {
    std::lock_guard guard(addressLock_);
    return from_;
}

void UdpSocket::StartReceiveThread() {
    std::lock_guard guard(threadLock_);
    if (receiveControl_.load() != kNoReceiveLoop) return; // another sender was first
    if (receiveThread_.joinable()) receiveThread_.join(); // an ended loop, past its last step
    // Marked running before the thread exists, so a sender arriving before the thread starts sees
    // a loop and does not start a second one.
    receiveControl_ = kReceiveLoopRunning;
    try {
        // The lambda captures this, so the object must outlive the thread; Close() or the
        // destructor joins it.
        receiveThread_ = std::thread([this] {
            NameThisThread("socket-rx");
            ReceiveLoopBody();
        });
    } catch (const std::system_error& error) {
        receiveControl_ = kNoReceiveLoop; // the next Send tries again
        lastError_ = error.code().value();
    }
}

void UdpSocket::JoinReceiveThread() {
    std::lock_guard guard(threadLock_);
    // A thread cannot join itself (std::thread::join throws then), which happens when OnClose on
    // the receive thread leads to Close or the destructor.
    if (receiveThread_.joinable() && receiveThread_.get_id() != std::this_thread::get_id())
        receiveThread_.join();
}

namespace {

// The steady-clock time the kernel's stamp on a received datagram stands for; now without a stamp.
SteadyTime ArrivalOf(msghdr& message) {
    // Taken first so that it serves both as the fallback and as the reference point for converting
    // the stamp.
    const auto steadyNow = std::chrono::steady_clock::now();
    for (cmsghdr* part = CMSG_FIRSTHDR(&message); part != nullptr; part = CMSG_NXTHDR(&message, part)) {
        if (part->cmsg_level != SOL_SOCKET || part->cmsg_type != SCM_TIMESTAMPNS) continue;
        timespec stamp{};
        std::memcpy(&stamp, CMSG_DATA(part), sizeof stamp);
        const std::chrono::system_clock::time_point wall{std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec))};
        return SteadyTimeOfWallStamp(wall, std::chrono::system_clock::now(), steadyNow);
    }
    return steadyNow;
}

} // namespace

void UdpSocket::ReceiveLoopBody() {
    receiveControl_ = kReceiveLoopRunning;
    // receiveSize_ is 0 until CreateUdp sets it; a datagram larger than the block is cut to the
    // block's size.
    std::vector<uint8_t> block(receiveSize_ > 0 ? receiveSize_ : kDatagramReceiveSize);
    while (receiveControl_.load() == kReceiveLoopRunning) {
        const int handle = socket_.load();
        // kNoSocket and kClosing both end the loop.
        if (handle < 0 || state_.load() <= kClosing) break;
        // Waits without a time limit: Close() shuts the socket down, which ends this wait at once.
        pollfd wait{handle, POLLIN, 0};
        const int ready = ::poll(&wait, 1, -1);
        if (ready < 0 && errno == EINTR) continue;
        sockaddr_in sender{};
        iovec into{block.data(), block.size()};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        msghdr message{};
        message.msg_name = &sender;
        message.msg_namelen = sizeof sender;
        message.msg_iov = &into;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        // A poll failure other than EINTR takes the error path with poll's errno. A recvmsg result
        // of 0 also ends the loop, and then lastError_ is set to 0.
        const ssize_t n = ready < 0 ? -1 : ::recvmsg(handle, &message, 0);
        if (n <= 0) {
            lastError_ = n < 0 ? errno : 0;
            readyToSend_ = false;
            break;
        }
        {
            std::lock_guard guard(addressLock_);
            from_ = sender;
        }
        arrivedAt_ = ArrivalOf(message).time_since_epoch().count();
        readyToSend_ = true;
        const auto size = static_cast<size_t>(n);
        // The hook sees each datagram first; true means it consumed the bytes, which are then
        // neither appended nor followed by OnReceive.
        if (!OnReceiveData(block.data(), size)) {
            Append(block.data(), size);
            OnReceive();
        }
    }
    // kReceiveLoopEnding lasts through OnClose, so a Send during that time does not start a second
    // loop; kNoReceiveLoop comes only after it.
    receiveControl_ = kReceiveLoopEnding;
    if (state_.load() > kClosing) {
        // The socket is still open: a receive error. A datagram socket falls back to "created" and
        // refuses to send until its owner connects again.
        state_ = kCreated;
        OnClose(kDatagramFellBack);
    }
    receiveControl_ = kNoReceiveLoop;
}

} // namespace zep
