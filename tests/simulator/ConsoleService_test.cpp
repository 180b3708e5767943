/*
 * Tests the service layer over SimulatedConsole: Receive takes raw bytes in any split, finds whole
 * request frames and returns Output replies, each with bytes and a delay. The options inject
 * faults: dropping every Nth request, falling silent after N, prefixing noise bytes, and delaying
 * replies. A log callback records skipped bytes and sent frames.
 */
#include "simulator/ConsoleService.h"

#include "protocol/FrameCodec.h"

#include <gtest/gtest.h>

namespace zep::sim {
namespace {
namespace ZEP_UNITY_ID {

using namespace std::chrono_literals;

const std::vector<uint8_t> kHello{0xFA, 0x11, 0x50, 0x01, 0x62, 0xFB};
const std::vector<uint8_t> kKeepAlive{0xFA, 0x11, 0x40, 0x00, 0x51, 0xFB};

std::vector<Output> Feed(ConsoleService& service, const std::vector<uint8_t>& bytes) {
    return service.Receive(bytes.data(), bytes.size());
}

TEST(ConsoleService, FindsRequestsInASplitNoisyStream) {
    SimulatedConsole console;
    ConsoleService service(console, {});
    std::vector<std::string> log;
    service.SetLog([&](const std::string& line) { log.push_back(line); });
    std::vector<uint8_t> stream{0x00, 0xFA, 0x13};
    stream.insert(stream.end(), kHello.begin(), kHello.end());
    stream.insert(stream.end(), kKeepAlive.begin(), kKeepAlive.end());
    // The cut at 7 leaves the three noise bytes and only the first four bytes of the hello, so
    // nothing is complete until the rest arrives.
    const std::vector<uint8_t> first(stream.begin(), stream.begin() + 7), rest(stream.begin() + 7, stream.end());
    EXPECT_EQ(Feed(service, first).size(), 0u); // the hello is not complete yet
    const std::vector<Output> outputs = Feed(service, rest);
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[0].bytes[2], 0x90);
    EXPECT_EQ(outputs[1].bytes[2], 0x80);
    EXPECT_EQ(service.RequestsSeen(), 2u);
    // One "skip" line is logged for each of the three noise bytes in front of the hello.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("skip", 0) == 0; }), 3);
    EXPECT_EQ(log.back(), "tx   FA 11 80 00 11 FB");
}

TEST(ConsoleService, DropsEveryNthRequest) {
    SimulatedConsole console;
    ConsoleService service(console, {.dropEveryNth = 3});
    std::vector<size_t> answered;
    // With dropEveryNth = 3, the 3rd and 6th requests get no reply.
    for (int i = 0; i < 7; ++i) answered.push_back(Feed(service, kKeepAlive).size());
    EXPECT_EQ(answered, (std::vector<size_t>{1, 1, 0, 1, 1, 0, 1}));
}

TEST(ConsoleService, FallsSilentAfterNRequestsUnsolicitedRepliesIncluded) {
    SimulatedConsole console;
    ConsoleService service(console, {.silentAfter = 2});
    // The unsolicited reply counts toward silentAfter, so after it and the hello the service
    // answers nothing more, unsolicited replies included.
    EXPECT_EQ(service.Unsolicited(0x81).size(), 1u);
    EXPECT_EQ(Feed(service, kHello).size(), 1u);
    EXPECT_EQ(Feed(service, kKeepAlive).size(), 1u);
    EXPECT_EQ(Feed(service, kKeepAlive).size(), 0u);
    EXPECT_EQ(Feed(service, kHello).size(), 0u);
    EXPECT_EQ(service.Unsolicited(0x81).size(), 0u);
}

TEST(ConsoleService, PutsNoiseInFrontOfRepliesAndDelaysThem) {
    SimulatedConsole console;
    ConsoleService service(console, {.garbageBytes = 5, .replyDelay = 40ms});
    const std::vector<Output> outputs = Feed(service, kHello);
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0].delay, 40ms);
    const std::vector<uint8_t>& bytes = outputs[0].bytes;
    ASSERT_EQ(bytes.size(), 5u + 6u);
    // The utility's decoder skips exactly the noise, one byte at a time, and then finds the reply.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(DecodeFrame(bytes.data() + i, bytes.size() - i), kFrameGarbage) << i;
    EXPECT_EQ(DecodeFrame(bytes.data() + 5, 6), 6u);
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::sim
