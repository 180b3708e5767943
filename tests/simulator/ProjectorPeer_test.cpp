// The simulated console's side of the projector pages: learning and erasing infrared codes, the
// projectors' answers to protocol tests, and the lamp hours in the device record.

#include "simulator/ProjectorPeer.h"

#include "protocol/ConsoleFunctions.h"
#include "protocol/FrameCodec.h"
#include "simulator/SimulatedConsole.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace zep::sim {
namespace {
namespace ZEP_UNITY_ID {

// Two zero bytes stand before the code and two after the payload; BuildFrame fills those header,
// checksum and end positions for kUnitFirst, so callers give only the code and payload.
Frame Request(std::vector<uint8_t> codeAndPayload) {
    Frame frame{0, 0};
    frame.insert(frame.end(), codeAndPayload.begin(), codeAndPayload.end());
    frame.push_back(0);
    frame.push_back(0);
    BuildFrame(kUnitFirst, kUnitFirst, frame.data(), frame.size());
    return frame;
}

std::vector<Frame> Ask(SimulatedConsole& console, std::vector<uint8_t> codeAndPayload) {
    const Frame request = Request(std::move(codeAndPayload));
    return console.HandleRequest(request.data(), request.size());
}

// Learned codes lie from 0x4000 in 128-byte slots, four slots per function, so function 3 slot 1
// starts at 0x4000 + 128 * 13 = 0x4680; only its first byte is read.
uint8_t FirstByteOfCode(const SimulatedConsole& console, int function, int slot) {
    return console.Memory().Read(0x4000 + 128 * static_cast<uint32_t>(4 * function + slot), 1)[0];
}

TEST(ProjectorPeer, LearningRecordsACodeAndEraseEmptiesTheSlot) {
    SimulatedConsole console;
    // Function 3 (picture show, group 4): learn slots 1 and 3.
    std::vector<Frame> replies = Ask(console, {0x60, 1, 0x4A});
    ASSERT_EQ(replies.size(), 1u);
    // 0xA0 is the reply to 0x60 and 0x4A is echoed back; the byte after it is matched by
    // testing::_ and left unchecked.
    EXPECT_THAT(replies[0], testing::ElementsAre(0xFA, 0x11, 0xA0, 0x41, 0x4A, testing::_, 0xFB));
    for (int k = 0; k < 4; ++k) {
        const uint8_t first = FirstByteOfCode(console, 3, k);
        // A slot counts as learned only when its first byte is neither 0 nor 0xFF, because an
        // erased slot reads 0xFF.
        const bool learned = first != 0 && first != 0xFF;
        EXPECT_EQ(learned, k == 1 || k == 3) << k;
    }

    // Low nibble 0xA selected slots 1 and 3, so 0x8 selects slot 3 alone; action 2 erases it, the
    // reply's byte 3 is 2, and slot 1 keeps its code.
    replies = Ask(console, {0x60, 2, 0x48});
    EXPECT_EQ(replies.at(0)[3], 0x02);
    EXPECT_EQ(FirstByteOfCode(console, 3, 3), 0xFF);
    EXPECT_NE(FirstByteOfCode(console, 3, 1), 0xFF);

    // No function 0 or 9: nothing is done and nothing is to be read again.
    EXPECT_EQ(Ask(console, {0x60, 1, 0x01}).at(0)[3], 0);
    // A high nibble of 0 or 9 names no function, so byte 3 of the reply is 0.
    EXPECT_EQ(Ask(console, {0x60, 1, 0x91}).at(0)[3], 0);
}

TEST(ProjectorPeer, ProtocolTestsAreAnsweredByTheProjectorOfTheirRequest) {
    SimulatedConsole console;
    struct Case {
        uint8_t request;
        uint8_t action;
        uint8_t kind; // of the module-data record
        std::string answer;
    };
    const Case cases[] = {{0x5A, 0xB2, kModuleKindProjector1, "LAMP=1234\r"},
                          {0x5B, 0xB2, kModuleKindProjector2, "LAMP=567\r"},
                          {0x5B, 0xB1, kModuleKindProjector2, "PWR=0\r"},
                          {0x5A, 0xA2, kModuleKindProjector1, "OK\r"}};
    for (const Case& c : cases) {
        const std::vector<Frame> replies = Ask(console, {c.request, c.action});
        ASSERT_GE(replies.size(), 2u);
        // The first reply's code is 0x80 | (code & 0x3F): 0x5A gives 0x9A and 0x5B gives 0x9B.
        EXPECT_EQ(replies.front()[2], 0x80 | (c.request & 0x3F));
        const Frame& module = replies.back();
        ASSERT_EQ(module[2], 0xB0);
        // The module-data record must decode as one frame using all of its bytes.
        ASSERT_EQ(DecodeFrame(module.data(), module.size()), module.size());
        // The record's kind may sit in byte 3 or byte 4, so both are looked at; anything other
        // than 0x20 or 0x40 counts as 0 and fails the match.
        const uint8_t kind = (module[3] == 0x20 || module[4] == 0x20)   ? 0x20
                             : (module[3] == 0x40 || module[4] == 0x40) ? 0x40
                                                                        : 0;
        EXPECT_EQ(kind, c.kind);
        // The projector's answer text runs from byte 7 up to, and not including, the last two
        // bytes.
        EXPECT_EQ(std::string(module.begin() + 7, module.end() - 2), c.answer);
    }
    // Powering on is no test: the console only reports its new status.
    for (const Frame& reply : Ask(console, {0x5A, 0x01}))
        EXPECT_NE(reply[2], 0xB0);
}

TEST(ProjectorPeer, TheDeviceRecordHoldsBothProjectorsLampHours) {
    SimulatedConsole console;
    const auto record = console.DeviceRecord();
    EXPECT_EQ(LampHours(record, 1), 1234);
    EXPECT_EQ(LampHours(record, 2), 567);
    const Frame status = console.StatusFrame(0x81);
    // The 0x81 payload starts at byte 3 and holds projector 1's hours low byte first at
    // kRecLampHours1.
    EXPECT_EQ(status[3 + kRecLampHours1] | (status[4 + kRecLampHours1] << 8), 1234);
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::sim
