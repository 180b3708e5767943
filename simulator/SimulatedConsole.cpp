/*
 * Answers requests as the console does. HandleRequest checks the unit, takes lock_ and dispatches
 * by code to block reads and writes, firmware flashing, system commands, the clock, infrared
 * learning and operation requests. It returns the reply frames in sending order. The record the
 * console reports is record_ with state_'s fields written over it by RecordLocked. Operations
 * change state_ through ApplyOperation, and Report turns their effect into status reply codes that
 * StatusFrameLocked builds. The write observer runs after the lock is released.
 */
#include "simulator/SimulatedConsole.h"

#include "common/LittleEndian.h"
#include "protocol/CommandCatalogue.h"
#include "protocol/FrameCodec.h"
#include "protocol/SettingsMap.h"
#include "simulator/ProjectorPeer.h"
#include "simulator/ReportedState.h"

#include <algorithm>
#include <ctime>

namespace zep::sim {
namespace {

// Little-endian: 0x00001234 appends 34 12 00 00.
void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Device record positions (image offset 850 + index); those of the console's state are in ConsoleState.h.
constexpr size_t kRecFactorySet = 10; // bit 0: a user factory-reset set is stored
constexpr size_t kRecStatus = 14;    // frame byte 17 of 0x81 / 0x82
constexpr size_t kRecModel = 15;
constexpr size_t kRecLevels = record::kLevels; // 7 bytes, reply 0x83 (level of channel c at 16 + c)
constexpr size_t kRecStatusByte = 23; // reply 0x84

} // namespace

SimulatedConsole::SimulatedConsole(ConsoleConfig config)
    : config_(std::move(config)), clockValid_(config_.clockValid), clockFields_(config_.clockFields),
      wallClock_([] { return std::chrono::system_clock::now(); }), flash_(config_.flash, config_.acceptFirmware) {
    const ConsoleIdentity& id = config_.identity;
    uint8_t head[2] = {id.unitByte, static_cast<uint8_t>(id.secondUnit ? 0x04 : 0x00)};
    memory_.Write(0x000, head, sizeof head);
    SetFactoryNetwork(memory_, id.mac);
    // Taken after the head bytes and network block are written, so restoring the shipping set
    // keeps them; the user factory set starts as the same image.
    shippingSet_ = memory_.Snapshot();
    factorySet_ = shippingSet_;
    record_[kRecStatus] = id.statusByte;
    record_[kRecModel] = id.modelByte;
    SeedLampHours(record_);
}

// record_ holds the bytes state_ does not own; the copy gets state_'s fields written over them.
// Callers hold lock_.
RecordBytes SimulatedConsole::RecordLocked() const {
    RecordBytes rec = record_;
    state_.WriteTo(rec);
    return rec;
}

RecordBytes SimulatedConsole::DeviceRecord() const {
    std::lock_guard guard(lock_);
    return RecordLocked();
}

void SimulatedConsole::SetDeviceRecordByte(size_t index, uint8_t value) {
    std::lock_guard guard(lock_);
    // An index past the record is ignored.
    if (index >= record_.size()) return;
    // Folding state_ in first keeps its bytes current, and reading state_ back lets a byte the
    // state owns change the state itself.
    record_ = RecordLocked();
    record_[index] = value;
    state_ = ConsoleState::ReadFrom(record_);
}

ConsoleState SimulatedConsole::State() const {
    std::lock_guard guard(lock_);
    return state_;
}

std::vector<uint8_t> SimulatedConsole::Operate(uint8_t code, std::span<const uint8_t> payload) {
    std::lock_guard guard(lock_);
    return Report(ApplyOperation(code, payload));
}

void SimulatedConsole::SetStateLog(std::function<void(const std::string& line)> sink) {
    std::lock_guard guard(lock_);
    stateLog_ = std::move(sink);
}

size_t SimulatedConsole::FirmwareBytesReceived() const {
    std::lock_guard guard(lock_);
    return flash_.BytesReceived();
}

std::vector<uint8_t> SimulatedConsole::InstalledFirmware(uint8_t& unit) const {
    std::lock_guard guard(lock_);
    unit = flash_.InstalledUnit();
    return flash_.Installed();
}

std::chrono::milliseconds SimulatedConsole::ReplyDelay(uint8_t requestCode) const {
    std::lock_guard guard(lock_);
    // Only flash data acknowledgements are delayed, by what the flash model asks.
    return requestCode == kReqFlashData ? flash_.AckDelay() : std::chrono::milliseconds(0);
}

void SimulatedConsole::SetWriteObserver(std::function<void()> observer) {
    std::lock_guard guard(lock_);
    writeObserver_ = std::move(observer);
}

void SimulatedConsole::SetWallClock(std::function<std::chrono::system_clock::time_point()> clock) {
    std::lock_guard guard(lock_);
    wallClock_ = std::move(clock);
}

Frame SimulatedConsole::Reply(uint8_t unit, uint8_t code, const std::vector<uint8_t>& payload) const {
    Frame frame(kFrameOverhead + payload.size());
    frame[2] = code;
    std::copy(payload.begin(), payload.end(), frame.begin() + 3);
    BuildFrame(unit, unit, frame.data(), frame.size());
    return frame;
}

std::vector<Frame> SimulatedConsole::HandleRequest(const uint8_t* frame, size_t length) {
    std::vector<Frame> replies;
    if (length < kFrameOverhead) return replies;
    const uint8_t unit = frame[1];
    const uint8_t code = frame[2];
    if (unit == kUnitSecond && !config_.identity.secondUnit) return replies; // nobody there
    // Copied under the lock and called after it is released, so the observer runs without lock_
    // held.
    std::function<void()> notifyWrite;
    {
        std::lock_guard guard(lock_);
        switch (code) {
        case kReqReadBlock:
            // A read longer than kLongestBlockRead gets no reply at all.
            if (GetU16(frame + 7) <= kLongestBlockRead) replies.push_back(ReadBlockReply(unit, frame));
            break;
        case kReqWriteBlock:
            // Address at bytes 3-6, count at 7-8, data from byte 9; the reply payload is a single
            // 0.
            memory_.Write(GetU32(frame + 3), frame + 9, GetU16(frame + 7));
            replies.push_back(Reply(unit, ReplyCodeFor(code), {0}));
            notifyWrite = writeObserver_;
            break;
        case kReqFlashData:
            if (Frame reply = FlashDataReply(unit, frame); !reply.empty()) replies.push_back(std::move(reply));
            break;
        case kReqFlashStart:
            replies.push_back(FlashEndReply(unit, frame));
            // A nonzero verdict restores the user factory set when the configuration asks; the
            // size check guards reading the verdict byte.
            if (config_.refusedFirmwareErasesSettings && replies.back().size() > 3 && replies.back()[3] != 0) {
                memory_.Restore(factorySet_);
                notifyWrite = writeObserver_;
            }
            break;
        case kReqSystemCommand:
            replies.push_back(SystemCommandReply(unit, frame[3]));
            // A change of the stored user factory set shows in the status record at once.
            if (frame[3] == kSysFactoryShippingState || frame[3] == kSysSaveAsFactorySet ||
                frame[3] == kSysRemoveUserFactorySet)
                replies.push_back(Reply(unit, 0x81, {record_.begin(), record_.begin() + 16}));
            // Every system command but keep-alive counts as a write for the observer.
            if (frame[3] != kSysKeepAlive) notifyWrite = writeObserver_;
            break;
        case kReqDeviceInfo: {
            // The addresses in use are refreshed from the settings before the whole record goes
            // out as 0x82.
            FillAddressesInUse(record_, memory_);
            const RecordBytes rec = RecordLocked();
            replies.push_back(Reply(unit, 0x82, std::vector<uint8_t>(rec.begin(), rec.end())));
            break;
        }
        case kReqIdentify: replies.push_back(IdentifyReply(unit)); break;
        case kReqClock: replies.push_back(ClockReply(unit, 0x8C)); break;
        case kReqSetClock:
            SetClock(frame + 3);
            replies.push_back(ClockReply(unit, 0x8D));
            break;
        case kReqHello: replies.push_back(Reply(unit, 0x90, {frame[3]})); break;
        case kReqIrLearn:
            replies.push_back(Reply(unit, ReplyCodeFor(code), LearnOrEraseIrCodes(memory_, frame[3], frame[4])));
            notifyWrite = writeObserver_;
            break;
        default: {
            std::vector<Frame> extra;
            // The direct answer goes first, then the status frames it collected, then any
            // projector test answer.
            Frame reply = OperationReply(unit, frame, length, extra);
            if (!reply.empty()) replies.push_back(std::move(reply));
            for (Frame& status : extra) replies.push_back(std::move(status));
            if (code == kReqProjector1 || code == kReqProjector2) {
                const int target = code == kReqProjector1 ? 1 : 2;
                const bool on = record_[record::kPower] & (target == 1 ? 0x02 : 0x40);
                // The answer is empty for a byte without bit 7, so ordinary projector commands get
                // no 0xB0.
                const auto answer = ProjectorTestAnswer(target, frame[3], on, LampHours(record_, target));
                if (!answer.empty()) replies.push_back(Reply(unit, 0xB0, answer));
            }
            break;
        }
        }
    }
    if (notifyWrite) notifyWrite();
    return replies;
}

Frame SimulatedConsole::ReadBlockReply(uint8_t unit, const uint8_t* frame) {
    const uint32_t address = GetU32(frame + 3);
    const uint32_t n = GetU16(frame + 7);
    // The reply repeats the six bytes of address and count before the data.
    std::vector<uint8_t> payload(frame + 3, frame + 9);
    const std::vector<uint8_t> bytes = memory_.Read(address, n);
    payload.insert(payload.end(), bytes.begin(), bytes.end());
    return Reply(unit, 0x8A, payload);
}

Frame SimulatedConsole::SystemCommandReply(uint8_t unit, uint8_t action) {
    uint8_t result = 0;
    switch (action) {
    case kSysFactoryReset:
        // Restores the user set, or the shipping set when none is saved, because factorySet_ then
        // equals shippingSet_.
        memory_.Restore(factorySet_);
        result = kFactoryDataResultBit;
        break;
    case kSysFactoryShippingState:
        memory_.Restore(shippingSet_);
        // Going back to shipping state also forgets the user set and clears its record bit.
        factorySet_ = shippingSet_;
        record_[kRecFactorySet] &= 0xFE;
        result = kFactoryDataResultBit;
        break;
    case kSysSaveAsFactorySet:
        factorySet_ = memory_.Snapshot();
        record_[kRecFactorySet] |= 0x01;
        result = kFactoryDataResultBit;
        break;
    case kSysRemoveUserFactorySet:
        factorySet_ = shippingSet_;
        record_[kRecFactorySet] &= 0xFE;
        result = kFactoryDataResultBit;
        break;
    // Reports the result bit only; memory is left as it is.
    case kSysModuleFactoryReset: result = kFactoryDataResultBit; break;
    default: break; // keep-alive, after-import, reset: a plain answer
    }
    return Reply(unit, 0x80, {result});
}

Frame SimulatedConsole::IdentifyReply(uint8_t unit) const {
    const ConsoleIdentity& id = config_.identity;
    const bool second = unit == kUnitSecond;
    const std::string& name = second ? id.secondUnitName : id.unitName;
    const auto& version = second ? id.secondFirmware : id.firmware;
    std::vector<uint8_t> payload(20, 0);
    // The name is cut at 20 bytes and zero-padded; the firmware version bytes follow.
    std::copy_n(name.begin(), std::min<size_t>(name.size(), 20), payload.begin());
    payload.insert(payload.end(), version.begin(), version.end());
    return Reply(unit, 0x85, payload);
}

std::vector<uint8_t> SimulatedConsole::ClockBytes() const {
    if (!clockValid_) return {kNoClockYear, kNoClockMonth, kNoClockDay, 0, 0, 0, 0};
    if (clockFields_) return {clockFields_->begin(), clockFields_->end()};
    const std::time_t now = std::chrono::system_clock::to_time_t(wallClock_() + clockOffset_);
    std::tm local{};
    localtime_r(&now, &local);
    // Years count from 2000, months from 1, weekdays from 1 for Sunday; e.g. Saturday 2024-06-15
    // 14:05:09 gives 24 6 15 7 14 5 9.
    return {static_cast<uint8_t>(local.tm_year - 100), static_cast<uint8_t>(local.tm_mon + 1),
            static_cast<uint8_t>(local.tm_mday),       static_cast<uint8_t>(local.tm_wday + 1),
            static_cast<uint8_t>(local.tm_hour),       static_cast<uint8_t>(local.tm_min),
            static_cast<uint8_t>(local.tm_sec)};
}

Frame SimulatedConsole::ClockReply(uint8_t unit, uint8_t code) const { return Reply(unit, code, ClockBytes()); }

// The enable marker starts a stopped clock where it stood. Initialising (three zero bytes) resets the
// clock to 2000-01-01 00:00:00 and lets it run from there; any other date sets it.
void SimulatedConsole::SetClock(const uint8_t* payload) {
    // A match only marks the clock valid, leaving the offset and any fixed fields as they were.
    if (std::equal(kRtcEnableMarker.begin(), kRtcEnableMarker.end(), payload)) {
        clockValid_ = true;
        return;
    }
    std::tm wanted{};
    wanted.tm_isdst = -1;
    // Payload: year since 2000, month, day, an unread byte 3, hour, minute, second.
    const bool initialise = payload[0] == 0 && payload[1] == 0 && payload[2] == 0;
    wanted.tm_year = 100 + (initialise ? 0 : payload[0]);
    wanted.tm_mon = initialise ? 0 : payload[1] - 1;
    wanted.tm_mday = initialise ? 1 : payload[2];
    if (!initialise) {
        wanted.tm_hour = payload[4];
        wanted.tm_min = payload[5];
        wanted.tm_sec = payload[6];
    }
    // mktime reads the fields as local time and normalises out-of-range values; a date it cannot
    // represent leaves the clock unchanged.
    const std::time_t target = std::mktime(&wanted);
    if (target == -1) return;
    const auto now = std::chrono::system_clock::to_time_t(wallClock_());
    // Stored as an offset from the wall clock so it keeps running; e.g. a time one hour ahead
    // stores +3600 s, which ClockBytes adds to every reading.
    clockOffset_ = std::chrono::seconds(target - now);
    clockValid_ = true;
    // Without fixed fields, ClockBytes computes from the offset.
    clockFields_.reset();
}

Frame SimulatedConsole::FlashDataReply(uint8_t unit, const uint8_t* frame) {
    const std::optional<uint32_t> next = flash_.Data(unit, GetU32(frame + 3), frame + 9, GetU16(frame + 7));
    if (!next) return {};
    std::vector<uint8_t> payload;
    AppendU32(payload, *next); // the offset wanted next (the same one to ask again)
    payload.push_back(0);
    payload.push_back(0);
    return Reply(unit, 0x8E, payload);
}

Frame SimulatedConsole::FlashEndReply(uint8_t unit, const uint8_t* frame) {
    const std::optional<uint8_t> verdict = flash_.End(unit, GetU32(frame + 3));
    if (!verdict) return {};
    return Reply(unit, 0x8F, {*verdict});
}

Frame SimulatedConsole::OperationReply(uint8_t unit, const uint8_t* frame, size_t length,
                                       std::vector<Frame>& extra) {
    const uint8_t code = frame[2];
    const uint8_t replyCode = ReplyCodeFor(code);
    const size_t replyLength = ReplyFixedLength(replyCode);
    // Only codes 0x51-0x6A whose reply has a known length of at least the overhead are answered;
    // others give an empty frame.
    if (code < 0x51 || code > 0x6A || replyLength < kFrameOverhead) return {};
    const uint8_t* p = frame + 3;
    // What the console does, as far as the status replies show it.
    switch (code) {
    case kReqOutput:
        // Byte 0 is the output number, byte 2 its value; reply 0x88 with 18 light bytes follows
        // only for a valid number.
        if (SwitchOutput(record_, p[0], p[2])) {
            const auto lights = record_.begin() + record::kLights;
            extra.push_back(Reply(unit, 0x88, {lights, lights + 18}));
        }
        break;
    case kReqDoorLock:
        SetDoorLocks(record_, p[0], p[1]);
        // The door reply is sent even when the mask selects no door.
        extra.push_back(Reply(unit, 0x89, {record_.begin() + record::kDoors, record_.begin() + record::kDoors + 6}));
        break;
    default:
        for (const uint8_t status : Report(ApplyOperation(code, {p, length - kFrameOverhead})))
            extra.push_back(StatusFrameLocked(unit, status));
        break;
    }
    // The answer echoes the request's payload as far as the reply has room.
    std::vector<uint8_t> payload(replyLength - kFrameOverhead, 0);
    // E.g. a 7-byte request carries 2 payload bytes; a reply with room for 3 echoes both and
    // leaves the third 0.
    std::copy_n(p, std::min(payload.size(), length - kFrameOverhead), payload.begin());
    return Reply(unit, replyCode, payload);
}

Effect SimulatedConsole::ApplyOperation(uint8_t code, Payload payload) {
    switch (code) {
    case kReqSystemPower: return SystemPower(state_, payload);
    case kReqMotor: return MotorControl(state_, payload);
    case kReqProjectorAll: return ProjectorCommand(state_, 0, payload);
    case kReqProjector1: return ProjectorCommand(state_, 1, payload);
    case kReqProjector2: return ProjectorCommand(state_, 2, payload);
    case kReqSelectMode: return SelectMode(state_, payload);
    case kReqChannelLevel: return ChannelLevel(state_, payload);
    case kReqHdmiRoute: return RouteHdmi(state_, payload);
    // Any other code gives a default-constructed Effect.
    default: return {};
    }
}

std::vector<uint8_t> SimulatedConsole::Report(const Effect& effect) {
    if (!effect.acted) return {};
    if (stateLog_ && !effect.note.empty()) stateLog_(effect.note);
    // Channel level changes add reply 0x83 after the status reply.
    if (effect.levels) return {0x81, 0x83};
    return {0x81};
}

Frame SimulatedConsole::StatusFrame(uint8_t replyCode) const {
    std::lock_guard guard(lock_);
    return StatusFrameLocked(kUnitFirst, replyCode);
}

Frame SimulatedConsole::StatusFrameLocked(uint8_t unit, uint8_t replyCode) const {
    const RecordBytes rec = RecordLocked();
    const auto at = [&](size_t first, size_t count) {
        return std::vector<uint8_t>(rec.begin() + first, rec.begin() + first + count);
    };
    switch (replyCode) {
    // Each reply is a slice of the merged record: 0x81 bytes 0-15, 0x83 the seven levels, 0x84
    // byte 23, 0x88 eighteen light bytes, 0x89 six door bytes.
    case 0x81: return Reply(unit, 0x81, at(0, 16));
    case 0x83: return Reply(unit, 0x83, at(kRecLevels, 7));
    case 0x84: return Reply(unit, 0x84, at(kRecStatusByte, 1));
    case 0x88: return Reply(unit, 0x88, at(record::kLights, 18));
    case 0x89: return Reply(unit, 0x89, at(record::kDoors, 6));
    case 0xB0: {
        // What projector 1 answered on the console's serial port.
        const std::vector<uint8_t> answer{'P', 'W', 'R', '=', '1', '\r'};
        // Four header bytes, the third being the answer's length, then the answer text.
        std::vector<uint8_t> payload{0x40, 0x20, static_cast<uint8_t>(answer.size()), 0};
        payload.insert(payload.end(), answer.begin(), answer.end());
        return Reply(unit, 0xB0, payload);
    }
    default: return {};
    }
}

} // namespace zep::sim
