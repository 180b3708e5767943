#pragma once
// The contract between the function layer and a console link (serial or UDP). The function layer
// reaches a link only through ConsoleLink; a link reaches the function layer only through
// LinkEvents (the frame handler and the time-out hook).
//
// Both links deliver the same way: their own threads only move bytes and watch the clock. Received
// bytes and unanswered requests are announced to the link's notify target, and the owner's thread
// (the window's, or zep-cli's) hands those messages back to HandleHostMessage, which runs the frame
// handler and the time-out hook there. So the link information and the settings image are only ever
// touched on the owner's thread, by the pages and by the replies alike.

#include "common/LockedByteQueue.h"
#include "common/ManualResetEvent.h"
#include "common/NotifyTarget.h"
#include "protocol/LinkInformation.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace zep {

class LinkEvents {
public:
    virtual ~LinkEvents() = default;
    // The frame handler run by DrainReceived over the link's receive buffer: 0 wait, 1 garbage,
    // L a frame of L bytes decoded and acted on.
    virtual size_t HandleReceived(const uint8_t* data, size_t available) = 0;
    // The request with message number n got no reply in time. Decides whether the link sends it
    // again (replyReceived stays false) or drops it (replyReceived set).
    virtual void OnRxTimeout(uint8_t messageNumber, uint64_t wParam) = 0;
};

// How long a link waits for the answer to its keep-alive.
constexpr uint32_t kKeepAliveTimeoutMs = 1000;

// Offline: no console at all, a configuration file edited in its place (protocol/OfflineLink.h).
enum class LinkKind { Serial, Udp, Offline };

class ConsoleLink {
public:
    virtual ~ConsoleLink() = default;

    virtual LinkKind Kind() const = 0;

    // Time-out 0 writes the frame at once and expects nothing (1 when every byte was written).
    // Any other time-out queues the frame; the link sends it, waits that long for the reply with the
    // same message number and asks LinkEvents::OnRxTimeout when none comes. 1 when queued, else 0.
    virtual int TxD(uint8_t messageNumber, size_t length, const uint8_t* frame, uint32_t timeoutMs) = 0;

    // Drops whatever is queued and not yet sent.
    virtual void DiscardQueued() = 0;
    // The UDP link's keep-alive; the serial link keeps its line alive by itself.
    virtual void SetKeepAlive(bool /*enabled*/) {}
    // Closes the port or socket and stops the link's workers.
    virtual void CloseLink() = 0;
    // The serial port number while the port is open, else 0.
    virtual int OpenPortNumber() const { return 0; }

    // The owner's thread hands every message of the link's notify target here first. The link acts
    // on its own ones (bytes received, a reply that did not come, ...) on that thread and returns
    // true; any other message is the owner's.
    virtual bool HandleHostMessage(MessageId message, uint64_t wParam, int64_t lParam) = 0;

    // Zeroes the link information and the settings image.
    void ClearState() {
        linkInfo = {};
        image.fill(0);
        workerUnit_ = 0;
    }

    LinkInformation linkInfo{};
    SettingsImage image{};

    // The request discipline: one request outstanding, matched to its reply by message number.
    std::atomic<uint8_t> expectedMessage{0};
    std::atomic<bool> replyReceived{false};
    std::atomic<int> retryCount{0};
    ManualResetEvent replyEvent;

    NotifyTarget* notifyTarget = nullptr; // the window told about replies and time-outs
    LinkEvents* events = nullptr;         // the function layer

protected:
    // Runs the function layer's frame handler over the received bytes (on the owner's thread).
    void DrainFrames(LockedByteQueue& received);
    // The unit a frame that the link's own workers build goes to (the keep-alive): the identified
    // unit as the owner's thread last left it, since the workers never read the link information.
    uint8_t WorkerUnit() const { return workerUnit_.load(); }
    void NoteIdentifiedUnit() { workerUnit_ = linkInfo.address; }

private:
    std::atomic<uint8_t> workerUnit_{0};
};

} // namespace zep
