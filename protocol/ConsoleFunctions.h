#pragma once
// ConsoleFunctions: the one object through which the utility talks to the console. It turns every user
// action into a request frame, every reply into a change of the settings image and link information,
// tells the link's window about replies (posted) and give-ups (sent), and decides what happens when a
// request gets no reply. The links own the timing; this layer owns the meaning.

#include "common/LockedByteQueue.h"
#include "protocol/ConsoleLink.h"
#include "protocol/ConsoleModel.h"
#include "protocol/LinkInformation.h"
#include "protocol/UnawaitedReplies.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

namespace zep {

// The console's clock as the console reports it; all zero when it has no valid clock.
struct DeviceClock {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t dayOfWeek = 0; // 0 = Sunday
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
    bool operator==(const DeviceClock&) const = default;
};

// Values a reply yields with consoleReply (besides the plain ones of each reply).
constexpr int64_t kValueFirmwareTooOld = -1; // identification of a console too old for settings
constexpr int64_t kValueFirstUnit = 1;       // identification of the first unit
constexpr int64_t kValueSecondUnit = 2;      // identification of the second unit (0x12)

// Kinds of module-data records (reply 0xB0): which projector panel a console's serial answer is for.
constexpr uint8_t kModuleKindProjector1 = 0x20;
constexpr uint8_t kModuleKindProjector2 = 0x40;

// Request time-out of every request unless a caller chooses its own.
constexpr uint32_t kRequestTimeoutMs = 1000;
// How often an unanswered hello goes out (each try waits kRequestTimeoutMs) before nobody is there.
constexpr int kHelloTries = 3;
// Consecutive unanswered reads of a block after which the console has stopped answering.
constexpr int kBlockReadTries = 5;
// The longest a disconnect waits for the goodbye to be answered.
constexpr std::chrono::milliseconds kGoodbyeWait{1000};

class ConsoleFunctions : public LinkEvents {
public:
    using Sleeper = std::function<void(std::chrono::milliseconds)>;

    ConsoleFunctions();
    ~ConsoleFunctions() override;

    // Attaching a link does not start it; the main form starts the search or the connection.
    void SetSerialLink(ConsoleLink* link) { serialLink_ = link; }
    void SetUdpLink(ConsoleLink* link) { udpLink_ = link; }
    ConsoleLink* SerialLink() const { return serialLink_; }
    ConsoleLink* UdpLink() const { return udpLink_; }
    // The serial link when one is attached, else the UDP link (or null).
    ConsoleLink* ActiveLink() const { return serialLink_ ? serialLink_ : udpLink_; }

    // Disconnect's wait for the goodbye (at most kGoodbyeWait) goes through this. A sleeper that
    // keeps handling the link's messages may end early once GoodbyeDone(); tests make it instant.
    void SetSleeper(Sleeper sleeper) { sleep_ = std::move(sleeper); }

    // ---- Requests. Each returns 1 when queued (or fully written for a time-out of 0), else 0;
    // with no active link nothing is sent. The reply to a request sent with time-out 0 completes no
    // queued request of the same message number.
    int ReadBlock(uint16_t length, uint32_t address);
    int WriteBlock(uint32_t address, size_t n, const uint8_t* bytes, uint32_t timeoutMs);
    int SendFlashData(uint32_t address, size_t n, const uint8_t* bytes);
    int StartFlashUpdate(uint32_t size);
    int SendSimple(uint8_t messageNumber, uint8_t value);
    int SendSystemCommand(uint8_t action) { return SendSimple(0, action); }
    int RequestDeviceInfo();
    int Identify(uint8_t address);
    int RequestClock();
    int SetClock(); // from the PC's local time
    int SetClockAt(const std::tm& localTime);
    int SetClockControl(bool enable);
    int SendHello() { return SendSimple(16, 1); }
    int SendGoodbye() { return SendSimple(16, 0); }
    int SetSystemPower(bool on, bool startMode2);
    int MotorControl(uint8_t select, uint8_t action);
    int SetOutput(uint8_t number, uint8_t value);
    int SetDoorLock(uint8_t mask, uint8_t state);
    // target 0 = all projectors, 1 = projector 1, 2 = projector 2.
    int ProjectorCommand(int target, uint8_t action);
    // state 0 off, 1 on, anything else toggles from the projector's status bit in the image.
    int ProjectorPower(int target, int state);
    int SelectMode(uint8_t code);
    // Index 0..7 of the mode and source buttons: (i & 3) | ((i & 4) << 2).
    int SelectModeIndex(int index);
    // channel 1..6, or 0 for the current source channel.
    int SetChannelLevel(int channel, uint8_t value);
    // mode 0 unmute, 1 mute, anything else toggles the mute bit of the channel's level in the image.
    int SetChannelMute(int channel, int mode);
    int PreviewScreenSaver(uint8_t value) { return SendSimple(31, value); }
    int IrLearn(uint8_t group, uint8_t operation, uint8_t mask);
    int RouteHdmi(uint8_t output, uint8_t input);

    // ---- Receive side (LinkEvents).
    size_t HandleReceived(const uint8_t* data, size_t available) override;
    void OnRxTimeout(uint8_t messageNumber, uint64_t wParam) override;
    // Decodes the frame at the front of data and acts on it: 0 wait, 1 garbage, L frame length.
    size_t RxD(const uint8_t* data, size_t available, uint8_t& messageNumber, int64_t& value);
    void CompleteRequest(uint8_t messageNumber);
    UnawaitedReplies& Unawaited() { return unawaited_; }
    // A pushed state (IsPushedState) waits as one notification per kind: while one is posted and not
    // yet handled, a newer record of that kind only lands in the image. The owner's handler says
    // when it takes a notification; from then on that kind is posted again.
    void NotificationTaken(uint8_t messageNumber);

    // Goodbye to an identified console, both links closed and detached: BeginDisconnect, the
    // sleeper's wait for the goodbye, FinishDisconnect.
    void Disconnect();
    // The first half, for a window that must not wait: the goodbye to a console that has identified
    // itself (also while its settings are still being read) is queued behind what the link still has
    // to send, the keep-alive stops, the link information and image are cleared, and nothing more is
    // sent. True when there is a goodbye to wait for.
    bool BeginDisconnect();
    // The goodbye was answered, or went unanswered for its whole reply time.
    bool GoodbyeDone() const { return goodbye_ == Goodbye::Done; }
    // The second half: both links cleared, closed and detached, the module queue emptied.
    void FinishDisconnect();

    // ---- Settings image and read-all.
    // address -1: start (resend false) or send the current entry again (resend true); otherwise the
    // address of a block reply that arrived.
    void ReadAllStep(int64_t address, bool resend);
    // Writes n image bytes at `field` (image offset) of the block starting at image offset
    // `blockBase`. Returns 0 when blockBase starts no block.
    int WriteImageRange(size_t blockBase, size_t field, size_t n, uint32_t timeoutMs);

    uint8_t* GetSettingsImage() const;
    LinkInformation* GetLinkInfo() const;
    bool IsDeviceReady() const;
    // The first unit's firmware (all zero without a link).
    FirmwareVersion Firmware() const;
    int ModelCode() const;
    // The console's model, firmware and unit, for asking what it has (protocol/ConsoleModel.h).
    ConsoleFacts Facts() const;
    uint8_t GetChannelLevel(int channel) const;
    int ConnectedPortNumber() const;

    LockedByteQueue& ModuleQueue() { return moduleQueue_; }
    const DeviceClock& GetDeviceClock() const { return deviceClock_; }
    void SetDeviceClock(const DeviceClock& clock) { deviceClock_ = clock; }

private:
    int Transmit(uint8_t* frame, size_t length, uint32_t timeoutMs, uint8_t address = 0xFF);
    int SendBlock(uint8_t code, uint32_t address, size_t n, const uint8_t* bytes, uint32_t timeoutMs);
    int64_t Identification(const uint8_t* frame);
    void ReadClock(const uint8_t* frame);
    int64_t ModuleData(const uint8_t* frame);
    int ChannelOf(int channel) const;

    enum class Goodbye { None, Pending, Done };

    ConsoleLink* serialLink_ = nullptr;
    ConsoleLink* udpLink_ = nullptr;
    Goodbye goodbye_ = Goodbye::None;
    LockedByteQueue moduleQueue_;
    DeviceClock deviceClock_;
    Sleeper sleep_;
    // Requests sent with time-out 0: their replies complete no queued request.
    UnawaitedReplies unawaited_{std::chrono::milliseconds(kRequestTimeoutMs)};
    // Pushed states posted and not yet handled (bit = message number).
    std::atomic<uint64_t> notifyPending_{0};
};

} // namespace zep
