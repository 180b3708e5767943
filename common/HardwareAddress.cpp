/*
 * Parses, formats and tests six-byte hardware addresses written as hexadecimal bytes separated by
 * colons.
 */
#include "common/HardwareAddress.h"
#include "common/HexDigit.h"

#include <algorithm>
#include <cstdio>

namespace zep {
bool ParseHaid(std::string_view text, HardwareAddress& address) {
    address.fill(0);
    size_t index = 0;
    for (char c : text) {
        if (c == ':') {
            if (++index >= address.size()) return false; // a sixth ':'
            continue;
        }
        const int digit = HexDigit(c);
        if (digit < 0) return false; // "0G" is a typing error, not the byte 00
        // Each digit shifts into the current byte, so "123" gives 0x23 and an empty group ("::")
        // gives 0.
        address[index] = static_cast<uint8_t>((address[index] << 4) | digit);
    }
    // Exactly five colons are needed.
    return !text.empty() && index == address.size() - 1;
}

std::string FormatHaid(const HardwareAddress& address) {
    // 17 characters and the terminator.
    char text[18];
    std::snprintf(text, sizeof text, "%.2X:%.2X:%.2X:%.2X:%.2X:%.2X", address[0], address[1], address[2], address[3],
                  address[4], address[5]);
    return text;
}

bool IsZeroAddress(const HardwareAddress& address) {
    return std::all_of(address.begin(), address.end(), [](uint8_t b) { return b == 0; });
}

} // namespace zep
