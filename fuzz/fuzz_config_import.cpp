// Any configuration file must never crash the reader, never write outside the settings image, never
// change the image when it is refused, and a data record must never come out longer than its line
// could hold.
#include "protocol/ConfigFile.h"
#include "protocol/HexRecord.h"

#include <algorithm>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // Each line on its own.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        uint32_t address = 0;
        std::vector<uint8_t> bytes;
        const int n = zep::ParseHexRecord(line, address, bytes);
        if (n < -1 || n > 255) std::abort();
        if (n > 0 && (bytes.size() != static_cast<size_t>(n) || line.size() < 11 + 2 * bytes.size())) std::abort();
        start = end + 1;
    }

    // The whole file through the import reader, into an image with guard bytes around it.
    struct Guarded {
        uint8_t before[64];
        zep::SettingsImage image;
        uint8_t after[64];
    };
    static Guarded guarded;
    std::fill(std::begin(guarded.before), std::end(guarded.before), 0xA5);
    std::fill(std::begin(guarded.after), std::end(guarded.after), 0xA5);
    guarded.image.fill(0);
    const zep::ConfigReadResult result = zep::ApplyConfiguration(text, "ZEP", &guarded.image);
    for (uint8_t b : guarded.before)
        if (b != 0xA5) std::abort();
    for (uint8_t b : guarded.after)
        if (b != 0xA5) std::abort();
    // A refused file leaves the image as it was.
    if (result.status != zep::ConfigReadStatus::Applied &&
        (result.recordsApplied != 0 ||
         std::any_of(guarded.image.begin(), guarded.image.end(), [](uint8_t b) { return b != 0; })))
        std::abort();
    return 0;
}
