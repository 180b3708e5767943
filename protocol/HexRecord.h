#pragma once
// Intel HEX records as the configuration file holds them: type 00 data records of at most 16 bytes,
// the type 01 end record, and type 04 (extended linear address) records read from older files.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zep {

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
    TooLong,        // longer than any line of a configuration file
    AfterEndRecord, // a record after the end record: the file goes on where it should have ended
};

// Reads the records of one file in order. The extended address base that type-04 records set
// belongs to this one read: it starts at 0, and nothing of one file moves the records of another.
class HexRecordReader {
public:
    // One line; its line end and blanks before it do not count. -1: not a valid record (fault says
    // why; the base stays). 0: a valid record without data (type 04 sets the extended address base,
    // type 01 clears it and marks the end; other types are ignored). Otherwise the number of data
    // bytes of a type-00 record, with its absolute address (record address + base) and bytes.
    int Read(std::string_view line, uint32_t& address, std::vector<uint8_t>& data, HexRecordFault* fault = nullptr);

    uint32_t ExtendedBase() const { return base_; }
    // The end record has been read.
    bool Ended() const { return ended_; }

private:
    uint32_t base_ = 0;
    bool ended_ = false;
};

// One line on its own, as the first record of a file (extended address base 0).
int ParseHexRecord(std::string_view line, uint32_t& address, std::vector<uint8_t>& data,
                   HexRecordFault* fault = nullptr);

} // namespace zep
