#pragma once
// The external protocol pages' settings: 32 entries, each a 128-byte record at console address
// 0x1000 + 128e (output port, line settings, the bytes to send) that the page writes as a whole, and
// a trigger byte at 0x200 + e (the console function that sends it).

#include "protocol/schema/CommonNames.h"

#include <array>

namespace zep::schema {

inline constexpr uint32_t kExtProtocolRecords = 0x1000;
inline constexpr uint16_t kExtProtocolRecordBytes = 128;
inline constexpr uint16_t kExtProtocolEntries = 32;
inline constexpr uint8_t kExtProtocolMaxData = 124;


// The console functions that send an entry. The console's own names, the same in every language.
inline constexpr ValueName kExtTriggers[] = {
    {0, "", "NO MAPPING"},  {1, "", "POWER OFF"},   {2, "", "POWER ON"},    {3, "", "MODE 1"},
    {4, "", "MODE 2"},      {5, "", "MODE 3"},      {6, "", "MODE 4"},      {7, "", "PC ON"},
    {8, "", "PC OFF"},      {9, "", "PROJ ON"},     {10, "", "PROJ OFF"},   {11, "", "PROJ IN1"},
    {12, "", "PROJ IN2"},   {13, "", "PROJ IN3"},   {14, "", "PROJ IN4"},   {15, "", "PROJ SHOW"},
    {16, "", "PROJ CUT"},   {17, "", "MOTOR1 UP"},  {18, "", "MOTOR1 STOP"}, {19, "", "MOTOR1 DOWN"},
    {20, "", "MOTOR2 UP"},  {21, "", "MOTOR2 STOP"}, {22, "", "MOTOR2 DOWN"}, {23, "", "PROJ1 ON"},
    {24, "", "PROJ1 OFF"},  {25, "", "PROJ1 IN1"},  {26, "", "PROJ1 IN2"},  {27, "", "PROJ1 IN3"},
    {28, "", "PROJ1 IN4"},  {29, "", "PROJ1 SHOW"}, {30, "", "PROJ1 CUT"},  {31, "", "PROJ2 ON"},
    {32, "", "PROJ2 OFF"},  {33, "", "PROJ2 IN1"},  {34, "", "PROJ2 IN2"},  {35, "", "PROJ2 IN3"},
    {36, "", "PROJ2 IN4"},  {37, "", "PROJ2 SHOW"}, {38, "", "PROJ2 CUT"},  {55, "", "RTC1 OFF"},
    {56, "", "RTC2 OFF"},   {57, "", "RTC3 OFF"}};

// A byte of entry e's record (offset `at`), written with its whole record.
constexpr Field ExtRecordField(std::string_view name, uint16_t at, Field shape) {
    shape.name = name;
    shape.address = kExtProtocolRecords + at;
    shape.writeOffset = static_cast<int16_t>(-at);
    shape.writeBytes = kExtProtocolRecordBytes;
    shape.count = kExtProtocolEntries;
    shape.stride = kExtProtocolRecordBytes;
    return shape;
}

inline constexpr auto kExternalProtocolFields = std::to_array<Field>({
    // The output port's numbers depend on the unit (0x11: RS485 1, RS232 3, PROJ 6, PAD 2, SYSTEM 0;
    // others: MASTER 3, RS232/485 5, D1 1, D2 4, SYSTEM 0); 0xFF is none.
    ExtRecordField("protocol.entry{}.port", 0, {.kind = Kind::U8, .caption = "IDC_STATIC_PROTOCOL_PORT"}),
    // Above 13: no serial settings.
    ExtRecordField("protocol.entry{}.baud", 1,
                   {.kind = Kind::U8, .caption = "IDC_STATIC_PROTOCOL_COMM", .names = kBaudRates}),
    ExtRecordField("protocol.entry{}.data_bits", 2,
                   {.kind = Kind::Bits, .bit = 0, .width = 1, .caption = "IDC_STATIC_PROTOCOL_COMM",
                    .names = kDataBits}),
    ExtRecordField("protocol.entry{}.stop_bits", 2,
                   {.kind = Kind::Bits, .bit = 1, .width = 2, .caption = "IDC_STATIC_PROTOCOL_COMM",
                    .names = kStopBits}),
    // 3 (no parity chosen) is what the page stores without a selection.
    ExtRecordField("protocol.entry{}.parity", 2,
                   {.kind = Kind::Bits, .bit = 3, .width = 2, .caption = "IDC_STATIC_PROTOCOL_COMM",
                    .names = kParities}),
    // Above 124 the data is shown as empty.
    ExtRecordField("protocol.entry{}.length", 3,
                   {.kind = Kind::U8, .max = kExtProtocolMaxData, .caption = "IDC_STATIC_PROTOCOL_DATA"}),
    // The bytes to send, then 0xFF to the end of the record.
    ExtRecordField("protocol.entry{}.data", 4,
                   {.kind = Kind::Bytes, .bytes = kExtProtocolMaxData, .caption = "IDC_STATIC_PROTOCOL_DATA"}),
    {.name = "protocol.entry{}.trigger", .address = 0x200, .kind = Kind::U8, .caption = "IDC_STATIC_PROTOCOL_FUNCMAP",
     .names = kExtTriggers, .count = kExtProtocolEntries, .stride = 1},
});

} // namespace zep::schema
