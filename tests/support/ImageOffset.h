#pragma once
// Where a console settings address lives in the settings image, for tests that seed or read the image
// by the addresses the console uses (the map is protocol/SettingsMap.h's).

#include "protocol/SettingsMap.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace zep::test {

// The image offset of a console address; an address the image does not keep fails the test.
inline size_t At(uint32_t consoleAddress) {
    const AddressRange* range = RangeOf(consoleAddress);
    if (range == nullptr) {
        throw std::out_of_range("console address " + std::to_string(consoleAddress) +
                                " is not kept in the image");
    }
    return static_cast<size_t>(int64_t{consoleAddress} + range->shift);
}

} // namespace zep::test
