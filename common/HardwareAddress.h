#pragma once
// Hardware (MAC) addresses and their text form: six hexadecimal byte values separated by ':'.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zep {

using HardwareAddress = std::array<uint8_t, 6>;

// Reads the text as the settings file holds it: each ':' moves to the next byte, each hexadecimal
// digit shifts the current byte left by four bits and adds itself (so only the last two digits of
// a group count). Valid only when the text is not empty, holds exactly five ':' and nothing but
// hexadecimal digits besides. The address is filled as far as the text goes even when it is not valid.
bool ParseHaid(std::string_view text, HardwareAddress& address);

// "00:11:22:AA:BB:CC".
std::string FormatHaid(const HardwareAddress& address);

bool IsZeroAddress(const HardwareAddress& address);

} // namespace zep
