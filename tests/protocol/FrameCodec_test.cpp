/*
 * Checks the frame layer against worked byte examples. BuildFrame stamps the start byte, address,
 * seven-bit checksum and end byte around a code and payload. DecodeFrame tells a complete frame's
 * length apart from a frame that still waits for bytes and from garbage. DrainReceived walks a
 * queue with a handler, and LogFrame writes one line per frame. Reply makes the replies for the
 * decode tests through BuildFrame itself, so the decode cases rely on the build cases. The last
 * test turns the global debug log on and must turn it off again.
 */
#include "protocol/FrameCodec.h"

#include "common/DebugLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using Bytes = std::vector<uint8_t>;

// A reply frame of any length with a correct checksum: code, payload.
Bytes Reply(uint8_t address, uint8_t code, Bytes payload) {
    // Start byte, address and code come first, then the payload and two zero places that
    // BuildFrame overwrites with the checksum and the end byte, so a payload of n bytes gives a
    // frame of n + 5.
    Bytes frame{kFrameStart, address, code};
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.push_back(0);
    frame.push_back(0);
    // BuildFrame's returned pointer is the begin of the copy, so the whole stamped buffer is
    // returned; the explicit address wins over the identified 0.
    return Bytes(BuildFrame(address, 0, frame.data(), frame.size()), frame.data() + frame.size());
}

struct BuildCase {
    const char* what;
    uint8_t address;
    uint8_t identified;
    Bytes codeAndPayload;
    Bytes expected;
};

// Lets GoogleTest name a failing case by its description instead of printing its raw fields.
void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.what; }

class BuildFrameTest : public testing::TestWithParam<BuildCase> {};

TEST_P(BuildFrameTest, StampsStartAddressChecksumAndEnd) {
    const BuildCase& c = GetParam();
    // Four bytes more than code and payload leave room for start, address, checksum and end; the
    // 0xEE filler proves BuildFrame writes all four, since any byte left unwritten fails the
    // comparison.
    Bytes frame(c.codeAndPayload.size() + 4, 0xEE);
    std::copy(c.codeAndPayload.begin(), c.codeAndPayload.end(), frame.begin() + 2);
    BuildFrame(c.address, c.identified, frame.data(), frame.size());
    EXPECT_EQ(frame, c.expected) << c.what;
}

// With kUnitIdentified as the address the identified one is used, or 0x11 while that is still 0;
// an explicit address wins. Worked checksum for the routing case: 0x12 + 0x6A + 0x03 + 0x04 =
// 0x83, whose seven bits give 0x03.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, BuildFrameTest,
    testing::Values(
        BuildCase{"keep-alive", kUnitIdentified, 0x11, {0x40, 0x00}, {0xFA, 0x11, 0x40, 0x00, 0x51, 0xFB}},
        BuildCase{"identify before identification", kUnitIdentified, 0, {0x45}, {0xFA, 0x11, 0x45, 0x56, 0xFB}},
        BuildCase{"read 16 bytes at 0",
                  kUnitIdentified,
                  0,
                  {0x0A, 0, 0, 0, 0, 0x10, 0x00},
                  {0xFA, 0x11, 0x0A, 0, 0, 0, 0, 0x10, 0x00, 0x2B, 0xFB}},
        BuildCase{"HDMI routing to the second unit", 0x12, 0x11, {0x6A, 0x03, 0x04},
                  {0xFA, 0x12, 0x6A, 0x03, 0x04, 0x03, 0xFB}},
        BuildCase{"identified address used", kUnitIdentified, 0x12, {0x45}, {0xFA, 0x12, 0x45, 0x57, 0xFB}},
        BuildCase{"explicit address ignores the identified one", 0x11, 0x12, {0x45},
                  {0xFA, 0x11, 0x45, 0x56, 0xFB}}));

TEST(FrameChecksum, IsSevenBitsOfTheSumFromAddressToLastPayloadByte) {
    const Bytes frame{0xFA, 0x7F, 0x7F, 0x7F, 0x00, 0xFB}; // sum 0x17D
    EXPECT_EQ(FrameChecksum(frame.data(), frame.size()), 0x7D);
    // Frames of two or three bytes have no byte in the summed range, so the sum is 0.
    EXPECT_EQ(FrameChecksum(frame.data(), 2), 0);
    EXPECT_EQ(FrameChecksum(frame.data(), 3), 0);
}

struct DecodeCase {
    const char* what;
    Bytes bytes;
    size_t expected;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.what; }

class DecodeFrameTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeFrameTest, ValidatesInTheConsolesOrder) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(DecodeFrame(c.bytes.data(), c.bytes.size()), c.expected) << c.what;
}

// A 0x8A reply with four offset bytes, a little-endian length n and n filler bytes, n + 11 bytes
// in all, cut to its first `present` bytes to model a frame that has only partly arrived.
Bytes Block(uint16_t n, size_t present) {
    Bytes payload{0, 0, 0, 0, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)};
    payload.resize(payload.size() + n, 0x5A);
    Bytes frame = Reply(0x11, 0x8A, payload);
    frame.resize(present);
    return frame;
}

// A 0xB0 reply whose length sits in frame bytes 5 and 6; with n = 3 the frame is 2 + 2 + 3 + 5 =
// 12 bytes, with the checksum at 10 and the end byte at 11.
Bytes ModuleData(uint16_t n) {
    Bytes payload{0x40, 0x20, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)};
    payload.resize(payload.size() + n, 0x33);
    return Reply(0x11, 0xB0, payload);
}

Bytes WithByte(Bytes bytes, size_t at, uint8_t value) {
    bytes[at] = value;
    return bytes;
}

// Garbage at the first byte means the decoder does not search ahead; the caller drops one byte and
// tries again. The 0x87 case carries a right checksum (0x11 + 0x87 = 0x98, seven bits 0x18), so
// only its code rejects it. A checksum byte of 0x91 fails because a seven-bit sum cannot set bit
// 7.
INSTANTIATE_TEST_SUITE_P(
    Frames, DecodeFrameTest,
    testing::Values(
        DecodeCase{"four bytes wait", {0xFA, 0x11, 0x80, 0x00}, kFrameIncomplete},
        DecodeCase{"keep-alive answer", {0xFA, 0x11, 0x80, 0x00, 0x11, 0xFB}, 6},
        // The checksum rule holds: 0x11 + 0x80 + 0x00 = 0x91, so 0x51 is wrong.
        DecodeCase{"keep-alive answer with a wrong checksum", {0xFA, 0x11, 0x80, 0x00, 0x51, 0xFB}, kFrameGarbage},
        DecodeCase{"leading garbage", {0x00, 0xFA, 0x11, 0x80, 0x00, 0x11, 0xFB}, kFrameGarbage},
        DecodeCase{"unaccepted address", {0xFA, 0x13, 0x80, 0x00, 0x11, 0xFB}, kFrameGarbage},
        DecodeCase{"unaccepted code 0x87", {0xFA, 0x11, 0x87, 0x00, 0x18, 0xFB}, kFrameGarbage},
        DecodeCase{"request code is no reply", {0xFA, 0x11, 0x45, 0x56, 0xFB}, kFrameGarbage},
        DecodeCase{"code above 0xB0", {0xFA, 0x11, 0xB1, 0x42, 0xFB}, kFrameGarbage},
        DecodeCase{"five-byte reply", Reply(0x12, 0xAA, {}), 5},
        DecodeCase{"hello answer waits for its sixth byte", {0xFA, 0x11, 0x90, 0x01, 0x22}, kFrameIncomplete},
        DecodeCase{"end byte missing", {0xFA, 0x11, 0x80, 0x00, 0x11, 0xFA}, kFrameGarbage},
        DecodeCase{"checksum with bit 7 set", {0xFA, 0x11, 0x80, 0x00, 0x91, 0xFB}, kFrameGarbage},
        DecodeCase{"identification", Reply(0x11, 0x85, Bytes(24, 0x41)), 29},
        DecodeCase{"device record", Reply(0x11, 0x82, Bytes(72, 0x01)), 77},
        DecodeCase{"block of 256 with 100 present", Block(256, 100), kFrameIncomplete},
        DecodeCase{"block of 256 one byte short", Block(256, 266), kFrameIncomplete},
        DecodeCase{"block of 256 complete", Block(256, 267), 267},
        DecodeCase{"empty block", Block(0, 11), 11},
        DecodeCase{"module data", ModuleData(3), 12},
        DecodeCase{"module data with wrong end", WithByte(ModuleData(3), 11, 0x00), kFrameGarbage},
        DecodeCase{"module data with wrong checksum", WithByte(ModuleData(3), 10, 0x00), kFrameGarbage}));

TEST(DecodeFrame, EveryReplyCodeHasTheLengthOfTheConsolesTable) {
    const std::map<size_t, Bytes> byLength{
        {5, {0xA1, 0xA2, 0xA3, 0xA8, 0xA9, 0xAA, 0xAE, 0xAF}},
        {6, {0x80, 0x84, 0x86, 0x8B, 0x8F, 0x90, 0x95, 0x9A, 0x9B, 0x9F}},
        {7, {0x91, 0x92, 0x94, 0x96, 0xA0}},
        {8, {0x93, 0x97}},
        {11, {0x89, 0x8E, 0x9E}},
        {12, {0x83, 0x8C, 0x8D}},
        {21, {0x81}},
        {23, {0x88}},
        {29, {0x85}},
        {77, {0x82}}};
    size_t listed = 0;
    for (const auto& [length, codes] : byLength) {
        for (uint8_t code : codes) {
            // Reply adds the frame's own bytes around the payload, so the payload is the table
            // length less the overhead; one byte short must read as incomplete, not as garbage.
            const Bytes frame = Reply(0x11, code, Bytes(length - kFrameOverhead, 0x07));
            EXPECT_EQ(DecodeFrame(frame.data(), frame.size()), length) << std::hex << int(code);
            EXPECT_EQ(DecodeFrame(frame.data(), frame.size() - 1), kFrameIncomplete) << std::hex << int(code);
            ++listed;
        }
    }
    // Those, plus 0x8A and 0xB0 which carry their own length; every other code is garbage.
    size_t accepted = 0;
    // ReplyFixedLength is tried on all 256 codes; 35 codes are listed above, so 37 must give a
    // nonzero result.
    for (int code = 0; code < 256; ++code) accepted += ReplyFixedLength(static_cast<uint8_t>(code)) != 0;
    EXPECT_EQ(accepted, listed + 2);
}

// A frame handler that records what it decoded, as the function layer will act on it.
struct RecordingHandler {
    std::vector<Bytes> frames;
    size_t garbage = 0;
    size_t operator()(const uint8_t* data, size_t available) {
        const size_t result = DecodeFrame(data, available);
        if (result == kFrameGarbage) ++garbage;
        // Only a result above kFrameGarbage is a frame length; the frame is copied from the start
        // of what is available.
        if (result > kFrameGarbage) frames.emplace_back(data, data + result);
        return result;
    }
};

size_t Drain(LockedByteQueue& buffer, RecordingHandler& handler) {
    // std::ref makes the drain work on this handler, so its counts and frames are still there for
    // the caller afterwards.
    return DrainReceived(buffer, std::ref(handler), std::chrono::microseconds(0));
}

TEST(DrainReceived, SkipsGarbageOneByteAtATimeAndDecodesWhatFollows) {
    LockedByteQueue buffer;
    const Bytes keepAlive{0xFA, 0x11, 0x80, 0x00, 0x11, 0xFB};
    const Bytes hello = Reply(0x11, 0x90, {0x01});
    // The bytes 00, FA, 13 and 80 are rejected one at a time (no start byte, then the unaccepted
    // address 0x13, then two bytes that are no start byte) before the keep-alive decodes, giving
    // four garbage results.
    Bytes stream{0x00, 0xFA, 0x13, 0x80};
    stream.insert(stream.end(), keepAlive.begin(), keepAlive.end());
    stream.insert(stream.end(), hello.begin(), hello.end());
    buffer.Append(stream.data(), stream.size());

    RecordingHandler handler;
    // The return value counts every consumed byte, garbage included.
    EXPECT_EQ(Drain(buffer, handler), stream.size());
    EXPECT_EQ(handler.garbage, 4u);
    EXPECT_THAT(handler.frames, testing::ElementsAre(keepAlive, hello));
    EXPECT_EQ(buffer.Size(), 0u);
}

TEST(DrainReceived, AnIncompleteFrameWaitsForTheRestOfItsBytes) {
    const Bytes block = Block(256, 267);
    LockedByteQueue buffer;
    RecordingHandler handler;
    buffer.Append(block.data(), 100);
    // An incomplete frame consumes nothing: the 100 bytes stay queued until the other 167 arrive.
    EXPECT_EQ(Drain(buffer, handler), 0u);
    EXPECT_EQ(buffer.Size(), 100u);
    buffer.Append(block.data() + 100, block.size() - 100);
    EXPECT_EQ(Drain(buffer, handler), block.size());
    EXPECT_THAT(handler.frames, testing::ElementsAre(block));
}

TEST(DrainReceived, AFalseStartInsideGarbageDoesNotSwallowTheRealFrame) {
    // FA 11 8A announces a long block; the real frame starts inside what it would have covered.
    const Bytes keepAlive{0xFA, 0x11, 0x80, 0x00, 0x11, 0xFB};
    // 0x85 asks for 29 bytes and 49 are queued, so the decoder sees FA 11 85, the keep-alive and
    // 20 zeros; byte 28 is 0x00 where the end byte belongs, so only the 0xFA is dropped, and after
    // 11 and 85 the keep-alive at index 3 is found.
    Bytes stream{0xFA, 0x11, 0x85};
    stream.insert(stream.end(), keepAlive.begin(), keepAlive.end());
    stream.resize(stream.size() + 40, 0x00);
    LockedByteQueue buffer;
    buffer.Append(stream.data(), stream.size());
    RecordingHandler handler;
    Drain(buffer, handler);
    EXPECT_THAT(handler.frames, testing::ElementsAre(keepAlive));
}

TEST(FrameLog, WritesHeaderNumberLengthAndBytesInOneLine) {
    std::vector<std::string> lines;
    SetDebugLogEnabled(true);
    // The sink holds the local vector by reference, so it is removed and the log turned off before
    // the test returns.
    SetDebugLogSink([&](std::string_view text) { lines.emplace_back(text); });
    const Bytes frame{0xFA, 0x11, 0x45, 0x56, 0xFB};
    LogFrame("UdpConsoleLink::TxD", 0x05, frame.data(), frame.size());
    SetDebugLogSink(nullptr);
    SetDebugLogEnabled(false);
    ASSERT_EQ(lines.size(), 1u);
    // Everything up to the first '>' is skipped and only the rest is compared; the 5 appears both
    // as 0x05 and as 005.
    EXPECT_EQ(lines[0].substr(lines[0].find('>') + 1), "UdpConsoleLink::TxD [0x05][005] >> FA 11 45 56 FB\n");
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
