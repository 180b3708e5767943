// zep-cli decode: runs the receive path over bytes typed in hexadecimal, as a capture would arrive,
// and says what each step made of them.

#include "cli/CliCommand.h"

#include "protocol/FrameCodec.h"

#include <cstdio>
#include <cstdlib>

namespace zep::cli {
namespace {

int RunDecode(const Arguments& arguments) {
    if (arguments.empty()) {
        std::fprintf(stderr, "zep-cli decode: give the received bytes in hexadecimal, e.g. FA 11 80 00 11 FB\n");
        return kExitUsage;
    }
    LockedByteQueue received;
    received.Clear();
    for (const std::string& text : arguments) {
        char* end = nullptr;
        // strtoul in base 16 also accepts "0xFA", lowercase and leading spaces; "-1" wraps to a
        // huge value and is caught by the 0xFF check.
        const unsigned long value = std::strtoul(text.c_str(), &end, 16);
        // The empty check is needed because strtoul leaves end at the start of "", which already
        // points at '\0'.
        if (text.empty() || *end != '\0' || value > 0xFF) {
            std::fprintf(stderr, "zep-cli decode: \"%s\" is not a byte in hexadecimal\n", text.c_str());
            return kExitUsage;
        }
        const auto byte = static_cast<uint8_t>(value);
        received.Append(&byte, 1);
    }
    DrainReceived(
        received,
        [](const uint8_t* data, size_t available) {
            const size_t result = DecodeFrame(data, available);
            // kFrameGarbage means the first byte starts no frame and is printed as skipped. A
            // larger result is a whole frame's length; the message number is the reply byte minus
            // 0x80, so reply 0x80 gives message 0. Smaller results print nothing.
            if (result == kFrameGarbage) {
                std::printf("skip   %02X\n", data[0]);
            } else if (result > kFrameGarbage) {
                std::printf("frame  unit 0x%02X reply 0x%02X message %u:%s\n", data[1], data[2],
                            static_cast<unsigned>(data[2] - 0x80), HexBytes(data, result).c_str());
            }
            return result;
        },
        std::chrono::microseconds(0));
    // Bytes left after draining start a frame that has not ended, and are shown rather than
    // dropped.
    if (received.Size() > 0)
        std::printf("wait  %s (an incomplete frame)\n", HexBytes(received.Data(), received.Size()).c_str());
    return kExitOk;
}

} // namespace

ZEP_CLI_COMMAND(decode, "decode BYTE...", "Decode received bytes (hex) into console frames", RunDecode);

} // namespace zep::cli
