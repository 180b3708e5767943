// The function layer over time: retries and give-ups, the read-all walk, disconnecting.

#include "protocol/ConsoleFunctions.h"

#include "protocol/CommandCatalogue.h"
#include "protocol/ConnectionSession.h"
#include "protocol/SettingsMap.h"
#include "support/RecordingLink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using test::Bytes;
using test::Notification;
using test::RecordingLink;
using test::RecordingTarget;
using test::ReplyFrame;

// Fixture that wires a RecordingLink in as the UDP link of a ConsoleFunctions and points the
// link's notifications at a RecordingTarget. It also replaces sleeping with a recorder, so waits
// show up as numbers and cost no time.
class FlowTest : public testing::Test {
protected:
    void SetUp() override {
        link.notifyTarget = &target;
        function.SetUdpLink(&link);
        // Each requested wait is kept in milliseconds; the disconnect tests compare this list
        // exactly, for example one entry of 1000 after the goodbye.
        function.SetSleeper([this](std::chrono::milliseconds d) { slept.push_back(d.count()); });
    }
    // One time-out report from the link; returns whether the link drops the request.
    bool TimeOut(uint8_t n) {
        // Resetting first means a later IsSet check sees only what this one time-out did.
        link.replyEvent.Reset();
        function.OnRxTimeout(n, 0);
        return link.replyReceived;
    }
    // Keeps only notifications whose sent flag is true; ordinary replies are posted with the flag
    // false, so give-ups such as consoleTimeout are what remain.
    std::vector<Notification> Sent() {
        std::vector<Notification> sent;
        for (const Notification& n : target.notifications)
            if (n.sent) sent.push_back(n);
        return sent;
    }
    // The whole frame is handed over as one received chunk; the consumed count it returns is
    // ignored here.
    void Receive(const Bytes& frame) { function.HandleReceived(frame.data(), frame.size()); }

    // Members are destroyed in reverse order, so function goes before the link and target it
    // points to.
    RecordingTarget target;
    RecordingLink link;
    ConsoleFunctions function;
    std::vector<long> slept;
};

// With an identified console, the first two misses leave the request to the link for resending.
// The third drops it, sends one consoleTimeout with both parameters 0, zeroes the retry count and
// releases the waiting worker.
TEST_F(FlowTest, ThreeMissesOfARequestGiveUp) {
    link.linkInfo.address = 0x11;
    EXPECT_FALSE(TimeOut(23)); // sent again
    EXPECT_FALSE(TimeOut(23));
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(TimeOut(23));
    EXPECT_THAT(Sent(), testing::ElementsAre(Notification{Messages().consoleTimeout, 0, 0, true}));
    EXPECT_EQ(link.retryCount, 0);
    EXPECT_TRUE(link.replyEvent.IsSet()); // the UDP worker stops waiting
}

// Two misses, then the awaited answer: reply code 0x97 is 0x80 + 23. This zeroes the count, so two
// more misses still stay short of the give-up.
TEST_F(FlowTest, AnAnswerInBetweenStartsTheCountAgain) {
    link.linkInfo.address = 0x11;
    link.expectedMessage = 23;
    TimeOut(23);
    TimeOut(23);
    Receive(ReplyFrame(0x11, 0x97, {0, 0, 0}));
    EXPECT_EQ(link.retryCount, 0);
    EXPECT_FALSE(TimeOut(23));
    EXPECT_FALSE(TimeOut(23));
    EXPECT_TRUE(Sent().empty());
}

// Once an address is known, a missed identify adds two to the count (2 after the first miss). The
// second miss therefore gives up, and it does so without any consoleTimeout.
TEST_F(FlowTest, IdentifyWhileIdentifiedCountsTwiceAndGivesUpSilently) {
    link.linkInfo.address = 0x11;
    EXPECT_FALSE(TimeOut(kMsgIdentify));
    EXPECT_EQ(link.retryCount, 2);
    EXPECT_TRUE(TimeOut(kMsgIdentify));
    EXPECT_EQ(link.retryCount, 0);
    EXPECT_TRUE(Sent().empty());
}

// With address 0, identify follows the usual three misses and reports exactly one give-up.
TEST_F(FlowTest, IdentifyBeforeIdentificationCountsLikeAnyRequest) {
    EXPECT_FALSE(TimeOut(kMsgIdentify));
    EXPECT_FALSE(TimeOut(kMsgIdentify));
    EXPECT_TRUE(TimeOut(kMsgIdentify));
    EXPECT_EQ(Sent().size(), 1u);
}

// A hello with no answer is resent twice; the third miss reports consoleTimeout with lParam 16 and
// clears the count.
TEST_F(FlowTest, AnUnansweredHelloGoesOutThreeTimesBeforeNobodyIsThere) {
    EXPECT_FALSE(TimeOut(kMsgHello)); // the link sends it again
    EXPECT_FALSE(TimeOut(kMsgHello));
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(TimeOut(kMsgHello));
    EXPECT_THAT(Sent(), testing::ElementsAre(Notification{Messages().consoleTimeout, 0, 16, true}));
    EXPECT_EQ(link.retryCount, 0);
}

// A firmware block gets no resend at all: the first miss drops it and reports consoleTimeout with
// lParam 14.
TEST_F(FlowTest, AnUnacknowledgedFirmwareBlockIsReportedAtOnce) {
    EXPECT_TRUE(TimeOut(kMsgFlashData));
    EXPECT_THAT(Sent(), testing::ElementsAre(Notification{Messages().consoleTimeout, 0, 14, true}));
    EXPECT_EQ(link.retryCount, 0);
}

// Starts a read-all from nothing (-1), then reports entry 0x000 as read, so the pending request is
// the entry at 0x040. Clearing the sent list leaves only later frames to count.
class LostBlockTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        function.ReadAllStep(-1, false);
        function.ReadAllStep(0x000, false); // the first block arrived: next entry 0x040/26
        link.ClearSent();
        link.expectedMessage = kMsgReadBlock;
    }
    // Bytes 3..5 hold the address low byte first and bytes 7..8 the length (26). The byte before
    // 0xFB is the low byte of the sum of the bytes after 0xFA: 0x11+0x0A+0x40+0x1A = 0x75.
    const Bytes kSecondEntry{0xFA, 0x11, 0x0A, 0x40, 0, 0, 0, 26, 0, 0x75, 0xFB};
};

// Each of the first kBlockReadTries-1 misses is dropped by the link (true), yet the same entry
// goes out again from the function itself.
TEST_F(LostBlockTest, IsAskedForAgainThroughShortLosses) {
    for (int miss = 1; miss < kBlockReadTries; ++miss) EXPECT_TRUE(TimeOut(kMsgReadBlock)) << miss;
    // An answer ends the run of misses; the next block may be lost as often again.
    Receive(ReplyFrame(0x11, 0x8A, {0x40, 0, 0, 0, 1, 0, 0x5A}));
    // The reply zeroes the count but does not move the walk; here nothing calls ReadAllStep. So
    // every later resend is still the second entry.
    EXPECT_EQ(link.retryCount, 0);
    for (int miss = 1; miss < kBlockReadTries; ++miss) EXPECT_TRUE(TimeOut(kMsgReadBlock)) << miss;
    EXPECT_TRUE(Sent().empty());
    // Two runs of kBlockReadTries-1 resends, all identical frames.
    ASSERT_EQ(link.sent.size(), 2u * (kBlockReadTries - 1));
    for (const auto& frame : link.sent) EXPECT_EQ(frame.bytes, kSecondEntry);
}

// After kBlockReadTries-1 resends, the next miss sends nothing and reports consoleTimeout with
// lParam kMsgReadBlock.
TEST_F(LostBlockTest, TheSameBlockUnansweredFiveTimesInARowMeansTheConsoleStoppedAnswering) {
    for (int miss = 1; miss < kBlockReadTries; ++miss) EXPECT_TRUE(TimeOut(kMsgReadBlock)) << miss;
    link.ClearSent();
    EXPECT_TRUE(TimeOut(kMsgReadBlock));
    EXPECT_TRUE(link.sent.empty()) << "not asked again";
    EXPECT_THAT(Sent(),
                testing::ElementsAre(Notification{Messages().consoleTimeout, 0, kMsgReadBlock, true}));
    EXPECT_EQ(link.retryCount, 0);
}

// After a learn the console announces the changed code slots (0xA0) and their blocks are read again.
// A lost one of those reads is sent again as it was (by the link), not replaced by read-all entry 0,
// and like any request it is given up after three misses.
TEST_F(FlowTest, ALostCodeBlockReadAfterTheReadAllIsSentAgainAsItWas) {
    link.linkInfo.address = 0x11;
    // With the read-all marked complete, a 0xA0 notice triggers a block read of the announced
    // slot.
    link.linkInfo.readAllComplete = 1;
    Receive(ReplyFrame(0x11, 0xA0, {0x41, 0x32})); // group 3 (picture cut), slot 2 learnt
    ASSERT_EQ(link.sent.size(), 1u);
    // Checksum as in kSecondEntry: 0x11+0x0A+0x80+0x44+0x80 = 0x15F, low byte 0x5F.
    EXPECT_EQ(link.sent[0].bytes, (Bytes{0xFA, 0x11, 0x0A, 0x80, 0x44, 0, 0, 0x80, 0, 0x5F, 0xFB})); // 0x4480, 128
    link.ClearSent();

    EXPECT_FALSE(TimeOut(kMsgReadBlock)); // the link sends the same read again
    EXPECT_FALSE(TimeOut(kMsgReadBlock));
    EXPECT_TRUE(link.sent.empty()); // no read-all entry instead
    EXPECT_TRUE(TimeOut(kMsgReadBlock));
    EXPECT_THAT(Sent(), testing::ElementsAre(Notification{Messages().consoleTimeout, 0, 0, true}));
    // The read-all index stays at 0, so the lost read did not restart the walk.
    EXPECT_EQ(int{link.linkInfo.readAllIndex}, 0); // a copy: the field is packed
}

// Without any link, a time-out must return before posting anything.
TEST_F(FlowTest, WithoutALinkATimeOutDoesNothing) {
    function.SetUdpLink(nullptr);
    function.OnRxTimeout(23, 0);
    EXPECT_TRUE(target.notifications.empty());
}

// A console answering every read of the read-all table, driven the way the main form does it.
struct ReadAllCase {
    // Shown by PrintTo as the case name.
    const char* what;
    // Four version bytes appended after the 20-byte name in each identification reply.
    Bytes firmware;
    // Whether a clock request is expected before the device-info request.
    bool clockRequested;
};
void PrintTo(const ReadAllCase& c, std::ostream* os) { *os << c.what; }

// The test is its own ConnectionObserver, so the session's progress and ready calls land in the
// members below.
class ReadAllTest : public FlowTest, public testing::WithParamInterface<ReadAllCase>, public ConnectionObserver {
protected:
    void OnReadProgress(int percent) override { progress.push_back(percent); }
    void OnReady() override { ++ready; }
    std::vector<int> progress;
    int ready = 0;
};

TEST_P(ReadAllTest, WalksTheTableToTheEndMarker) {
    ConnectionSession session(function, *this);
    // link.sent grows while replies trigger new requests, and the bound is re-read on each pass.
    // The loop therefore keeps answering until no new request appears.
    auto deliverAll = [&] {
        // Answer what was sent, in order, and hand each notification to the session.
        for (size_t next = 0; next < link.sent.size(); ++next) {
            const Bytes request = link.sent[next].bytes;
            Bytes reply;
            // A block reply echoes request bytes 3..8 (address and length) and then supplies
            // length data bytes.
            if (request[2] == kReqReadBlock) {
                const uint16_t length = static_cast<uint16_t>(request[7] | (request[8] << 8));
                Bytes payload(request.begin() + 3, request.begin() + 9);
                // Data byte i is the address low byte plus i, cut to eight bits. For address
                // 0x1000 that gives 0x00, 0x01, …, which the image checks below rely on.
                for (uint16_t i = 0; i < length; ++i) payload.push_back(static_cast<uint8_t>(request[3] + i));
                reply = ReplyFrame(0x11, 0x8A, payload);
            } else if (request[2] == kReqIdentify) {
                // Name field of 20 bytes starting with 'Z', followed by the case's firmware.
                Bytes payload(20, 0);
                payload[0] = 'Z';
                payload.insert(payload.end(), GetParam().firmware.begin(), GetParam().firmware.end());
                reply = ReplyFrame(0x11, 0x85, payload);
            } else if (request[2] == kReqDeviceInfo) {
                reply = ReplyFrame(0x11, 0x82, Bytes(72, 0));
            } else if (request[2] == kReqClock) {
                reply = ReplyFrame(0x11, 0x8C, {26, 1, 2, 3, 4, 5, 6});
            } else {
                // Any other request, such as one without a reply, gets no answer.
                continue;
            }
            // Only the notifications produced by this reply go to the session, in order.
            const size_t before = target.notifications.size();
            Receive(reply);
            for (size_t i = before; i < target.notifications.size(); ++i) {
                const Notification n = target.notifications[i];
                session.HandleMessage(n.message, n.wParam, n.lParam);
            }
        }
    };
    // An identification from 0x11 with an empty name starts the walk; deliverAll then plays out
    // the whole exchange.
    Receive(ReplyFrame(0x11, 0x85, [] {
        Bytes p(20, 0);
        p.insert(p.end(), GetParam().firmware.begin(), GetParam().firmware.end());
        return p;
    }()));
    deliverAll();

    std::vector<uint32_t> reads;
    std::vector<uint8_t> others;
    // Block reads are decoded to their three-byte address; every other request is kept by its
    // request code.
    for (const auto& frame : link.sent) {
        if (frame.bytes[2] == kReqReadBlock)
            reads.push_back(frame.bytes[3] | frame.bytes[4] << 8 | frame.bytes[5] << 16);
        else
            others.push_back(frame.bytes[2]);
    }
    ASSERT_EQ(reads.size(), 64u);
    for (int i = 0; i < kReadAllEntries; ++i) EXPECT_EQ(reads[i], kReadAllTable[i].address) << i;
    // Any clock request comes first, then device info, then a fresh identify.
    if (GetParam().clockRequested)
        EXPECT_THAT(others, testing::ElementsAre(kReqClock, kReqDeviceInfo, kReqIdentify));
    else
        EXPECT_THAT(others, testing::ElementsAre(kReqDeviceInfo, kReqIdentify));

    EXPECT_EQ(int{link.linkInfo.readAllComplete}, 1); // a copy: the field is packed
    EXPECT_EQ(int{link.linkInfo.readAllIndex}, 0); // a copy: the field is packed
    EXPECT_EQ(link.linkInfo.address, 0x11);
    // A finished read-all leaves the link in keep-alive, with the unit address learnt again.
    EXPECT_TRUE(link.keepAlive);
    EXPECT_EQ(ready, 1);
    ASSERT_EQ(progress.size(), 64u);
    EXPECT_EQ(progress[31], 50); // after the reply to entry 31 (0x2000): 32 of 64 read
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // Stored by the map: address 0x1000 lands at image offset 9114.
    EXPECT_EQ(link.image[9114], 0x00);
    EXPECT_EQ(link.image[9115], 0x01);
    EXPECT_EQ(link.image[16], 0x00);
    EXPECT_EQ(link.image[17], 0x01);
}

INSTANTIATE_TEST_SUITE_P(Firmware, ReadAllTest,
                         testing::Values(ReadAllCase{"2.3.9.1 asks the clock", {2, 3, 9, 1}, true},
                                         ReadAllCase{"2.0.0.0 asks the clock", {2, 0, 0, 0}, true}));

// At the end marker, firmware 1.8 gets a single frame, while 1.9 gets two.
TEST_F(FlowTest, ReadAllAsksTheClockOnlyFromFirmware190) {
    link.linkInfo.version1[0] = 1;
    link.linkInfo.version1[1] = 8;
    function.ReadAllStep(kReadAllEndMarker, false);
    EXPECT_THAT(link.Frames(), testing::ElementsAre(Bytes{0xFA, 0x11, 0x42, 0x53, 0xFB}));
    link.ClearSent();
    // Zeroes the link information so only the version differs between the two runs.
    link.linkInfo = {};
    link.linkInfo.version1[0] = 1;
    link.linkInfo.version1[1] = 9;
    function.ReadAllStep(kReadAllEndMarker, false);
    EXPECT_EQ(link.Frames().size(), 2u);
}

// An identified console gets the goodbye frame (0x50, payload 0x00) and one 1000 ms wait.
// Afterwards the address and the image are cleared, the link is discarded and closed once,
// keep-alive is off and no link stays active.
TEST_F(FlowTest, DisconnectSaysGoodbyeToAnIdentifiedConsoleAndDetaches) {
    link.linkInfo.address = 0x11;
    link.image[100] = 7;
    function.Disconnect();
    EXPECT_THAT(link.Frames(), testing::ElementsAre(Bytes{0xFA, 0x11, 0x50, 0x00, 0x61, 0xFB}));
    EXPECT_THAT(slept, testing::ElementsAre(1000)); // the goodbye's wait, nothing after it
    EXPECT_EQ(link.linkInfo.address, 0);
    EXPECT_EQ(link.image[100], 0);
    EXPECT_EQ(link.discards, 1);
    EXPECT_EQ(link.closes, 1);
    EXPECT_FALSE(link.keepAlive);
    EXPECT_EQ(function.ActiveLink(), nullptr);
}

// Without an address on a serial link, nothing is sent and nothing is waited for, but the port is
// still closed.
TEST_F(FlowTest, DisconnectOfAnUnidentifiedSerialLinkSendsNothing) {
    RecordingLink serial(LinkKind::Serial);
    function.SetUdpLink(nullptr);
    function.SetSerialLink(&serial);
    function.Disconnect();
    EXPECT_TRUE(serial.sent.empty());
    EXPECT_EQ(serial.closes, 1);
    EXPECT_TRUE(slept.empty()) << "no goodbye, nothing to wait for";
}

// The window's way of disconnecting: the goodbye is queued, and the link closed once it is done.
struct GoodbyeEnd {
    const char* how;
    // True: a 0x90 reply arrives; false: the hello time-out is reported instead.
    bool answered; // else its reply time passes
};
void PrintTo(const GoodbyeEnd& c, std::ostream* os) { *os << c.how; }

class GoodbyeTest : public FlowTest, public testing::WithParamInterface<GoodbyeEnd> {};

// BeginDisconnect sends the goodbye and marks the console gone, but keeps the link attached.
// FinishDisconnect may only follow once GoodbyeDone is true; it closes, detaches and clears the
// flag.
TEST_P(GoodbyeTest, DisconnectingWithoutWaitingEndsWhenTheGoodbyeIsDone) {
    link.linkInfo.address = 0x11;
    link.keepAlive = true;
    ASSERT_TRUE(function.BeginDisconnect());
    EXPECT_THAT(link.Frames(), testing::ElementsAre(Bytes{0xFA, 0x11, 0x50, 0x00, 0x61, 0xFB}));
    EXPECT_FALSE(link.keepAlive);
    EXPECT_FALSE(function.IsDeviceReady()) << "the pages see no console any more";
    EXPECT_EQ(function.ActiveLink(), &link) << "still attached: the goodbye is on its way";
    // After the goodbye, ReadBlock returns 0 and puts nothing on the link.
    EXPECT_EQ(function.ReadBlock(16, 0), 0) << "nothing is sent after the goodbye";
    EXPECT_EQ(link.sent.size(), 1u);
    EXPECT_FALSE(function.GoodbyeDone());

    // The goodbye is awaited as a hello, so either a 0x90 reply or a hello time-out ends it.
    link.expectedMessage = kMsgHello; // the link's worker sent it and waits for the answer
    if (GetParam().answered) {
        Receive(ReplyFrame(0x11, 0x90, {0x00}));
    } else {
        // Unlike a plain hello, the first miss of a goodbye is dropped without any resend or
        // report.
        EXPECT_TRUE(TimeOut(kMsgHello)) << "dropped, not sent again";
    }
    EXPECT_TRUE(function.GoodbyeDone());
    EXPECT_TRUE(Sent().empty()) << "an unanswered goodbye is no console that went missing";
    function.FinishDisconnect();
    EXPECT_EQ(link.closes, 1);
    EXPECT_EQ(function.ActiveLink(), nullptr);
    EXPECT_FALSE(function.GoodbyeDone());
    EXPECT_TRUE(slept.empty()) << "nothing waited";
}

INSTANTIATE_TEST_SUITE_P(Ends, GoodbyeTest,
                         testing::Values(GoodbyeEnd{"answered", true}, GoodbyeEnd{"unanswered", false}));

// With no address, BeginDisconnect sends nothing and returns false. The caller may go straight to
// FinishDisconnect, which still closes once.
TEST_F(FlowTest, ThereIsNoGoodbyeToWaitForWithoutAnIdentifiedConsole) {
    EXPECT_FALSE(function.BeginDisconnect());
    EXPECT_TRUE(link.sent.empty());
    function.FinishDisconnect();
    EXPECT_EQ(link.closes, 1);
}

// ---- Accessors

TEST(Accessors, FirmwareComparesAsFourNumbers) {
    ConsoleFunctions function;
    RecordingLink link;
    function.SetUdpLink(&link);
    // Writes the version bytes into the link and compares them with 2.0.3.4.
    auto with = [&](Bytes version) {
        std::copy(version.begin(), version.end(), link.linkInfo.version1);
        return function.Firmware() <=> FirmwareVersion{2, 0, 3, 4};
    };
    EXPECT_TRUE(with({2, 0, 3, 4}) == 0);
    EXPECT_TRUE(with({2, 0, 3, 5}) > 0);
    // The first number decides: 1 < 2 however large the rest are.
    EXPECT_TRUE(with({1, 0xFF, 0xFF, 0xFF}) < 0);
}

TEST(Accessors, FactsAreTheConsolesModelFirmwareAndUnit) {
    ConsoleFunctions function;
    // Without a link, Facts returns a default firmware.
    EXPECT_EQ(function.Facts().firmware, FirmwareVersion{}); // no link: nothing known
    RecordingLink link;
    function.SetUdpLink(&link);
    // Pairs of model byte and the ModelCode expected for it.
    const std::vector<std::pair<uint8_t, int>> cases{{0x84, 36}, {0x28, 8}, {0xE0, 56}, {0x18, 0}, {0x07, 7}};
    for (const auto& [modelByte, code] : cases) {
        link.image[kImgModelByte] = modelByte;
        EXPECT_EQ(function.ModelCode(), code) << int(modelByte);
    }
    std::copy_n(Bytes{2, 1, 0, 7}.begin(), 4, link.linkInfo.version1);
    link.image[kImgUnitKind] = 0x12;
    // Facts gathers the model byte and unit kind from the image and the firmware from version1.
    const ConsoleFacts facts = function.Facts();
    EXPECT_EQ(facts.modelByte, 0x07);
    EXPECT_EQ(facts.firmware, (FirmwareVersion{2, 1, 0, 7}));
    EXPECT_EQ(facts.unit, 0x12);
}

TEST(Accessors, ReadyLevelsAndPortOnlyWithALink) {
    ConsoleFunctions function;
    // With no link, every accessor returns null, false or 0.
    EXPECT_EQ(function.GetSettingsImage(), nullptr);
    EXPECT_EQ(function.GetLinkInfo(), nullptr);
    EXPECT_FALSE(function.IsDeviceReady());
    EXPECT_EQ(function.ConnectedPortNumber(), 0);
    RecordingLink serial(LinkKind::Serial);
    serial.openPort = 3;
    serial.image[kImgCurrentSource] = 0x06; // source 3 → channel 4
    serial.image[kImgChannelLevels + 4] = 0x44;
    function.SetSerialLink(&serial);
    // Attaching a link is not enough; the device counts as ready only once an address is known.
    EXPECT_FALSE(function.IsDeviceReady());
    serial.linkInfo.address = 0x12;
    EXPECT_TRUE(function.IsDeviceReady());
    EXPECT_EQ(function.ConnectedPortNumber(), 3);
    // Channel 0 resolves to the current source's channel, here 4, so both calls read
    // kImgChannelLevels+4.
    EXPECT_EQ(function.GetChannelLevel(0), 0x44);
    EXPECT_EQ(function.GetChannelLevel(4), 0x44);
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
