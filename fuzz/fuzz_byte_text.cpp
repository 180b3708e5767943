// Any typed command text must give at most one byte per token looked at; the bytes shown in either
// mode must type back to themselves; and any one-line text must come back unchanged from a projector
// protocol file.
#include "common/IniFile.h"
#include "protocol/ByteText.h"

#include <cstdlib>
#include <string>

namespace {

void CheckShownText(const std::vector<uint8_t>& bytes, zep::ByteTextMode mode, const zep::ByteTextRules& rules) {
    const std::string shown = zep::FormatByteText(bytes, mode);
    if (!shown.empty() && (shown.front() == ' ' || shown.back() == ' ')) std::abort();
    if (shown.find("  ") != std::string::npos) std::abort();
    for (char c : shown)
        if (c < 0x20 || c > 0x7E) std::abort();
    if (zep::ParseByteText(shown, rules) != bytes) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    for (const zep::ByteTextRules& rules : {zep::kProjectorCommandText, zep::kExternalProtocolText}) {
        const std::vector<uint8_t> bytes = zep::ParseByteText(text, rules);
        if (bytes.size() > rules.maxTokens) std::abort();
        CheckShownText(bytes, zep::ByteTextMode::Hex, rules);
        CheckShownText(bytes, zep::ByteTextMode::Characters, rules);
    }

    if (text.find_first_of("\r\n") == std::string::npos) {
        const auto sections = zep::ParseIniText("[PROJECTOR]\nPOWER_ON=" + zep::ProtocolFileValue(text) + "\n");
        if (sections.size() != 1 || sections[0].entries.size() != 1) std::abort();
        if (sections[0].entries[0].value != text) std::abort();
    }
    return 0;
}
