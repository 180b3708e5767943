#pragma once
// The console's frame: FA, unit address, code, payload, 7-bit checksum, FB.
// The reply to request code c carries 0x80 | (c & 0x3F); that low part is the message number by
// which a link matches a reply to the request waiting for it.

#include "common/LockedByteQueue.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace zep {

constexpr uint8_t kFrameStart = 0xFA;
constexpr uint8_t kFrameEnd = 0xFB;
constexpr uint8_t kUnitFirst = 0x11;  // the console's main unit, also the address before identification
constexpr uint8_t kUnitSecond = 0x12; // the second unit
constexpr uint8_t kUnitIdentified = 0xFF; // BuildFrame: "the unit the link has identified"
constexpr size_t kFrameOverhead = 5;      // start, address, code, checksum, end

// Checksum of a frame of total length `length`: the bytes from the address to the last payload byte,
// summed modulo 256, low 7 bits. 0 for frames too short to hold a checksum.
uint8_t FrameChecksum(const uint8_t* frame, size_t length);

// The address a frame goes to: kUnitIdentified stands for the identified unit (0x11 while none is).
uint8_t ResolveFrameAddress(uint8_t address, uint8_t identifiedUnit);

// The caller has written the code at offset 2 and the payload from offset 3; this stamps start byte,
// address, checksum and end byte and returns the buffer.
uint8_t* BuildFrame(uint8_t address, uint8_t identifiedUnit, uint8_t* buffer, size_t length);

constexpr uint8_t RequestMessageNumber(uint8_t requestCode) { return requestCode & 0x3F; }
constexpr uint8_t ReplyCodeFor(uint8_t requestCode) { return 0x80 | (requestCode & 0x3F); }

// Total length of a reply with this code, 0 for a code the console never sends. For 0x8A and 0xB0
// this is the length without their data bytes (the frame announces those in a length field).
size_t ReplyFixedLength(uint8_t code);

// Outcome of looking at the front of received bytes.
enum : size_t {
    kFrameIncomplete = 0, // wait for more bytes
    kFrameGarbage = 1,    // the first byte cannot start a valid frame: drop exactly one byte
};

// Validates the reply frame at the front of `data` (available bytes present) in the console's order
// of tests. Returns kFrameIncomplete, kFrameGarbage or the length L > 1 of a valid frame.
size_t DecodeFrame(const uint8_t* data, size_t available);

// A frame handler looks at the held bytes and returns 0 (wait), 1 (garbage) or L (frame handled).
using FrameHandler = std::function<size_t(const uint8_t* data, size_t available)>;

// Runs the handler over the receive buffer until it asks for more bytes or the buffer is empty,
// removing what it returns each time and pausing between steps. Returns the bytes removed.
size_t DrainReceived(LockedByteQueue& buffer, const FrameHandler& handler,
                     std::chrono::microseconds pause = std::chrono::milliseconds(1));

// One debug-log line "<header> [0x%.2X][%.3d] >> XX XX ...\n" for a frame, written in one piece.
void LogFrame(const char* header, uint8_t messageNumber, const uint8_t* frame, size_t length);

// " XX XX ..." for the bytes (the continuation of a frame line).
std::string HexBytes(const uint8_t* data, size_t length);

} // namespace zep
