#pragma once
// The contract between the function layer and a console link (serial or UDP). The function layer
// reaches a link only through ConsoleLink; a link reaches the function layer only through
// LinkEvents (the frame handler and the time-out hook).

#include "common/ManualResetEvent.h"
#include "common/NotifyTarget.h"
#include "protocol/LinkInformation.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <stop_token>

namespace zep {

class LinkEvents {
public:
    virtual ~LinkEvents() = default;
    // The frame handler run by DrainReceived over the link's receive buffer: 0 wait, 1 garbage,
    // L a frame of L bytes decoded and acted on.
    virtual size_t HandleReceived(const uint8_t* data, size_t available) = 0;
    // The request with message number n got no reply in time. Decides whether the link sends it
    // again (replyReceived stays false) or drops it (replyReceived set). A link worker passes its
    // stop token, which the function layer hands to NotifyTarget::Send.
    virtual void OnRxTimeout(uint8_t messageNumber, uint64_t wParam, std::stop_token stop = {}) = 0;
};

enum class LinkKind { Serial, Udp };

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

    // Zeroes the link information and the settings image.
    void ClearState() {
        linkInfo = {};
        image.fill(0);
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
};

} // namespace zep
