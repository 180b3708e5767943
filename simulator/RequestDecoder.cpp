/*
 * Validates a request at the front of received bytes in a fixed order: start byte, unit byte, a
 * known code, the full length (plus the announced data count for block codes), end byte, then
 * checksum. It reports incomplete until enough bytes are there.
 */
#include "simulator/RequestDecoder.h"

#include "protocol/FrameCodec.h"

namespace zep::sim {

size_t RequestFixedLength(uint8_t code) {
    switch (code) {
    case 0x0A: return 11;
    case 0x0B:
    case 0x0E: return 11; // + the u16 at offsets 7..8
    case 0x0F: return 9;
    case 0x42:
    case 0x45:
    case 0x4C: return 5;
    case 0x4D: return 12;
    case 0x51:
    case 0x52:
    case 0x54:
    case 0x56:
    case 0x60:
    case 0x6A: return 7;
    case 0x53:
    case 0x57: return 8;
    default:
        // Every other operation request is the six-byte form: code 0x40 + n and one value byte.
        return code >= 0x40 && code <= 0x6A ? 6 : 0;
    }
}

size_t DecodeRequest(const uint8_t* data, size_t available) {
    if (available < kFrameOverhead) return kFrameIncomplete;
    if (data[0] != kFrameStart) return kFrameGarbage;
    if (data[1] != kUnitFirst && data[1] != kUnitSecond) return kFrameGarbage;
    size_t length = RequestFixedLength(data[2]);
    if (length == 0) return kFrameGarbage;
    // The fixed part must be present before offsets 7 and 8 are read; e.g. a 0x0B request
    // announcing 4 data bytes is 15 long, end byte at 14, checksum at 13.
    if (available < length) return kFrameIncomplete;
    if (data[2] == 0x0B || data[2] == 0x0E) length += data[7] | (data[8] << 8);
    if (available < length) return kFrameIncomplete;
    if (data[length - 1] != kFrameEnd) return kFrameGarbage;
    if (data[length - 2] != FrameChecksum(data, length)) return kFrameGarbage;
    return length;
}

} // namespace zep::sim
