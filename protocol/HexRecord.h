#pragma once
// Intel HEX records as the configuration file holds them: type 00 data records of at most 16 bytes,
// the type 01 end record, and type 04 (extended linear address) records read from older files.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zep {

// The base that type-04 records set and type-01 records clear. It belongs to the process, not to
// one file: a type-04 record shifts the records of a later import until an end record clears it.
uint32_t ExtendedAddressBase();
void SetExtendedAddressBase(uint32_t base);

// The checksum of a record: two's complement of the sum of count, address bytes, type and data.
uint8_t HexRecordChecksum(uint8_t count, uint16_t address, uint8_t type, const uint8_t* data, size_t n);

// Appends the data records of one region (16 bytes a record, the last one with the rest), each line
// ending in CR LF. Returns the number of characters appended.
size_t WriteHexRegion(uint32_t start, size_t length, const uint8_t* data, std::string& output);

// The end-of-file record ":00000001FF".
std::string HexEndRecord();

// Why a line is not a valid record.
enum class HexRecordFault {
    None,
    NotARecord,  // no ":" at its start, or a character that is no hexadecimal digit
    WrongLength, // more or fewer digits than its byte count asks for
    BadChecksum,
};

// One line of a configuration file; its line end and blanks before it do not count. -1: not a
// valid record (fault says why). 0: a valid record without data (type 01 and 04 update the
// extended address base; other types are ignored). Otherwise the number of data bytes of a type-00
// record, with its absolute address (record address + extended base) and bytes.
int ParseHexRecord(std::string_view line, uint32_t& address, std::vector<uint8_t>& data,
                   HexRecordFault* fault = nullptr);

} // namespace zep
