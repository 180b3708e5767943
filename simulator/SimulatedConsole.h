#pragma once
// The simulated console's protocol side: its settings memory, device record, clock and firmware
// upload, and the answer to every request of the command catalogue. It knows nothing about how
// bytes travel: a request frame goes in, reply frames come out (ConsoleService adds the byte stream,
// the faults and the log; the UDP and pseudo-terminal front ends add the transport).

#include "simulator/ConsoleConfig.h"
#include "simulator/ConsoleMemory.h"
#include "simulator/ConsoleOperations.h"
#include "simulator/ConsoleState.h"
#include "simulator/FlashReceiver.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace zep::sim {

using Frame = std::vector<uint8_t>;

// The replies the console sends without a request.
constexpr std::array<uint8_t, 6> kUnsolicitedCodes{0x81, 0x83, 0x84, 0x88, 0x89, 0xB0};

class SimulatedConsole {
public:
    static constexpr size_t kDeviceRecordSize = sim::kDeviceRecordSize;
    static constexpr size_t kLongestBlockRead = 1024; // longer reads are not answered

    explicit SimulatedConsole(ConsoleConfig config = {});

    // The replies to one valid request frame (see DecodeRequest); empty when the console does not
    // answer it (goodbye is answered; a unit that does not exist is not).
    std::vector<Frame> HandleRequest(const uint8_t* frame, size_t length);

    // An unsolicited reply (one of kUnsolicitedCodes) from the current state; empty for other codes.
    Frame StatusFrame(uint8_t replyCode) const;

    // Works the console as its own buttons would: the operation request `code` with its payload acts
    // exactly as when the utility sends it. Returns the status replies the console now sends (0x81,
    // and 0x83 when the levels changed); none when the request changed nothing.
    std::vector<uint8_t> Operate(uint8_t code, std::span<const uint8_t> payload);
    // What the console is doing (a copy; the state changes on other threads).
    ConsoleState State() const;

    ConsoleMemory& Memory() { return memory_; }
    const ConsoleMemory& Memory() const { return memory_; }
    // The 72-byte device record of reply 0x82, the state included.
    RecordBytes DeviceRecord() const;
    // Sets one record byte; the state follows what the byte shows.
    void SetDeviceRecordByte(size_t index, uint8_t value);
    const ConsoleConfig& Config() const { return config_; }
    // Bytes received by the firmware upload in progress.
    size_t FirmwareBytesReceived() const;
    // The firmware image last installed, and the unit it went to (0 before any).
    std::vector<uint8_t> InstalledFirmware(uint8_t& unit) const;
    // How much later than usual the answer to a request goes out (slow firmware acknowledgements).
    std::chrono::milliseconds ReplyDelay(uint8_t requestCode) const;
    // Called after every stored block write (main.cpp saves the state file there).
    void SetWriteObserver(std::function<void()> observer);
    // The wall clock the console's clock runs on (tests fix it).
    void SetWallClock(std::function<std::chrono::system_clock::time_point()> clock);
    // One line for every change of the state ("motor 1 down (...)"); ConsoleService puts them in its log.
    void SetStateLog(std::function<void(const std::string& line)> sink);

private:
    Frame Reply(uint8_t unit, uint8_t code, const std::vector<uint8_t>& payload) const;
    Frame ReadBlockReply(uint8_t unit, const uint8_t* frame);
    Frame SystemCommandReply(uint8_t unit, uint8_t action);
    Frame IdentifyReply(uint8_t unit) const;
    Frame ClockReply(uint8_t unit, uint8_t code) const;
    void SetClock(const uint8_t* payload);
    Frame FlashDataReply(uint8_t unit, const uint8_t* frame);
    Frame FlashEndReply(uint8_t unit, const uint8_t* frame);
    Frame OperationReply(uint8_t unit, const uint8_t* frame, size_t length, std::vector<Frame>& extra);
    // The operation requests that change the state: one line each, one function each (ConsoleOperations.h).
    Effect ApplyOperation(uint8_t code, Payload payload);
    // The status replies an effect calls for (0x81, then 0x83), with its note logged.
    std::vector<uint8_t> Report(const Effect& effect);
    Frame StatusFrameLocked(uint8_t unit, uint8_t replyCode) const;
    RecordBytes RecordLocked() const;
    std::vector<uint8_t> ClockBytes() const;

    ConsoleConfig config_;
    ConsoleMemory memory_;
    mutable std::mutex lock_;
    RecordBytes record_{}; // the state's bits are kept in state_
    ConsoleState state_;
    std::function<void(const std::string&)> stateLog_;
    std::vector<uint8_t> factorySet_;   // what a factory reset restores
    std::vector<uint8_t> shippingSet_;  // the memory as the console left the factory
    bool clockValid_;
    std::optional<std::array<uint8_t, 7>> clockFields_; // reported as they stand until the clock is set
    std::chrono::seconds clockOffset_{0}; // console clock minus wall clock
    std::function<std::chrono::system_clock::time_point()> wallClock_;
    FlashReceiver flash_;
    std::function<void()> writeObserver_;
};

} // namespace zep::sim
