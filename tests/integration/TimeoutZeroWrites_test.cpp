// A burst of equaliser moves (block writes with time-out 0) followed by a page write, over the real
// UDP link against a stand-in console that loses the page write the first time: the answers to the
// moves must not pass for the page write's, so the link sends it again and the console gets it.

#include "common/HeadlessHost.h"
#include "protocol/CommandCatalogue.h"
#include "protocol/ConsoleFunctions.h"
#include "protocol/FrameCodec.h"
#include "support/LoopbackPeer.h"
#include "support/RecordingLink.h"
#include "transport/UdpConsoleLink.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

using namespace std::chrono_literals;

Bytes WriteAnswer() { return ReplyFrame(kUnitFirst, 0x8B, {0}); }

class TimeoutZeroWrites : public ::testing::Test {
protected:
    void SetUp() override {
        link.notifyTarget = &host;
        link.events = &function;
        // The link's replies and time-outs are handled on this thread, as the window's would be.
        host.SetMessageHandler([this](MessageId message, uint64_t wParam, int64_t lParam) -> int64_t {
            link.HandleHostMessage(message, wParam, lParam);
            return 0;
        });
        ASSERT_EQ(link.Connect("127.0.0.1:" + std::to_string(console.Port())), 1);
        function.SetUdpLink(&link);
        link.linkInfo.address = kUnitFirst;
    }
    void TearDown() override { link.CloseLink(); }

    // The next frame the console receives, handling the window's messages meanwhile.
    std::optional<std::vector<uint8_t>> ConsoleReceives(std::chrono::milliseconds wait) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto frame = console.Receive(5ms)) return frame;
            host.PumpFor(1ms);
        }
        return std::nullopt;
    }

    LoopbackPeer console;
    HeadlessHost host;
    ConsoleFunctions function;
    UdpConsoleLink link; // destroyed first: its workers end before the function layer goes
};

TEST_F(TimeoutZeroWrites, TheMovesAnswersDoNotCompleteALostPageWrite) {
    for (uint8_t gain = 1; gain <= 5; ++gain) ASSERT_EQ(function.WriteBlock(0x424, 1, &gain, 0), 1);
    const uint8_t parametric = 0x02;
    ASSERT_EQ(function.WriteBlock(0x005, 1, &parametric, kRequestTimeoutMs), 1);

    int moves = 0;
    std::optional<std::vector<uint8_t>> pageWrite;
    while (!pageWrite) {
        auto frame = ConsoleReceives(5s);
        ASSERT_TRUE(frame) << "after " << moves << " moves";
        if ((*frame)[3] == 0x24) {
            ++moves;
        } else {
            pageWrite = frame; // lost: not answered
        }
    }
    ASSERT_EQ(moves, 5);
    // The console answers the five moves while the link waits for the page write's answer.
    for (int answer = 0; answer < 5; ++answer) console.Reply(WriteAnswer());

    const auto again = ConsoleReceives(5s);
    ASSERT_TRUE(again) << "the page write was taken as answered";
    EXPECT_EQ(*again, *pageWrite);
    console.Reply(WriteAnswer());
    host.PumpUntil([this] { return link.QueuedBytes() == 0; }, 5s);
    EXPECT_EQ(link.QueuedBytes(), 0u);
    EXPECT_FALSE(ConsoleReceives(1500ms)) << "sent again although answered";
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
