#pragma once
// SerialConsoleLink: the serial link to the console. A serial port that carries the link information and
// settings image, sends console frames through the port's transmit queue, keeps the line alive, and
// finds the console by trying ports and baud rates until one answers the hello.
//
// The host (the main form, or zep-cli's headless host) is the port's notify target. It hands the
// port's messages to HandleHostMessage and runs the search's retry timer (kSearchRetryTimerId) for
// the link, calling OnSearchRetryTimer when it fires.

#include "protocol/ConsoleLink.h"
#include "transport/SerialPort.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace zep {

class SerialConsoleLink : public ConsoleLink, public SerialPort {
public:
    static constexpr int kSearchRetryTimerId = 1136;
    static constexpr std::array<uint32_t, 5> kSearchBaudRates{115200, 57600, 38400, 19200, 9600};
    static constexpr int kSearchAllPorts = -1;

    // What every search of the program run shares: the baud rate reached and the port iterator.
    struct SearchState {
        int requestedPort = kSearchAllPorts;
        bool searchAll = true;
        size_t baudIndex = 0; // into kSearchBaudRates; a new search goes on from here
        std::vector<uint8_t> ports;
        size_t position = 0;
    };
    static SearchState& SharedSearchState();

    SerialConsoleLink();
    ~SerialConsoleLink() override;

    // ---- The link contract.
    LinkKind Kind() const override { return LinkKind::Serial; }
    int TxD(uint8_t messageNumber, size_t length, const uint8_t* frame, uint32_t timeoutMs) override;
    void DiscardQueued() override { DiscardTransmitQueue(); }
    // Goodbye queued when a unit is identified, both blocks zeroed, port closed (which discards the
    // queue: the goodbye goes out only when the transmit worker took it first).
    void CloseLink() override;
    int OpenPortNumber() const override { return IsOpen() ? portNumber : 0; }

    // ---- The search. Search(port or kSearchAllPorts, true) starts one; Search(any, false) tries the
    // next candidate. 1 while the search goes on, 0 when it has ended (or was not running).
    int Search(int port, bool start);
    bool IsSearching() const { return searching_; }
    void StopSearch() { searching_ = false; }
    // The next port of the iterator (0 when there is none); wrapped is set when the list ran out.
    int NextPort(bool restart, bool& wrapped);

    // Runs the frame handler over the received bytes (on the host's thread).
    void OnPortData();

    // ---- The host side.
    // Handles serialBytesReceived and serialTimeout for this link (true when it did);
    // notes the hello's answer (consoleReply for message 16) and returns false for it, so
    // the host's session sees it too.
    bool HandleHostMessage(MessageId message, uint64_t wParam, int64_t lParam) override;
    // The host's timer kSearchRetryTimerId fired.
    void OnSearchRetryTimer();
    // How the link starts and stops the host's retry timer.
    void SetRetryTimer(std::function<void(int timerId, std::chrono::milliseconds interval)> start,
                       std::function<void(int timerId)> stop);

    // Every queued request waits this long for its reply instead of its own time-out (tests shorten
    // it; zero restores the requests' own).
    void OverrideReplyTimeout(std::chrono::milliseconds timeout) { replyTimeoutOverride_ = timeout; }
    // The pause before the next candidate when a port cannot be opened.
    std::chrono::milliseconds retryInterval{500};

private:
    // The generic six-byte request (code 0x40 + n, one value byte) to `unit` (0: the first unit).
    int SendSimpleFrame(uint8_t messageNumber, uint8_t value, uint32_t timeoutMs, uint8_t unit);
    void StartRetryTimer();

    bool searching_ = false;
    std::chrono::milliseconds replyTimeoutOverride_{0};
    std::function<void(int, std::chrono::milliseconds)> startTimer_;
    std::function<void(int)> stopTimer_;
};

} // namespace zep
