#pragma once
// Test doubles for the link contract: a link that records every frame handed to it, and a notify
// target that records what was posted and sent.

#include "common/NotifyTarget.h"
#include "protocol/ConsoleLink.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace zep::test {

using Bytes = std::vector<uint8_t>;

struct SentFrame {
    uint8_t messageNumber;
    Bytes bytes;
    uint32_t timeoutMs;
};

class RecordingLink : public ConsoleLink {
public:
    explicit RecordingLink(LinkKind kind = LinkKind::Udp) : kind_(kind) {}

    LinkKind Kind() const override { return kind_; }
    int TxD(uint8_t messageNumber, size_t length, const uint8_t* frame, uint32_t timeoutMs) override {
        std::lock_guard guard(lock);
        sent.push_back({messageNumber, Bytes(frame, frame + length), timeoutMs});
        return 1;
    }
    void DiscardQueued() override { ++discards; }
    void SetKeepAlive(bool enabled) override { keepAlive = enabled; }
    void CloseLink() override { ++closes; }
    int OpenPortNumber() const override { return openPort; }
    bool HandleHostMessage(MessageId, uint64_t, int64_t) override { return false; }

    std::vector<Bytes> Frames() const {
        std::lock_guard guard(lock);
        std::vector<Bytes> frames;
        for (const SentFrame& frame : sent) frames.push_back(frame.bytes);
        return frames;
    }
    Bytes Last() const {
        std::lock_guard guard(lock);
        return sent.empty() ? Bytes{} : sent.back().bytes;
    }
    void ClearSent() {
        std::lock_guard guard(lock);
        sent.clear();
    }

    mutable std::mutex lock;
    std::vector<SentFrame> sent;
    int discards = 0;
    int closes = 0;
    int openPort = 0;
    bool keepAlive = false;

private:
    LinkKind kind_;
};

struct Notification {
    MessageId message;
    uint64_t wParam;
    int64_t lParam;
    bool sent; // Send rather than Post
    bool operator==(const Notification&) const = default;
};

class RecordingTarget : public NotifyTarget {
public:
    void Post(MessageId message, uint64_t wParam, int64_t lParam) override {
        std::lock_guard guard(lock);
        notifications.push_back({message, wParam, lParam, false});
    }
    int64_t Send(MessageId message, uint64_t wParam, int64_t lParam, std::stop_token) override {
        std::lock_guard guard(lock);
        notifications.push_back({message, wParam, lParam, true});
        return 0;
    }
    std::mutex lock;
    std::vector<Notification> notifications;
};

// A reply frame with a correct checksum: FA address code payload checksum FB.
Bytes ReplyFrame(uint8_t address, uint8_t code, const Bytes& payload);
// A request frame as the link receives it, to unit `unit`: any request by code and payload, and a
// block write (0x0B) of data at a console address.
Bytes RequestFrame(uint8_t code, const Bytes& payload, uint8_t unit = 0x11);
Bytes WriteRequestFrame(uint32_t address, const Bytes& data, uint8_t unit = 0x11);

} // namespace zep::test
