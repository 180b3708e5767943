// What the simulated console reports about its network and its extension module: where outputs and
// door locks land in the status records, the addresses it uses, and the faults standard input injects.

#include "simulator/ReportedState.h"

#include "protocol/FrameCodec.h"
#include "simulator/SimulatedConsole.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zep::sim {
namespace {
namespace ZEP_UNITY_ID {

using testing::ElementsAre;

// Zeros are left where the header, checksum and end go; BuildFrame fills them for kUnitFirst.
Frame Request(std::vector<uint8_t> codeAndPayload) {
    Frame frame{0, 0};
    frame.insert(frame.end(), codeAndPayload.begin(), codeAndPayload.end());
    frame.insert(frame.end(), {0, 0});
    BuildFrame(kUnitFirst, kUnitFirst, frame.data(), frame.size());
    return frame;
}

std::vector<Frame> Ask(SimulatedConsole& console, std::vector<uint8_t> codeAndPayload) {
    const Frame request = Request(std::move(codeAndPayload));
    return console.HandleRequest(request.data(), request.size());
}

// The payload of a reply (bytes 3 .. before the checksum).
std::vector<uint8_t> Payload(const Frame& frame) { return {frame.begin() + 3, frame.end() - 2}; }

TEST(ReportedState, LightOutputsLandInByteZeroOfTheirRecord) {
    SimulatedConsole console;
    // Output 3 set to 63; a successful output request brings two replies, the second being the
    // 0x88 status frame.
    const std::vector<Frame> replies = Ask(console, {0x53, 3, 0x3F, 63});
    ASSERT_EQ(replies.size(), 2u);
    ASSERT_EQ(replies[1][2], 0x88);
    // The 18-byte 0x88 payload is nine 2-byte records, so record 3's byte 0 is index 6; record 0
    // holds the faults and stays zero.
    std::vector<uint8_t> lights(18, 0);
    lights[2 * 3] = 63; // record 3 byte 0: box #3 on; record 0 (the faults) untouched
    EXPECT_EQ(Payload(replies[1]), lights);
    Ask(console, {0x53, 3, 0x3F, 0});
    // Setting the output back to 0 clears the record again, which the unsolicited 0x88 frame shows
    // without a second request.
    EXPECT_EQ(Payload(console.StatusFrame(0x88)), std::vector<uint8_t>(18, 0));
    // With no output 9 there is only the direct reply and no 0x88 frame.
    EXPECT_EQ(Ask(console, {0x53, 9, 0x3F, 63}).size(), 1u) << "no output 9: nothing to report";
}

TEST(ReportedState, DoorLocksLandInBit1OfBytes2And4) {
    SimulatedConsole console;
    Ask(console, {0x54, 1, 1}); // lock door 1
    Ask(console, {0x54, 2, 2}); // lock door 2
    // In the six-byte 0x89 payload door 1's lock is bit 1 of byte 2 and door 2's is bit 1 of byte
    // 4.
    EXPECT_THAT(Payload(console.StatusFrame(0x89)), ElementsAre(0, 0, 0x02, 0, 0x02, 0));
    const std::vector<Frame> replies = Ask(console, {0x54, 1, 0}); // open door 1
    ASSERT_EQ(replies.size(), 2u);
    // Opening door 1 clears only its own bit; door 2 stays locked.
    EXPECT_THAT(Payload(replies[1]), ElementsAre(0, 0, 0, 0, 0x02, 0));
}

TEST(ReportedState, TheAddressesInUseFollowTheNetworkSettings) {
    SimulatedConsole console; // leaves the factory obtaining everything automatically
    // The default console holds these seven bytes at 0x010, described as obtaining every address
    // automatically.
    EXPECT_THAT(console.Memory().Read(0x010, 7), ElementsAre(0x00, 0x1E, 0x5A, 0x00, 0x00, 0x01, 0x03));
    std::vector<uint8_t> record = Payload(Ask(console, {0x42}).front());
    // Bytes 48 to 67 of the 0x42 payload are five 4-byte addresses; here all five are the
    // console's automatic values.
    EXPECT_EQ(std::vector<uint8_t>(record.begin() + 48, record.begin() + 68),
              (std::vector<uint8_t>{192, 168, 10, 57, 192, 168, 10, 1, 255, 255, 255, 0, 192, 168, 10, 1, 192, 168,
                                    10, 2}));

    // A fixed address with automatic DNS servers.
    const std::vector<uint8_t> fixed{0x02, 10, 0, 0, 7, 10, 0, 0, 1, 255, 0, 0, 0, 9, 9, 9, 9, 8, 8, 8, 8};
    console.Memory().Write(0x016, fixed.data(), fixed.size());
    record = Payload(Ask(console, {0x42}).front());
    EXPECT_EQ(std::vector<uint8_t>(record.begin() + 48, record.begin() + 68),
              (std::vector<uint8_t>{10, 0, 0, 7, 10, 0, 0, 1, 255, 0, 0, 0, 192, 168, 10, 1, 192, 168, 10, 2}));
}

TEST(ReportedState, StandardInputInjectsFaultsAndAnnouncesThem) {
    SimulatedConsole console;
    struct Case {
        std::string line;
        std::vector<uint8_t> replies;
        size_t recordIndex;
        uint8_t recordByte;
    };
    const std::vector<Case> cases{
        {"monitor 03", {0x84}, 23, 0x03},
        {"door-fault 2 comm", {0x89, 0x81}, 25, 0x0A},
        {"door-fault 1 unit", {0x89, 0x81}, 25, 0x0B},
        {"door-fault 2 none", {0x89, 0x81}, 25, 0x01},
        {"light-fault FF", {0x88, 0x81}, 31, 0xFF},
        {"light-fault 04", {0x88, 0x81}, 31, 0x04},
        {"module-fault on", {0x81}, 0, 0x80},
        {"module-fault off", {0x81}, 0, 0x00},
    };
    // The cases share one console and run in order, so each sees the state left by those before
    // it; every line must be recognised, give no error, announce exactly the listed frame codes,
    // and leave the listed byte in the device record.
    for (const Case& c : cases) {
        const StatusCommand command = RunStatusCommand(console, c.line);
        EXPECT_TRUE(command.recognised) << c.line;
        EXPECT_TRUE(command.error.empty()) << c.line;
        EXPECT_EQ(command.replies, c.replies) << c.line;
        EXPECT_EQ(console.DeviceRecord()[c.recordIndex], c.recordByte) << c.line;
    }
    // What the replies carry: the 0x89 record's byte 1 and the 0x84 byte.
    EXPECT_EQ(Payload(console.StatusFrame(0x89))[1], 0x01);
    // The last monitor line set 03, and the 0x84 payload is that single byte.
    EXPECT_THAT(Payload(console.StatusFrame(0x84)), ElementsAre(0x03));

    // Each of these lines names a known command but is malformed or out of range (no value, 1FF
    // beyond a byte, no door 3, an unknown fault word), so it yields an error and announces
    // nothing.
    for (const char* bad :
         {"monitor", "monitor 1FF", "door-fault 3 comm", "door-fault 1 loose", "module-fault maybe"}) {
        const StatusCommand command = RunStatusCommand(console, bad);
        EXPECT_TRUE(command.recognised) << bad;
        EXPECT_FALSE(command.error.empty()) << bad;
        EXPECT_TRUE(command.replies.empty()) << bad;
    }
    // Lines that are no fault command are not recognised at all, which is separate from being
    // rejected with an error.
    EXPECT_FALSE(RunStatusCommand(console, "status 81").recognised);
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::sim
