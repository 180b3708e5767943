/*
 * Builds request frames, sends them over the active serial or UDP link, and decodes replies into
 * the link's settings image and LinkInformation. HandleReceived decodes a frame through RxD,
 * completes the awaited request, and posts one consoleReply per frame (one per kind for pushed
 * states) for ConnectionSession to take. A hello answer or an identification starts the read-all,
 * which ReadAllStep walks entry by entry from the block replies until the end marker. OnRxTimeout
 * decides per request whether to resend or give up, and disconnecting sends a goodbye before every
 * link is closed.
 */
#include "protocol/ConsoleFunctions.h"

#include "common/DebugLog.h"
#include "common/LittleEndian.h"
#include "common/TextConversion.h"
#include "protocol/CommandCatalogue.h"
#include "protocol/FrameCodec.h"
#include "protocol/SettingsMap.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace zep {
// The default sleep really waits; it is used to pause after a queued goodbye in Disconnect.
ConsoleFunctions::ConsoleFunctions()
    : sleep_([](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }) {
    moduleQueue_.Clear();
}

ConsoleFunctions::~ConsoleFunctions() = default;

// ---------------------------------------------------------------------------------------------
// Requests

int ConsoleFunctions::Transmit(uint8_t* frame, size_t length, uint32_t timeoutMs, uint8_t address) {
    ConsoleLink* link = ActiveLink();
    // Requests are refused without a link and while a goodbye is pending or done, so nothing
    // follows the goodbye frame.
    if (link == nullptr || goodbye_ != Goodbye::None) return 0; // nothing after the goodbye
    BuildFrame(address, link->linkInfo.address, frame, length);
    const uint8_t messageNumber = RequestMessageNumber(frame[2]);
    const int sent = link->TxD(messageNumber, length, frame, timeoutMs);
    // A request sent without a reply time-out is recorded as unawaited, so its reply does not
    // complete whichever request the link is waiting on.
    if (sent == 1 && timeoutMs == 0) unawaited_.Sent(messageNumber);
    return sent;
}

int ConsoleFunctions::SendBlock(uint8_t code, uint32_t address, size_t n, const uint8_t* bytes,
                           uint32_t timeoutMs) {
    // The length field is 16 bits, so an empty run or one above 0xFFFF is refused.
    if (n == 0 || n > 0xFFFF) return 0;
    // The layout is code at byte 2, address at bytes 3 to 6, length at bytes 7 and 8, and the data
    // from byte 9. The first two bytes and the last two stay zero here.
    std::vector<uint8_t> frame(11 + n);
    frame[2] = code;
    PutU32(&frame[3], address);
    PutU16(&frame[7], static_cast<uint32_t>(n));
    std::memcpy(&frame[9], bytes, n);
    return Transmit(frame.data(), frame.size(), timeoutMs);
}

int ConsoleFunctions::ReadBlock(uint16_t length, uint32_t address) {
    if (length == 0) return 0;
    uint8_t frame[11] = {0, 0, kReqReadBlock};
    PutU32(&frame[3], address);
    PutU16(&frame[7], length);
    return Transmit(frame, sizeof frame, kRequestTimeoutMs);
}

int ConsoleFunctions::WriteBlock(uint32_t address, size_t n, const uint8_t* bytes, uint32_t timeoutMs) {
    return SendBlock(kReqWriteBlock, address, n, bytes, timeoutMs);
}

int ConsoleFunctions::SendFlashData(uint32_t address, size_t n, const uint8_t* bytes) {
    return SendBlock(kReqFlashData, address, n, bytes, kRequestTimeoutMs);
}

int ConsoleFunctions::StartFlashUpdate(uint32_t size) {
    uint8_t frame[9] = {0, 0, kReqFlashStart};
    PutU32(&frame[3], size);
    return Transmit(frame, sizeof frame, kRequestTimeoutMs);
}

int ConsoleFunctions::SendSimple(uint8_t messageNumber, uint8_t value) {
    uint8_t frame[6] = {0, 0, static_cast<uint8_t>(0x40 + messageNumber), value};
    return Transmit(frame, sizeof frame, kRequestTimeoutMs);
}

int ConsoleFunctions::RequestDeviceInfo() {
    uint8_t frame[5] = {0, 0, kReqDeviceInfo};
    return Transmit(frame, sizeof frame, kRequestTimeoutMs);
}

int ConsoleFunctions::Identify(uint8_t address) {
    uint8_t frame[5] = {0, 0, kReqIdentify};
    return Transmit(frame, sizeof frame, kRequestTimeoutMs, address);
}

int ConsoleFunctions::RequestClock() {
    uint8_t frame[5] = {0, 0, kReqClock};
    return Transmit(frame, sizeof frame, kRequestTimeoutMs);
}

int ConsoleFunctions::SetClock() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return SetClockAt(local);
}

int ConsoleFunctions::SetClockAt(const std::tm& localTime) {
    uint8_t frame[12] = {0,
                         0,
                         kReqSetClock,
                         static_cast<uint8_t>(localTime.tm_year + 1900 - 2000),
                         static_cast<uint8_t>(localTime.tm_mon + 1),
                         static_cast<uint8_t>(localTime.tm_mday),
                         static_cast<uint8_t>(localTime.tm_wday + 1),
                         static_cast<uint8_t>(localTime.tm_hour),
                         static_cast<uint8_t>(localTime.tm_min),
                         static_cast<uint8_t>(localTime.tm_sec)};
    return Transmit(frame, sizeof frame, kRequestTimeoutMs);
}

int ConsoleFunctions::SetClockControl(bool enable) {
    uint8_t frame[12] = {0, 0, kReqSetClock};
    // Enabling puts the marker where SetClockAt puts the date and time; disabling sends those
    // bytes as zeros.
    if (enable) std::copy(kRtcEnableMarker.begin(), kRtcEnableMarker.end(), &frame[3]);
    return Transmit(frame, sizeof frame, kRequestTimeoutMs);
}

int ConsoleFunctions::SetSystemPower(bool on, bool startMode2) {
    uint8_t frame[7] = {0, 0, kReqSystemPower, 1,
                        static_cast<uint8_t>((startMode2 ? 0x80 : 0) | (on ? 0x01 : 0))};
    return Transmit(frame, sizeof frame, kRequestTimeoutMs);
}

int ConsoleFunctions::MotorControl(uint8_t select, uint8_t action) {
    uint8_t frame[7] = {0, 0, kReqMotor, select, action};
    return Transmit(frame, sizeof frame, kRequestTimeoutMs);
}

int ConsoleFunctions::SetOutput(uint8_t number, uint8_t value) {
    uint8_t frame[8] = {0, 0, kReqOutput, number, 0x3F, value};
    return Transmit(frame, sizeof frame, kRequestTimeoutMs);
}

int ConsoleFunctions::SetDoorLock(uint8_t mask, uint8_t state) {
    uint8_t frame[7] = {0, 0, kReqDoorLock, mask, state};
    return Transmit(frame, sizeof frame, kRequestTimeoutMs);
}

int ConsoleFunctions::ProjectorCommand(int target, uint8_t action) {
    static constexpr uint8_t kCodes[] = {kReqProjectorAll, kReqProjector1, kReqProjector2};
    // The target indexes kCodes: 0 is all projectors, 1 and 2 are single ones. Anything else is
    // refused.
    if (target < 0 || target > 2) return 0;
    uint8_t frame[6] = {0, 0, kCodes[target], action};
    return Transmit(frame, sizeof frame, kRequestTimeoutMs);
}

int ConsoleFunctions::ProjectorPower(int target, int state) {
    // Any state other than 0 or 1 toggles. The image's status bit is 0x02 for projector 1 and 0x40
    // for projector 2. Target 0 has no bit, so it always turns on.
    if (state != 0 && state != 1) {
        const uint8_t* image = GetSettingsImage();
        const uint8_t status = image ? image[kImgProjectorStatus] : 0;
        const uint8_t bit = target == 1 ? 0x02 : target == 2 ? 0x40 : 0x00;
        state = (status & bit) ? 0 : 1; // off (or "all") → on, on → off
    }
    return ProjectorCommand(target, static_cast<uint8_t>(state));
}

int ConsoleFunctions::SelectMode(uint8_t code) {
    uint8_t frame[7] = {0, 0, kReqSelectMode, code, 0};
    return Transmit(frame, sizeof frame, kRequestTimeoutMs);
}

int ConsoleFunctions::SelectModeIndex(int index) {
    // Bits 0 and 1 are kept and bit 2 moves to bit 4, so index 5 becomes 0x11 and index 6 becomes
    // 0x12.
    return SelectMode(static_cast<uint8_t>((index & 3) | ((index & 4) << 2)));
}

int ConsoleFunctions::ChannelOf(int channel) const {
    // Channel 0 means the current source: bits 1 and 2 of that image byte plus one. For example,
    // 0x04 gives channel 3. Without an image it falls back to channel 1.
    if (channel != 0) return channel;
    const uint8_t* image = GetSettingsImage();
    return image ? ((image[kImgCurrentSource] >> 1) & 0x03) + 1 : 1;
}

int ConsoleFunctions::SetChannelLevel(int channel, uint8_t value) {
    channel = ChannelOf(channel);
    if (channel < 1 || channel > 6) return 0;
    // The frame carries the channel counted from 0.
    uint8_t frame[8] = {0, 0, kReqChannelLevel, static_cast<uint8_t>(channel - 1), 0, value};
    return Transmit(frame, sizeof frame, kRequestTimeoutMs);
}

int ConsoleFunctions::SetChannelMute(int channel, int mode) {
    channel = ChannelOf(channel);
    if (channel < 1 || channel > 6) return 0;
    // Bit 7 of the level stored in the image is what changes: mode 0 clears it, mode 1 sets it,
    // and any other mode flips it. The other bits are sent back unchanged.
    uint8_t level = GetChannelLevel(channel);
    if (mode == 0) {
        level &= 0x7F;
    } else if (mode == 1) {
        level |= 0x80;
    } else {
        level ^= 0x80;
    }
    return SetChannelLevel(channel, level);
}

int ConsoleFunctions::IrLearn(uint8_t group, uint8_t operation, uint8_t mask) {
    // The group goes in the high nibble and only the low four bits of the mask are kept.
    uint8_t frame[7] = {0, 0, kReqIrLearn, operation, static_cast<uint8_t>((group << 4) | (mask & 0x0F))};
    return Transmit(frame, sizeof frame, kRequestTimeoutMs);
}

int ConsoleFunctions::RouteHdmi(uint8_t output, uint8_t input) {
    uint8_t frame[7] = {0, 0, kReqHdmiRoute, output, input};
    return Transmit(frame, sizeof frame, kRequestTimeoutMs);
}

// ---------------------------------------------------------------------------------------------
// Receive side

size_t ConsoleFunctions::HandleReceived(const uint8_t* data, size_t available) {
    uint8_t messageNumber = 0;
    int64_t value = 0;
    const size_t length = RxD(data, available, messageNumber, value);
    // A result at or below kFrameGarbage is not a decoded frame; it is returned as is, with no
    // request completed and nothing posted.
    if (length <= kFrameGarbage) return length;
    // A reply the unawaited record claims belongs to a request sent without a time-out, so it
    // leaves the awaited request alone.
    if (!unawaited_.Claim(messageNumber)) CompleteRequest(messageNumber);
    ConsoleLink* link = ActiveLink();
    if (link == nullptr || link->notifyTarget == nullptr) return length;
    if (IsPushedState(messageNumber)) {
        // A console that floods its status must not flood the window: one notification per kind.
        const uint64_t bit = uint64_t{1} << (messageNumber & 0x3F);
        // fetch_or returns the earlier bits. If this kind's bit was already set, its notification
        // is still queued and nothing more is posted until NotificationTaken clears the bit.
        // Message numbers share bits modulo 64.
        if (notifyPending_.fetch_or(bit) & bit) return length;
    }
    link->notifyTarget->Post(Messages().consoleReply, messageNumber, value);
    return length;
}

void ConsoleFunctions::NotificationTaken(uint8_t messageNumber) {
    notifyPending_.fetch_and(~(uint64_t{1} << (messageNumber & 0x3F)));
}

void ConsoleFunctions::CompleteRequest(uint8_t messageNumber) {
    ConsoleLink* link = ActiveLink();
    // Only the reply to the awaited message ends the wait. A hello reply while the goodbye is
    // pending marks the goodbye done.
    if (link == nullptr || messageNumber != link->expectedMessage.load()) return;
    if (messageNumber == kMsgHello && goodbye_ == Goodbye::Pending) goodbye_ = Goodbye::Done;
    link->replyReceived = true;
    link->retryCount = 0;
    link->expectedMessage = 0;
    link->replyEvent.Set();
}

size_t ConsoleFunctions::RxD(const uint8_t* data, size_t available, uint8_t& messageNumber, int64_t& value) {
    messageNumber = 0;
    const size_t length = DecodeFrame(data, available);
    if (length <= kFrameGarbage) return length;

    const uint8_t code = data[2];
    // Reply code 0x80 is not logged.
    if (code != 0x80) LogFrame("ConsoleFunctions::RxD", static_cast<uint8_t>(code - 0x80), data, length);

    ConsoleLink* link = ActiveLink();
    uint8_t* image = link ? link->image.data() : nullptr;
    auto copyToImage = [&](size_t offset, const uint8_t* from, size_t n) {
        if (image) std::memcpy(image + offset, from, n);
    };

    switch (code) {
    case 0x80:
    case 0x8F:
        value = data[3];
        break;
    case 0x81:
        // Reply 0x81 writes the same 16 payload bytes at offset 0 and at the device record.
        copyToImage(0, data + 3, 16);
        copyToImage(kImgDeviceRecord, data + 3, 16);
        if (link) link->linkInfo.status = data[17];
        break;
    case 0x82:
        // Reply 0x82 writes the 72-byte record first and then its first 16 bytes at offset 0.
        // Without an identified unit, it asks for an identification.
        copyToImage(kImgDeviceRecord, data + 3, 72);
        copyToImage(0, data + 3, 16);
        if (link) {
            link->linkInfo.status = data[17];
            if (link->linkInfo.address == 0) Identify(kUnitIdentified);
        }
        break;
    case 0x83:
        copyToImage(kImgChannelLevels, data + 3, 7);
        break;
    case 0x84:
        copyToImage(873, data + 3, 1);
        break;
    case 0x85:
        value = Identification(data);
        break;
    case 0x88:
        copyToImage(880, data + 3, 18);
        break;
    case 0x89:
        copyToImage(874, data + 3, 6);
        break;
    case 0x8A: {
        const uint32_t address = GetU32(data + 3);
        if (link) StoreBlock(link->image, address, GetU16(data + 7), data + 9);
        // The block address becomes the notification's value, which ConnectionSession passes to
        // ReadAllStep.
        value = address;
        break;
    }
    case 0x8C:
    case 0x8D:
        ReadClock(data);
        break;
    case 0x8E:
        value = GetU32(data + 3);
        break;
    case 0x90:
        // The value is 1 only when no unit is identified yet, which is the one case
        // ConnectionSession treats as the console answering.
        if (data[3] == 1 && link && link->linkInfo.address == 0) {
            value = 1;
            Identify(kUnitIdentified);
        }
        break;
    case 0xA0:
        if (data[3] == 0x02 || data[3] == 0x41) {
            const int group = data[4] >> 4;
            // Each of the low four bits of byte 4 requests one 128-byte block. For group 1 and bit
            // 2 the address is (4 + 2 + 124) × 128 = 16640.
            for (int k = 0; k < 4; ++k) {
                if (data[4] & (1 << k)) ReadBlock(128, static_cast<uint32_t>((group * 4 + k + 124) * 128));
            }
        }
        break;
    case 0xB0:
        value = ModuleData(data);
        break;
    default:
        break;
    }
    // Every decoded frame, including unknown codes, is reported under its code minus 0x80.
    messageNumber = static_cast<uint8_t>(code - 0x80);
    return length;
}

int64_t ConsoleFunctions::Identification(const uint8_t* frame) {
    ConsoleLink* link = ActiveLink();
    if (link == nullptr) return 0;
    LinkInformation& info = link->linkInfo;

    const char* name = reinterpret_cast<const char*>(frame + 3);
    const size_t nameLength = strnlen(name, 20);
    std::u16string unitName = FromAnsi(std::string_view(name, nameLength));
    // The name is cut to 19 characters so the zero-filled 20-character fields always end in a
    // null.
    unitName.resize(std::min<size_t>(unitName.size(), 19));

    int64_t value = 0;
    auto keep = [&](char16_t (&field)[20], uint8_t (&version)[4]) {
        std::fill(std::begin(field), std::end(field), u'\0');
        std::copy(unitName.begin(), unitName.end(), field);
        std::copy(frame + 23, frame + 27, version);
    };
    // The first identification takes the unit's address from frame byte 1. A second unit is kept
    // only when the first is kUnitFirst and the frame comes from kUnitSecond; any other case
    // returns 0.
    if (info.address == 0) {
        info.address = frame[1];
        keep(info.name1, info.version1);
        value = kValueFirstUnit;
    } else if (info.address == kUnitFirst && frame[1] == kUnitSecond) {
        keep(info.name2, info.version2);
        value = kValueSecondUnit;
    }

    // Before the read-all is complete, firmware older than kSettings returns kValueFirmwareTooOld
    // instead of starting a read. Otherwise the address is cleared, so IsDeviceReady stays false
    // until the identification after the read-all.
    if (info.readAllComplete == 0) {
        if (FirmwareVersion::From(frame + 23) < firmware::kSettings) {
            value = kValueFirmwareTooOld;
        } else {
            info.address = 0; // learnt again from the identification after the read-all
            ReadAllStep(-1, false);
        }
    }
    return value;
}

void ConsoleFunctions::ReadClock(const uint8_t* frame) {
    const uint8_t year = frame[3], month = frame[4], day = frame[5];
    // A zero month or day, or any of the no-clock markers, clears the stored clock rather than
    // keeping a partial date.
    if (month == 0 || day == 0 || year == kNoClockYear || month == kNoClockMonth || day == kNoClockDay) {
        deviceClock_ = {};
        return;
    }
    deviceClock_.year = static_cast<uint16_t>(2000 + year);
    deviceClock_.month = month;
    deviceClock_.day = day;
    deviceClock_.dayOfWeek = static_cast<uint16_t>(frame[6] - 1);
    deviceClock_.hour = frame[7];
    deviceClock_.minute = frame[8];
    deviceClock_.second = frame[9];
    deviceClock_.milliseconds = 0;
}

int64_t ConsoleFunctions::ModuleData(const uint8_t* frame) {
    const uint8_t mainId = frame[3], moduleId = frame[4];
    const uint16_t n = static_cast<uint16_t>(GetU16(frame + 5));
    uint8_t kind = 0;
    // The kind is taken from either id; neither matching leaves 0.
    if (mainId == kModuleKindProjector1 || moduleId == kModuleKindProjector1) {
        kind = kModuleKindProjector1;
    } else if (mainId == kModuleKindProjector2 || moduleId == kModuleKindProjector2) {
        kind = kModuleKindProjector2;
    }
    // Each queue entry is the kind, the payload length low byte first, and then the payload. For
    // example, 300 bytes give the header {kind, 0x2C, 0x01}.
    const uint8_t header[3] = {kind, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)};
    moduleQueue_.Append(header, sizeof header);
    moduleQueue_.Append(frame + 7, n);
    if (DebugLogEnabled()) {
        DebugLog(true, "ConsoleFunctions::ModuleData [MAIN:0x%.2X][MODULE:0x%.2X][%.3d] >>%s\n", mainId,
                 moduleId, n, HexBytes(frame + 7, n).c_str());
    }
    return kind;
}

void ConsoleFunctions::OnRxTimeout(uint8_t messageNumber, uint64_t wParam) {
    DebugLog(true, "OnRxTimeout = 0x%.2X\n", static_cast<unsigned>(wParam));
    ConsoleLink* link = ActiveLink();
    if (link == nullptr) return;

    // The retry count is worked on as a copy and stored back at the end. handled becomes
    // replyReceived.
    int count = link->retryCount;
    bool handled = false;
    // Giving up resets the count and tells the owner through consoleTimeout. lParam 0, kMsgHello
    // and kMsgReadBlock become OnGivenUp, OnNotFound and OnStoppedAnswering in ConnectionSession.
    auto giveUp = [&](int64_t lParam) {
        count = 0;
        handled = true;
        if (link->notifyTarget) link->notifyTarget->Send(Messages().consoleTimeout, wParam, lParam);
    };

    if (messageNumber == kMsgHello && goodbye_ == Goodbye::Pending) {
        goodbye_ = Goodbye::Done; // an unanswered goodbye ends the conversation all the same
        handled = true;
    } else if (messageNumber == kMsgHello) {
        // One lost datagram must not make a console look absent: the hello goes out again.
        if (++count >= kHelloTries) giveUp(kMsgHello);
    } else if (messageNumber == kMsgFlashData) {
        // A missed firmware block is given up at once, with no retry.
        giveUp(kMsgFlashData);
    } else if (messageNumber == kMsgReadBlock && link->linkInfo.readAllComplete == 0) {
        // A lost block of the read-all is asked for again through short losses; a console that
        // lets the same block go unanswered this often has stopped answering.
        if (++count >= kBlockReadTries) {
            giveUp(kMsgReadBlock);
        } else {
            // A resend keeps readAllIndex, so the same block is asked for again.
            ReadAllStep(-1, true);
            handled = true;
        }
    } else {
        // Every other request, a block read after the read-all too (the code blocks a learn or erase
        // announces): the link sends the same request again until three misses give up.
        bool counted = false;
        // An identify while a unit is identified counts twice: it is given up silently sooner.
        if (messageNumber == kMsgIdentify && link->linkInfo.address != 0) {
            // Starting from 0, the first miss takes the count to 2. The second miss reaches 3 on
            // the first increment and is dropped without any consoleTimeout.
            if (++count >= 3) {
                count = 0;
                handled = true;
                counted = true;
            }
        }
        if (!counted && ++count >= 3) giveUp(0);
    }

    link->replyReceived = handled;
    link->retryCount = count;
    if (link->Kind() == LinkKind::Udp) link->replyEvent.Set();
}

void ConsoleFunctions::Disconnect() {
    // The sleep gives a queued goodbye time to go out before the links close.
    if (BeginDisconnect()) sleep_(kGoodbyeWait);
    FinishDisconnect();
}

bool ConsoleFunctions::BeginDisconnect() {
    // goodbye_ is cleared first because Transmit refuses every request while it is anything but
    // None.
    goodbye_ = Goodbye::None;
    ConsoleLink* link = ActiveLink();
    // A console that has named itself is in a conversation, also while its settings are read (the
    // unit is identified again only after the read-all): it is told goodbye either way.
    if (link == nullptr || (link->linkInfo.address == 0 && link->linkInfo.name1[0] == u'\0')) return false;
    link->SetKeepAlive(false);
    const bool queued = SendGoodbye() == 1;
    link->ClearState(); // the console is no longer ready; the goodbye frame is already built
    // A goodbye that could not be queued counts as done, and Disconnect does not wait.
    goodbye_ = queued ? Goodbye::Pending : Goodbye::Done;
    return queued;
}

void ConsoleFunctions::FinishDisconnect() {
    // Both links are closed whichever one is active, and both pointers are cleared, so ActiveLink
    // finds none afterwards.
    for (ConsoleLink* link : {serialLink_, udpLink_}) {
        if (link == nullptr) continue;
        link->ClearState();
        link->DiscardQueued();
        link->SetKeepAlive(false);
        link->CloseLink();
    }
    serialLink_ = nullptr;
    udpLink_ = nullptr;
    goodbye_ = Goodbye::None;
    moduleQueue_.Clear();
    unawaited_.Clear();
    notifyPending_ = 0; // a notification still on its way finds nothing to take
}

// ---------------------------------------------------------------------------------------------
// Settings image and read-all

void ConsoleFunctions::ReadAllStep(int64_t address, bool resend) {
    ConsoleLink* link = ActiveLink();
    if (link == nullptr) return;
    LinkInformation& info = link->linkInfo;

    // A negative address starts the read-all from entry 0. With resend set, it asks for the
    // current entry again instead. The clamp keeps the table index in range.
    if (address < 0) {
        if (!resend) {
            info.readAllIndex = 0;
            info.readAllComplete = 0;
        }
        const int index = std::clamp(static_cast<int>(info.readAllIndex), 0, kReadAllEntries - 1);
        ReadBlock(kReadAllTable[index].length, kReadAllTable[index].address);
        return;
    }

    // The end marker completes the read-all. It asks for the clock only on firmware from kClock
    // onward, then asks for the device information and turns the keep-alive on.
    if (info.readAllComplete == 0 && address == kReadAllEndMarker) {
        info.readAllIndex = 0;
        info.readAllComplete = 1;
        if (FirmwareVersion::From(info.version1) >= firmware::kClock) RequestClock();
        RequestDeviceInfo();
        link->SetKeepAlive(true);
        return;
    }

    for (int i = 0; i < kReadAllEntries; ++i) {
        if (kReadAllTable[i].address != address) continue;
        info.readAllIndex = i + 1;
        // After the last entry nothing is sent, and a reply whose address matches no entry sends
        // nothing either.
        if (info.readAllIndex > kReadAllEntries - 1) return;
        const ReadAllEntry& next = kReadAllTable[info.readAllIndex];
        ReadBlock(next.length, next.address);
    }
}

int ConsoleFunctions::WriteImageRange(size_t blockBase, size_t field, size_t n, uint32_t timeoutMs) {
    const int64_t base = BlockAddressOf(blockBase);
    const uint8_t* image = GetSettingsImage();
    // An image offset maps to a console address as the block's address plus the offset's distance
    // from blockBase. It is refused when blockBase has no address, there is no image, the field
    // lies before the block, or the run passes the image's end.
    if (base < 0 || image == nullptr || field < blockBase || field + n > kSettingsImageSize) return 0;
    return WriteBlock(static_cast<uint32_t>(base + static_cast<int64_t>(field - blockBase)), n, image + field,
                      timeoutMs);
}

uint8_t* ConsoleFunctions::GetSettingsImage() const {
    ConsoleLink* link = ActiveLink();
    return link ? link->image.data() : nullptr;
}

LinkInformation* ConsoleFunctions::GetLinkInfo() const {
    ConsoleLink* link = ActiveLink();
    return link ? &link->linkInfo : nullptr;
}

bool ConsoleFunctions::IsDeviceReady() const {
    const LinkInformation* info = GetLinkInfo();
    // The address is cleared while the read-all runs, so this is false until the identification
    // after it.
    return info != nullptr && info->address != 0;
}

FirmwareVersion ConsoleFunctions::Firmware() const {
    const LinkInformation* info = GetLinkInfo();
    return info ? FirmwareVersion::From(info->version1) : FirmwareVersion{};
}

int ConsoleFunctions::ModelCode() const {
    const uint8_t* image = GetSettingsImage();
    return ModelCodeOf(image ? image[kImgModelByte] : 0);
}

ConsoleFacts ConsoleFunctions::Facts() const {
    const uint8_t* image = GetSettingsImage();
    return {.firmware = Firmware(),
            .modelByte = image ? image[kImgModelByte] : uint8_t{0},
            .unit = image ? image[kImgUnitKind] : uint8_t{0}};
}

uint8_t ConsoleFunctions::GetChannelLevel(int channel) const {
    const uint8_t* image = GetSettingsImage();
    channel = ChannelOf(channel);
    if (image == nullptr || channel < 1 || channel > 6) return 0;
    // Channels 1 to 6 index the last six of the seven bytes stored by reply 0x83.
    return image[kImgChannelLevels + channel];
}

// Only a serial link has a port number; otherwise the result is 0.
int ConsoleFunctions::ConnectedPortNumber() const { return serialLink_ ? serialLink_->OpenPortNumber() : 0; }

} // namespace zep
