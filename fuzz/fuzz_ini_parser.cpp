// Any text read as an INI file must parse without crashing, and every key and value found must be
// a piece of the input; cutting a value to a character limit never splits a UTF-8 character.
#include "common/IniFile.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const zep::IniSection& section : zep::ParseIniText(text)) {
        if (text.find(section.name) == std::string_view::npos) std::abort();
        for (const zep::IniEntry& entry : section.entries) {
            if (text.find(entry.key) == std::string_view::npos) std::abort();
            if (text.find(entry.value) == std::string_view::npos) std::abort();
            const std::string cut = zep::CutUtf8(entry.value, size % 7);
            if (cut.size() > entry.value.size() || entry.value.compare(0, cut.size(), cut) != 0) std::abort();
            if (cut.size() < entry.value.size() && (static_cast<unsigned char>(entry.value[cut.size()]) & 0xC0) == 0x80) {
                std::abort();
            }
        }
    }
    return 0;
}
