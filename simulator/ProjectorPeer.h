#pragma once
// What the simulated console does for the projector pages: it learns and erases infrared codes in its
// memory, forwards what a projector answers to a protocol test, and knows each projector's lamp hours.

#include "simulator/ConsoleMemory.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zep::sim {

// Device record positions of the lamp hours (16 bits, low byte first) of projector 1 and 2.
constexpr size_t kRecLampHours1 = 4;
constexpr size_t kRecLampHours2 = 8;

// A fresh console's lamp hours, and the lamp hours of projector `target` (1 or 2).
void SeedLampHours(std::span<uint8_t> record);
uint16_t LampHours(std::span<const uint8_t> record, int target);

// Learn (operation 1) records a code into each slot of the mask of function group - 1; erase (2)
// empties each slot (first byte 0xFF). The payload of the 0xA0 answer: 0x41 after a learn, 0x02 after
// an erase (the utility then reads the slots again), 0 when nothing was done; then the group and mask.
std::vector<uint8_t> LearnOrEraseIrCodes(ConsoleMemory& memory, uint8_t operation, uint8_t groupAndMask);

// The 0xB0 payload with what projector `target` (1 or 2) answers to the protocol test `testCode`;
// empty when the code is no test (tests have bit 7 set).
std::vector<uint8_t> ProjectorTestAnswer(int target, uint8_t testCode, bool poweredOn, uint16_t lampHours);

} // namespace zep::sim
