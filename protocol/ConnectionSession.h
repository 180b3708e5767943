#pragma once
// What the owner of a connection (the utility's main form, zep-cli) does with the function layer's
// notifications, without windows: drive the read-all from the block replies, report progress, notice
// when the console is ready, too old, not there, or has stopped answering. The owner shows these to
// the user in its own way and handles the remaining replies (page refreshes, clock) itself.

#include "common/NotifyTarget.h"

#include <cstdint>

namespace zep {

class ConsoleFunctions;

class ConnectionObserver {
public:
    virtual ~ConnectionObserver() = default;
    // The console answered the hello: the read-all is about to start.
    virtual void OnConsoleAnswered() {}
    // Read-all progress in whole percent (0..100, steps of 1/64).
    virtual void OnReadProgress(int /*percent*/) {}
    // Read-all and the identification after it are done: the settings image is current.
    virtual void OnReady() {}
    // The console's firmware is too old for settings: only a firmware update is possible.
    virtual void OnFirmwareTooOld() {}
    // Nothing answered the hello (or the serial search found no console).
    virtual void OnNotFound() {}
    // A request went unanswered three times: the owner disconnects.
    virtual void OnGivenUp() {}
    // The same settings block went unanswered kBlockReadTries times in a row: the console has
    // stopped answering; the owner says so and disconnects.
    virtual void OnStoppedAnswering() {}
    // Every consoleReply, after the session acted on it.
    virtual void OnReply(uint8_t /*messageNumber*/, int64_t /*value*/) {}
    // consoleTimeout with another lParam (14: a firmware block was not acknowledged).
    virtual void OnRequestTimedOut(int64_t /*messageNumber*/) {}
};

class ConnectionSession {
public:
    ConnectionSession(ConsoleFunctions& function, ConnectionObserver& observer)
        : function_(function), observer_(observer) {}

    // Handles consoleReply and consoleTimeout; false for any other message.
    bool HandleMessage(MessageId message, uint64_t wParam, int64_t lParam);

    // True between OnReady and the next disconnect (the owner calls Reset on disconnect).
    bool IsReady() const { return ready_; }
    void Reset() { ready_ = false; }

private:
    void OnReplyData(uint8_t messageNumber, int64_t value);

    ConsoleFunctions& function_;
    ConnectionObserver& observer_;
    bool ready_ = false;
};

} // namespace zep
