/*
 * Builds and checks the console's serial frames: a start byte, the unit address, a code, the
 * payload, a 7-bit checksum and an end byte. A reply's length comes from a table by code, and two
 * codes add a 16-bit length taken from their own bytes. DecodeFrame uses this to tell a whole
 * frame from a partial or garbled one. DrainReceived passes what is at the front of the receive
 * queue to a handler until a step takes nothing. HexBytes and LogFrame write frames to the debug
 * log.
 */
#include "protocol/FrameCodec.h"

#include "common/DebugLog.h"

#include <array>
#include <thread>

namespace zep {
namespace {

// Total reply length by code; 0 = not a reply the console sends.
constexpr std::array<uint8_t, 256> MakeReplyLengths() {
    std::array<uint8_t, 256> lengths{};
    // Lengths count the whole frame, start and end bytes included, as DecodeFrame checks the end
    // byte at length - 1.
    for (uint8_t code : {0xA1, 0xA2, 0xA3, 0xA8, 0xA9, 0xAA, 0xAE, 0xAF}) lengths[code] = 5;
    for (uint8_t code : {0x80, 0x84, 0x86, 0x8B, 0x8F, 0x90, 0x95, 0x9A, 0x9B, 0x9F}) lengths[code] = 6;
    for (uint8_t code : {0x91, 0x92, 0x94, 0x96, 0xA0}) lengths[code] = 7;
    for (uint8_t code : {0x93, 0x97}) lengths[code] = 8;
    lengths[0xB0] = 9; // + the u16 at offsets 5..6
    for (uint8_t code : {0x89, 0x8E, 0x9E}) lengths[code] = 11;
    lengths[0x8A] = 11; // + the u16 at offsets 7..8
    for (uint8_t code : {0x83, 0x8C, 0x8D}) lengths[code] = 12;
    lengths[0x81] = 21;
    lengths[0x88] = 23;
    lengths[0x85] = 29;
    lengths[0x82] = 77;
    return lengths;
}

constexpr std::array<uint8_t, 256> kReplyLengths = MakeReplyLengths();

} // namespace

uint8_t FrameChecksum(const uint8_t* frame, size_t length) {
    if (length < 4) return 0;
    uint8_t sum = 0;
    // Sums from the address byte through the byte before the checksum, so a 5-byte frame sums
    // bytes 1 and 2 only. The mask keeps the result to 7 bits.
    for (size_t i = 1; i + 2 < length; ++i) sum = static_cast<uint8_t>(sum + frame[i]);
    return sum & 0x7F;
}

uint8_t ResolveFrameAddress(uint8_t address, uint8_t identifiedUnit) {
    if (address != kUnitIdentified) return address;
    // Until a unit has been identified, kUnitIdentified goes to kUnitFirst.
    return identifiedUnit != 0 ? identifiedUnit : kUnitFirst;
}

uint8_t* BuildFrame(uint8_t address, uint8_t identifiedUnit, uint8_t* buffer, size_t length) {
    if (length < kFrameOverhead) return buffer;
    buffer[0] = kFrameStart;
    buffer[1] = ResolveFrameAddress(address, identifiedUnit);
    // The checksum is taken after the address is written, because the address byte is part of the
    // sum. The caller must have filled in the code and payload already.
    buffer[length - 2] = FrameChecksum(buffer, length);
    buffer[length - 1] = kFrameEnd;
    return buffer;
}

size_t ReplyFixedLength(uint8_t code) { return kReplyLengths[code]; }

size_t DecodeFrame(const uint8_t* data, size_t available) {
    if (available < kFrameOverhead) return kFrameIncomplete;
    if (data[0] != kFrameStart) return kFrameGarbage;
    if (data[1] != kUnitFirst && data[1] != kUnitSecond) return kFrameGarbage;
    const uint8_t code = data[2];
    size_t length = ReplyFixedLength(code);
    if (length == 0) return kFrameGarbage;
    // This first check makes sure the bytes holding the extra length are present before they are
    // read.
    if (available < length) return kFrameIncomplete;
    // Example: code 0x8A with bytes 7 and 8 as 0x10 and 0x00 needs 11 + 16 = 27 bytes.
    if (code == 0x8A) length += data[7] | (data[8] << 8);
    if (code == 0xB0) length += data[5] | (data[6] << 8);
    if (available < length) return kFrameIncomplete;
    if (data[length - 1] != kFrameEnd) return kFrameGarbage;
    if (data[length - 2] != FrameChecksum(data, length)) return kFrameGarbage;
    return length;
}

size_t DrainReceived(LockedByteQueue& buffer, const FrameHandler& handler, std::chrono::microseconds pause) {
    size_t removed = 0;
    while (buffer.Size() > 0) {
        const size_t step = buffer.ParseFront([&](const uint8_t* data, size_t size) {
            return size == 0 ? 0 : handler(data, size);
        });
        // A step of zero means nothing could be taken from the front, such as a partial frame, so
        // draining ends until more bytes arrive.
        if (step == 0) break;
        removed += step;
        if (pause.count() > 0) std::this_thread::sleep_for(pause);
    }
    return removed;
}

std::string HexBytes(const uint8_t* data, size_t length) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(length * 3);
    for (size_t i = 0; i < length; ++i) {
        text.push_back(' ');
        // Each byte becomes a space and two hex digits, so 0x8E, 0x11 gives " 8E 11", and the
        // reserve of three characters per byte is exact.
        text.push_back(kDigits[data[i] >> 4]);
        text.push_back(kDigits[data[i] & 0x0F]);
    }
    return text;
}

void LogFrame(const char* header, uint8_t messageNumber, const uint8_t* frame, size_t length) {
    // Returning early skips building the hex string when logging is off.
    if (!DebugLogEnabled()) return;
    DebugLog(true, "%s [0x%.2X][%.3d] >>%s\n", header, messageNumber, static_cast<int>(length),
             HexBytes(frame, length).c_str());
}

} // namespace zep
