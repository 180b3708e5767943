#pragma once
// The console's side of the frame format: how long each request is, and the validation of a request
// at the front of received bytes (the mirror image of DecodeFrame for replies).

#include <cstddef>
#include <cstdint>

namespace zep::sim {

// Total length of a request with this code, 0 for a code no sender uses. For the block codes (0x0B,
// 0x0E) this is the length without their data bytes (the frame announces those at offsets 7..8).
size_t RequestFixedLength(uint8_t code);

// 0 = wait for more bytes, 1 = the first byte starts no valid request (drop it), L = a valid request.
size_t DecodeRequest(const uint8_t* data, size_t available);

} // namespace zep::sim
