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

// Message numbers (request code & 0x3F, reply code - 0x80): what a reply is, for the function layer,
// the links and the window.
enum MessageNumber : uint8_t {
    kMsgSystemCommand = 0,
    kMsgStatus = 1,         // 0x81: the status record, unasked too
    kMsgDeviceRecord = 2,   // 0x82: the device record
    kMsgLevels = 3,         // 0x83: channel levels and mutes, unasked too
    kMsgNetworkStatus = 4,  // 0x84: the network link state
    kMsgIdentify = 5,       // 0x85: unit name and firmware
    kMsgLightStatus = 8,    // 0x88: the light module records
    kMsgDoorStatus = 9,     // 0x89: the door status record
    kMsgReadBlock = 10,     // 0x8A: a block of settings (also announced by the console)
    kMsgWriteBlock = 11,
    kMsgClock = 12,
    kMsgSetClock = 13,
    kMsgFlashData = 14,     // 0x8E: a firmware block taken; the value asks for the next offset
    kMsgFlashStart = 15,    // 0x8F: the end of a firmware upload, with the console's verdict
    kMsgHello = 16,
    kMsgModuleData = 48,    // 0xB0: what a device on a console port answered
};

// States the console pushes unasked, as often as it likes, and the utility only shows from the
// image: the newest one is all that counts.
constexpr bool IsPushedState(uint8_t messageNumber) {
    return messageNumber == kMsgStatus || messageNumber == kMsgLevels || messageNumber == kMsgNetworkStatus ||
           messageNumber == kMsgLightStatus || messageNumber == kMsgDoorStatus;
}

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

} // namespace zep
