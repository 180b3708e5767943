#pragma once
// The datagram socket of both programs (the utility's UDP link, the agent's broadcast link). It owns
// one socket and a receive thread, and as its base the buffer that collects received bytes. Derived
// classes hook in through OnReceive / OnReceiveData / OnAccept / OnClose.
//
// The receive thread of a datagram socket starts with the first complete Send: nothing can arrive
// before something was sent. Failures are return values; the socket error stays in LastError(), with
// the same numbers the console tools have always used (kWsaNotConnected = 10057 ...).
//
// A derived class that overrides a hook must call Close() in its own destructor: Close() ends the
// receive thread, which would otherwise call into a half-destroyed object.

#include "common/LockedByteQueue.h"
#include "transport/AnswerTime.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <netinet/in.h>
#include <shared_mutex>
#include <string>
#include <thread>

namespace zep {

// The IPv4 address of a dotted address or a host name (at most 256 characters of it are looked at).
// False when the name does not resolve.
bool ResolveIPv4(const std::string& host, in_addr& address);

class UdpSocket : public LockedByteQueue {
public:
    // Error codes kept in LastError().
    static constexpr int kWsaAccessDenied = 10013;  // WSAEACCES: CreateUdp while a socket exists
    static constexpr int kWsaBadAddress = 10014;    // WSAEFAULT: Send without bytes
    static constexpr int kWsaInvalid = 10022;       // WSAEINVAL: port above 65535
    static constexpr int kWsaNotSocket = 10038;     // WSAENOTSOCK: Connect before CreateUdp
    static constexpr int kWsaIsConnected = 10056;   // WSAEISCONN: Connect twice
    static constexpr int kWsaNotConnected = 10057;  // WSAENOTCONN: Send before Connect, or after a receive error
    static constexpr int kWsaHostNotFound = 11001;  // WSAHOST_NOT_FOUND: the name does not resolve

    enum Kind : int { kStream = 1, kDatagram = 2 };
    enum State : int { kNoSocket = 0, kClosing = 1, kCreated = 2, kConnected = 3, kListening = 4 };
    enum ReceiveControl : int { kNoReceiveLoop = 0, kReceiveLoopEnding = 1, kReceiveLoopRunning = 2 };
    // Reasons given to OnClose.
    enum CloseReason : int { kStreamClosedByLoop = 0, kDatagramFellBack = 1 };

    static constexpr size_t kDatagramReceiveSize = 2048;

    UdpSocket() = default;
    ~UdpSocket() override;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // A new datagram socket (state kCreated). Fails with kWsaAccessDenied when one exists.
    bool CreateUdp();
    // Sets the peer (a dotted address or a name; its first IPv4 address). The limited broadcast
    // address turns broadcasting on.
    bool Connect(const std::string& host, uint32_t port);
    bool Connect(const sockaddr_in& address);
    // Sends the whole datagram to the peer: n, 0 while not ready to send, -1 on failure.
    int Send(const void* bytes, int n);
    // Closes the socket and ends the receive thread (joined unless called from it).
    void Close();

    int SocketHandle() const { return socket_.load(); }
    Kind SocketKind() const { return kind_.load(); }
    State SocketState() const { return state_.load(); }
    ReceiveControl ReceiveLoop() const { return receiveControl_.load(); }
    bool ReadyToSend() const { return readyToSend_.load(); }
    int LastError() const { return lastError_.load(); }
    size_t ReceiveSize() const { return receiveSize_; }
    sockaddr_in Peer() const;
    sockaddr_in From() const; // sender of the last received datagram
    // When the last received datagram arrived (the kernel's stamp), for the receive hooks: earlier than
    // the receive thread woke to read it.
    SteadyTime ArrivedAt() const { return SteadyTime(std::chrono::steady_clock::duration(arrivedAt_.load())); }

protected:
    // On the receive thread, after received bytes were appended to the buffer.
    virtual void OnReceive() {}
    // First look at every received block; true = consumed (not appended, OnReceive not called).
    virtual bool OnReceiveData(const uint8_t* /*bytes*/, size_t /*n*/) { return false; }
    // Listening variant only (no operation of this system listens).
    virtual bool OnAccept(int /*socket*/) { return false; }
    // The receive loop ended while the socket was still open.
    virtual void OnClose(int /*reason*/) {}

private:
    void ReceiveLoopBody();
    void StartReceiveThread();
    void JoinReceiveThread();

    std::atomic<int> socket_{-1};
    std::atomic<Kind> kind_{kStream};
    std::atomic<State> state_{kNoSocket};
    mutable std::mutex addressLock_; // peer_ and from_
    sockaddr_in peer_{};
    sockaddr_in from_{};
    std::atomic<bool> readyToSend_{false};
    std::atomic<ReceiveControl> receiveControl_{kNoReceiveLoop};
    std::atomic<int> lastError_{0};
    std::atomic<std::chrono::steady_clock::rep> arrivedAt_{0};
    size_t receiveSize_ = 0;

    std::mutex threadLock_;         // starting and joining the receive thread
    std::thread receiveThread_;
    std::shared_mutex socketLock_;  // Send uses the handle shared; Close closes it exclusively
};

} // namespace zep
