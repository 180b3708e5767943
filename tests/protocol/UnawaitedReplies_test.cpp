// Replies to writes sent with time-out 0 (the equaliser's slider and graph moves) complete no queued
// write: a burst of slider moves followed by a page write, with the answers arriving in every order
// the console and the link can produce.

#include "protocol/ConsoleFunctions.h"

#include "protocol/CommandCatalogue.h"
#include "support/RecordingLink.h"

#include <gtest/gtest.h>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using namespace std::chrono_literals;
using test::Bytes;
using test::RecordingLink;
using test::ReplyFrame;

class UnawaitedRepliesTest : public testing::Test {
protected:
    void SetUp() override {
        link.linkInfo.address = 0x11;
        function.SetUdpLink(&link);
        function.Unawaited().SetClock([this] { return now; });
    }
    // A graphic equaliser band moved: one byte written at once, nobody waits.
    void SliderMove(uint8_t gain) { ASSERT_EQ(function.WriteBlock(0x424, 1, &gain, 0), 1); }
    // A click on the page: queued, and the link waits for the answer. The link marks it as the
    // request it waits for once it has sent it.
    void PageWrite() {
        const uint8_t options = 0x02;
        ASSERT_EQ(function.WriteBlock(0x005, 1, &options, kRequestTimeoutMs), 1);
    }
    void LinkSendsTheQueuedWrite() {
        link.expectedMessage = kMsgWriteBlock;
        link.replyReceived = false;
    }
    void WriteAnswered() {
        const Bytes reply = ReplyFrame(0x11, 0x8B, {0});
        ASSERT_EQ(function.HandleReceived(reply.data(), reply.size()), reply.size());
    }
    bool PageWriteCompleted() const { return link.replyReceived && link.expectedMessage == 0; }

    std::chrono::steady_clock::time_point now{};
    RecordingLink link;
    ConsoleFunctions function;
};

TEST_F(UnawaitedRepliesTest, TheSlidersAnswersLeaveTheQueuedWriteWaitingForItsOwn) {
    for (uint8_t gain = 1; gain <= 5; ++gain) SliderMove(gain);
    PageWrite();
    LinkSendsTheQueuedWrite();
    for (int answer = 0; answer < 5; ++answer) {
        WriteAnswered();
        EXPECT_FALSE(PageWriteCompleted()) << "answer " << answer;
    }
    WriteAnswered();
    EXPECT_TRUE(PageWriteCompleted());
    EXPECT_TRUE(link.replyEvent.IsSet());
}

TEST_F(UnawaitedRepliesTest, AQueuedWriteSentBeforeTheSlidersCompletesOnceEveryAnswerIsIn) {
    // The console answers in the order it received: the page write's answer comes first, and is
    // taken for a slider's; the last answer then completes the page write.
    PageWrite();
    LinkSendsTheQueuedWrite();
    SliderMove(1);
    SliderMove(2);
    WriteAnswered();
    WriteAnswered();
    EXPECT_FALSE(PageWriteCompleted());
    WriteAnswered();
    EXPECT_TRUE(PageWriteCompleted());
}

TEST_F(UnawaitedRepliesTest, ALostSliderAnswerIsForgottenAfterTheAnswerTime) {
    SliderMove(1); // its answer never comes
    now += 1001ms;
    PageWrite();
    LinkSendsTheQueuedWrite();
    WriteAnswered();
    EXPECT_TRUE(PageWriteCompleted());
}

TEST_F(UnawaitedRepliesTest, OnlyRepliesOfTheSameMessageNumberAreTaken) {
    SliderMove(1);
    function.SelectMode(0x10); // queued, message 22
    link.expectedMessage = 22;
    const Bytes modeAnswer = ReplyFrame(0x11, 0x96, {0x10, 0});
    function.HandleReceived(modeAnswer.data(), modeAnswer.size());
    EXPECT_EQ(link.expectedMessage, 0);
    EXPECT_TRUE(link.replyReceived);
}

TEST_F(UnawaitedRepliesTest, EveryAnswerIsStillActedOnAndPosted) {
    test::RecordingTarget target;
    link.notifyTarget = &target;
    SliderMove(1);
    WriteAnswered();
    ASSERT_EQ(target.notifications.size(), 1u);
    EXPECT_EQ(target.notifications[0].message, Messages().consoleReply);
    EXPECT_EQ(target.notifications[0].wParam, kMsgWriteBlock);
}

TEST_F(UnawaitedRepliesTest, ADisconnectForgetsWhatWasOutstanding) {
    function.SetSleeper([](std::chrono::milliseconds) {});
    SliderMove(1);
    function.Disconnect();
    function.SetUdpLink(&link);
    PageWrite();
    LinkSendsTheQueuedWrite();
    WriteAnswered();
    EXPECT_TRUE(PageWriteCompleted());
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
