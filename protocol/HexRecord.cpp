/*
 * Writes and reads Intel HEX text. WriteHexRegion cuts a region into type-00 records of up to 16
 * bytes, each closed by HexRecordChecksum and CR LF. HexRecordReader::Read tests a line in a fixed
 * order (characters, then length, then checksum) before it acts on the record type. The base that
 * a type-04 record sets stays in the reader and moves the data records it reads after it, while
 * ParseHexRecord reads with a fresh reader.
 */
#include "common/HexDigit.h"
#include "protocol/HexRecord.h"

#include <algorithm>
#include <cstdio>

namespace zep {
namespace {

constexpr uint8_t kTypeData = 0x00;
constexpr uint8_t kTypeEnd = 0x01;
constexpr uint8_t kTypeExtendedLinear = 0x04;
constexpr size_t kBytesPerRecord = 16;
// ":", count, address, type and checksum: the digits of a record besides its data.
constexpr size_t kRecordOverhead = 11;
constexpr const char* kLineEndAndBlanks = " \t\r\n";

// The byte written as two hexadecimal digits at `at`, or -1 when the line is too short there or
// holds anything else.
int HexByte(std::string_view line, size_t at) {
    // Two characters are needed, at `at` and `at + 1`; testing first keeps a short line from being
    // read past its end.
    if (at + 2 > line.size()) return -1;
    const int high = HexDigit(line[at]);
    const int low = HexDigit(line[at + 1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

} // namespace

uint8_t HexRecordChecksum(uint8_t count, uint16_t address, uint8_t type, const uint8_t* data, size_t n) {
    unsigned sum = count + (address >> 8) + (address & 0xFF) + type;
    for (size_t i = 0; i < n; ++i) sum += data[i];
    // The unsigned sum is negated and its low byte kept, so all the record's bytes plus the
    // checksum add to 0 modulo 256: the end record 00, 0000, 01 sums to 1 and gets 0xFF.
    return static_cast<uint8_t>(-sum);
}

size_t WriteHexRegion(uint32_t start, size_t length, const uint8_t* data, std::string& output) {
    const size_t before = output.size();
    for (size_t done = 0; done < length; done += kBytesPerRecord) {
        const size_t n = length - done < kBytesPerRecord ? length - done : kBytesPerRecord;
        // Only the low 16 bits of the position go into the record, and no type-04 record is
        // written here.
        const auto address = static_cast<uint16_t>(start + done);
        char field[16];
        std::snprintf(field, sizeof field, ":%.2X%.4X00", static_cast<unsigned>(n), static_cast<unsigned>(address));
        output += field;
        for (size_t i = 0; i < n; ++i) {
            std::snprintf(field, sizeof field, "%.2X", static_cast<unsigned>(data[done + i]));
            output += field;
        }
        const uint8_t checksum = HexRecordChecksum(static_cast<uint8_t>(n), address, kTypeData, data + done, n);
        std::snprintf(field, sizeof field, "%.2X\r\n", static_cast<unsigned>(checksum));
        output += field;
    }
    return output.size() - before;
}

std::string HexEndRecord() { return ":00000001FF"; }

int HexRecordReader::Read(std::string_view line, uint32_t& address, std::vector<uint8_t>& data,
                          HexRecordFault* fault) {
    HexRecordFault unused = HexRecordFault::None;
    // A null fault pointer is pointed at a local, so no later assignment to `why` needs a test.
    HexRecordFault& why = fault != nullptr ? *fault : unused;
    why = HexRecordFault::None;
    const size_t last = line.find_last_not_of(kLineEndAndBlanks);
    // Only trailing blanks and line ends are cut. A line holding nothing else becomes empty and is
    // NotARecord, and a leading blank fails the ':' test.
    const std::string_view record = last == std::string_view::npos ? std::string_view() : line.substr(0, last + 1);
    if (record.empty() || record[0] != ':' ||
        std::any_of(record.begin() + 1, record.end(), [](char c) { return HexDigit(c) < 0; })) {
        why = HexRecordFault::NotARecord;
        return -1;
    }
    // Every digit is read: a record with digits left over is as damaged as one cut short.
    const int count = record.size() >= kRecordOverhead ? HexByte(record, 1) : -1;
    // A count byte of 0x10 needs 11 + 32 = 43 characters; a record shorter than 11 characters has
    // no count to read.
    if (count < 0 || record.size() != kRecordOverhead + 2 * static_cast<size_t>(count)) {
        why = HexRecordFault::WrongLength;
        return -1;
    }
    // Every character is already known to be a digit and the length matches, so none of these
    // reads can return -1.
    const int addressHigh = HexByte(record, 3);
    const int addressLow = HexByte(record, 5);
    const int type = HexByte(record, 7);
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(HexByte(record, 9 + 2 * i));
    // Every record is checked, not only data records: a damaged type-04 record would move all
    // records after it to the wrong addresses.
    const int checksum = HexByte(record, 9 + 2 * bytes.size());
    const auto recordAddress = static_cast<uint16_t>((addressHigh << 8) | addressLow);
    if (checksum != HexRecordChecksum(static_cast<uint8_t>(count), recordAddress, static_cast<uint8_t>(type),
                                      bytes.data(), bytes.size())) {
        why = HexRecordFault::BadChecksum;
        return -1;
    }

    switch (type) {
    case kTypeData:
        // The 16-bit record address is moved by the base of the last type-04 record this reader
        // accepted.
        address = recordAddress + base_;
        data = std::move(bytes);
        return count;
    case kTypeEnd:
        base_ = 0;
        ended_ = true;
        return 0;
    case kTypeExtendedLinear: {
        uint32_t upper = 0;
        // The bytes are folded big-endian: 00 01 give 1, a base of 0x10000, so a later data record
        // at 0x0010 reads as 0x10010.
        for (uint8_t byte : bytes) upper = (upper << 8) | byte;
        base_ = upper << 16;
        return 0;
    }
    default:
        // A valid record of any other type leaves the base and the end mark as they are.
        return 0;
    }
}

int ParseHexRecord(std::string_view line, uint32_t& address, std::vector<uint8_t>& data, HexRecordFault* fault) {
    // A new reader for each call, so no base carries over from an earlier line.
    return HexRecordReader().Read(line, address, data, fault);
}

} // namespace zep
