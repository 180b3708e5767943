#pragma once
// Serves a ConsoleService on a pseudo-terminal: the utility opens the slave side as its serial port,
// the console reads and answers on the master side. With a baud rate set, the console hears only
// while the utility's line runs at that rate (the master sees the slave's settings), as a real
// console at a fixed rate would; bytes sent at any other rate are lost.

#include "simulator/ConsoleService.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace zep::sim {

class PtyConsoleServer {
public:
    explicit PtyConsoleServer(ConsoleService& service) : service_(service) {}
    ~PtyConsoleServer();
    PtyConsoleServer(const PtyConsoleServer&) = delete;
    PtyConsoleServer& operator=(const PtyConsoleServer&) = delete;

    // Creates the pseudo-terminal and starts serving; baudRate 0 answers at any rate. False with
    // `error` when the pseudo-terminal cannot be made or the rate is not one a serial line runs at.
    bool Start(uint32_t baudRate, std::string& error);
    void Stop();
    // The device the utility opens, e.g. /dev/pts/5.
    const std::string& SlavePath() const { return slavePath_; }

    // Sends an unsolicited reply now.
    bool SendUnsolicited(uint8_t replyCode);

private:
    void Serve(std::stop_token stop);
    bool LineAtServedRate() const;
    void SendOutputs(const std::vector<Output>& outputs, std::stop_token stop);
    void WriteAll(const std::vector<uint8_t>& bytes, std::stop_token stop);

    ConsoleService& service_;
    int master_ = -1;
    int slaveHold_ = -1; // keeps the line's settings and stops hang-ups between the utility's opens
    std::string slavePath_;
    uint32_t baudRate_ = 0;
    unsigned servedSpeed_ = 0; // termios speed code of baudRate_
    // Held from composing outputs until they are sent: a reply composed from the old state must not
    // overtake an unsolicited report of a newer one (the console itself does one thing at a time).
    std::mutex outputLock_;
    std::mutex waitLock_;
    std::condition_variable_any waitForStop_;
    std::jthread thread_;
};

} // namespace zep::sim
