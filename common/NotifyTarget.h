#pragma once
// Registered messages and the target they are delivered to. Links and the function layer report to
// the window that owns them (the main form, the agent's window, or a headless host) through this:
// replies are posted (asynchronous), time-outs are sent (the sender waits until handled).

#include <cstdint>
#include <stop_token>
#include <string_view>

namespace zep {

using MessageId = uint32_t;

// The same name always gives the same process-unique id (from 0xC000 up, as registered window
// messages are numbered).
MessageId RegisterMessage(std::string_view name);

// Every message the programs exchange, registered by name on first use.
struct RegisteredMessages {
    MessageId serialBytesReceived; // serial port reader: wParam port number, lParam bytes held
    MessageId serialTimeout;       // serial time-out: wParam port (0 from the timer), lParam message number
    MessageId consoleReply;        // reply handled: wParam message number, lParam value
    MessageId consoleTimeout;      // lParam 0 = given up; 14 or 16 = that request timed out
    MessageId udpBytesReceived;    // UDP link: datagrams received, to be parsed on the owner's thread
    MessageId udpTimeout;          // UDP link: a request got no reply in time
    MessageId agentReload;         // utility to agent: re-read the settings file
    MessageId agentReply;          // agent socket to agent window
    MessageId agentTimeout;        // agent socket to agent window
    MessageId downloadProgress;    // update-information download worker to the main window
};
const RegisteredMessages& Messages();

// What a link or the function layer notifies.
class NotifyTarget {
public:
    virtual ~NotifyTarget() = default;
    // Queues the message for the target's thread and returns at once.
    virtual void Post(MessageId message, uint64_t wParam, int64_t lParam) = 0;
    // Delivers the message on the target's thread and returns its result once handled. Called on the
    // target's own thread it is handled at once. A worker passes its stop token: when a stop is
    // requested while it waits (its owner is joining it), Send gives up and returns -1 instead of
    // waiting for a thread that is waiting for it.
    virtual int64_t Send(MessageId message, uint64_t wParam, int64_t lParam, std::stop_token stop = {}) = 0;
};

} // namespace zep
