#pragma once
// Request codes the utility sends and the values both the utility and a console agree on.

#include <array>
#include <cstdint>

namespace zep {

// Request codes. The reply to a request carries 0x80 | (code & 0x3F).
enum RequestCode : uint8_t {
    kReqReadBlock = 0x0A,
    kReqWriteBlock = 0x0B,
    kReqFlashData = 0x0E,
    kReqFlashStart = 0x0F,
    kReqSystemCommand = 0x40, // payload byte: 0 keep-alive, 1 after import, 2 factory reset, ...
    kReqDeviceInfo = 0x42,
    kReqIdentify = 0x45,
    kReqClock = 0x4C,
    kReqSetClock = 0x4D,
    kReqHello = 0x50, // payload 1 hello, 0 goodbye
    kReqSystemPower = 0x51,
    kReqMotor = 0x52,
    kReqOutput = 0x53,
    kReqDoorLock = 0x54,
    kReqProjectorAll = 0x55,
    kReqSelectMode = 0x56,
    kReqChannelLevel = 0x57,
    kReqProjector1 = 0x5A,
    kReqProjector2 = 0x5B,
    kReqScreenSaverPreview = 0x5F,
    kReqIrLearn = 0x60,
    kReqProtocolTest = 0x61,
    kReqHdmiRoute = 0x6A,
};

// Message numbers (request code & 0x3F) the function layer and the links treat specially.
enum MessageNumber : uint8_t {
    kMsgSystemCommand = 0,
    kMsgDeviceRecord = 2,
    kMsgIdentify = 5,
    kMsgReadBlock = 10,
    kMsgWriteBlock = 11,
    kMsgClock = 12,
    kMsgSetClock = 13,
    kMsgFlashData = 14,
    kMsgFlashStart = 15,
    kMsgHello = 16,
};

// System command actions (request 0x40).
enum SystemAction : uint8_t {
    kSysKeepAlive = 0,
    kSysAfterImport = 1,
    kSysFactoryReset = 2,
    kSysFactoryShippingState = 4,
    kSysSaveAsFactorySet = 5,
    kSysModuleFactoryReset = 0x12,
    kSysReset = 0x13,
    kSysRemoveUserFactorySet = 0x15,
};

// The console's answer to a system command carries this bit when factory data was involved.
constexpr uint8_t kFactoryDataResultBit = 0x10;

// The set-clock payload (bytes 3..5) that enables the console's real-time clock. It can never be a
// date: its month byte is above 12 and its day byte above 31. Three zero bytes initialise the clock.
constexpr std::array<uint8_t, 3> kRtcEnableMarker{0xE5, 0xEE, 0xEF};

// A clock reply carrying these bytes (or a month or day of 0) means "no valid clock".
constexpr uint8_t kNoClockYear = 0xC1;
constexpr uint8_t kNoClockMonth = 0xC2;
constexpr uint8_t kNoClockDay = 0xC3;

// Firmware versions, big-endian as the console sends them.
constexpr uint32_t kFirstReadableFirmware = 0x02000000; // older consoles only get the update page
constexpr uint32_t kFirstFirmwareWithClock = 0x01090000;

} // namespace zep
