/*
 * Takes one record off the queue's front through ParseFront: the parser returns 0 until the 3-byte
 * header and all n bytes are held, then copies them out and returns 3 + n.
 */
#include "protocol/ModuleRecord.h"

namespace zep {

std::optional<ModuleRecord> TakeModuleRecord(LockedByteQueue& queue) {
    std::optional<ModuleRecord> record;
    queue.ParseFront([&](const uint8_t* data, size_t size) -> size_t {
        constexpr size_t kHeader = 3;
        if (size < kHeader) return 0;
        // Little-endian: bytes 05 01 give n = 261.
        const size_t n = data[1] | (size_t{data[2]} << 8);
        if (size < kHeader + n) return 0; // the record's bytes are still being appended
        record = ModuleRecord{data[0], std::vector<uint8_t>(data + kHeader, data + kHeader + n)};
        return kHeader + n;
    });
    return record;
}

} // namespace zep
