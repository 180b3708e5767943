#pragma once
// The simulated console's protocol side: its settings memory, device record, clock and firmware
// upload, and the answer to every request of the command catalogue. It knows nothing about how
// bytes travel: a request frame goes in, reply frames come out (ConsoleService adds the byte stream,
// the faults and the log; the UDP and pseudo-terminal front ends add the transport).

#include "simulator/ConsoleConfig.h"
#include "simulator/ConsoleMemory.h"
#include "simulator/FlashReceiver.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace zep::sim {

using Frame = std::vector<uint8_t>;

// The replies the console sends without a request.
constexpr std::array<uint8_t, 6> kUnsolicitedCodes{0x81, 0x83, 0x84, 0x88, 0x89, 0xB0};

class SimulatedConsole {
public:
    static constexpr size_t kDeviceRecordSize = 72;
    static constexpr size_t kLongestBlockRead = 1024; // longer reads are not answered

    explicit SimulatedConsole(ConsoleConfig config = {});

    // The replies to one valid request frame (see DecodeRequest); empty when the console does not
    // answer it (goodbye is answered; a unit that does not exist is not).
    std::vector<Frame> HandleRequest(const uint8_t* frame, size_t length);

    // An unsolicited reply (one of kUnsolicitedCodes) from the current state; empty for other codes.
    Frame StatusFrame(uint8_t replyCode) const;

    ConsoleMemory& Memory() { return memory_; }
    const ConsoleMemory& Memory() const { return memory_; }
    std::array<uint8_t, kDeviceRecordSize> DeviceRecord() const;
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
    std::vector<uint8_t> ClockBytes() const;

    ConsoleConfig config_;
    ConsoleMemory memory_;
    mutable std::mutex lock_;
    std::array<uint8_t, kDeviceRecordSize> record_{};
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
