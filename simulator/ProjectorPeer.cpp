/*
 * Builds the console's answers for its projector-related requests. It writes generated learned IR
 * codes into ConsoleMemory and seeds and reads two-byte lamp-hour counters in the device record.
 * It also forms projector test answers as a main-unit payload of short ASCII text.
 */
#include "simulator/ProjectorPeer.h"

#include <string>

namespace zep::sim {
namespace {

constexpr uint32_t kLearnedCodes = 0x4000;
constexpr uint32_t kLearnedCodeBytes = 128;
constexpr uint8_t kLearn = 1;
constexpr uint8_t kErase = 2;
constexpr uint8_t kLearnedAnswer = 0x41;
constexpr uint8_t kErasedAnswer = 0x02;
constexpr uint8_t kNoCode = 0xFF;

// Module data ids: the console's main unit reports what the module of projector 1 (0x20) or
// projector 2 (0x40) received.
constexpr uint8_t kMainId = 0x40;
constexpr uint8_t kProjectorModule[3] = {0, 0x20, 0x40};

} // namespace

void SeedLampHours(std::span<uint8_t> record) {
    const uint16_t hours[2] = {1234, 567};
    for (int i = 0; i < 2; ++i) {
        const size_t at = i == 0 ? kRecLampHours1 : kRecLampHours2;
        // Counters are stored low byte first, and LampHours reads them back the same way.
        record[at] = static_cast<uint8_t>(hours[i]);
        record[at + 1] = static_cast<uint8_t>(hours[i] >> 8);
    }
}

std::vector<uint8_t> LearnOrEraseIrCodes(ConsoleMemory& memory, uint8_t operation, uint8_t groupAndMask) {
    const int group = groupAndMask >> 4;
    const uint8_t mask = groupAndMask & 0x0F;
    // The high nibble picks group 1..8 and the low nibble selects up to four slots. Each slot is
    // 128 bytes from 0x4000, so group 2, slot 1 lands at 0x4000 + 128 × 5 = 0x4280. Group 8, slot
    // 3 ends at 0x4FFF, inside the memory. A bad group or operation answers 0 with the byte
    // echoed.
    if (group < 1 || group > 8 || (operation != kLearn && operation != kErase)) return {0, groupAndMask};
    for (int k = 0; k < 4; ++k) {
        if (!(mask & (1 << k))) continue;
        const uint32_t address =
            kLearnedCodes + kLearnedCodeBytes * static_cast<uint32_t>(4 * (group - 1) + k);
        if (operation == kErase) {
            // Erasing writes only the first byte of the slot.
            memory.Write(address, &kNoCode, 1);
            continue;
        }
        // A recording: a header byte, then pulse timings that differ per function and slot.
        std::vector<uint8_t> code(kLearnedCodeBytes);
        for (size_t i = 0; i < code.size(); ++i)
            code[i] = static_cast<uint8_t>(0x10 + 7 * group + 3 * k + i);
        code[0] = 0x01;
        memory.Write(address, code.data(), code.size());
    }
    return {operation == kLearn ? kLearnedAnswer : kErasedAnswer, groupAndMask};
}

uint16_t LampHours(std::span<const uint8_t> record, int target) {
    const size_t at = target == 2 ? kRecLampHours2 : kRecLampHours1;
    return static_cast<uint16_t>(record[at] | (record[at + 1] << 8));
}

std::vector<uint8_t> ProjectorTestAnswer(int target, uint8_t testCode, bool poweredOn, uint16_t lampHours) {
    // Only targets 1 and 2 and codes with bit 7 set are answered. 0xB1 returns the power state,
    // 0xB2 returns the lamp hours, and any other code returns "OK\r".
    if (target < 1 || target > 2 || !(testCode & 0x80)) return {};
    std::string answer;
    switch (testCode) {
    case 0xB1:
        answer = poweredOn ? "PWR=1\r" : "PWR=0\r";
        break;
    case 0xB2:
        answer = "LAMP=" + std::to_string(lampHours) + "\r";
        break;
    default:
        answer = "OK\r";
        break;
    }
    // Byte 2 is the text's length, counting its carriage return.
    std::vector<uint8_t> payload{kMainId, kProjectorModule[target], static_cast<uint8_t>(answer.size()), 0};
    payload.insert(payload.end(), answer.begin(), answer.end());
    return payload;
}

} // namespace zep::sim
