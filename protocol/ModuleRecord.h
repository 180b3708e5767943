#pragma once
// Records of the function layer's module-data queue: what a projector answered on the console's
// serial port (reply 0xB0). Each record is a kind byte (0x20 projector 1, 0x40 projector 2, 0 other),
// a 16-bit little-endian length n and n bytes. Records are appended on the link's receive thread and
// taken on the window thread, one whole record at a time.

#include "common/LockedByteQueue.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zep {

struct ModuleRecord {
    uint8_t kind = 0;
    std::vector<uint8_t> data;
};

// Removes and returns the front record; nothing while the queue holds no whole record.
std::optional<ModuleRecord> TakeModuleRecord(LockedByteQueue& queue);

} // namespace zep
