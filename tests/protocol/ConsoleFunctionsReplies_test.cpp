// What each reply does to the settings image, the link information, the value and the window.

#include "protocol/ConsoleFunctions.h"

#include "protocol/CommandCatalogue.h"
#include "protocol/SettingsMap.h"
#include "support/RecordingLink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using test::Bytes;
using test::Notification;
using test::RecordingLink;
using test::RecordingTarget;
using test::ReplyFrame;

// n bytes counting up by one from `from` and wrapping at 256; Counting(16, 999) starts at 999 &
// 0xFF = 231.
Bytes Counting(size_t n, uint8_t from = 1) {
    Bytes bytes(n);
    std::iota(bytes.begin(), bytes.end(), from);
    return bytes;
}

// Identification payload: the name zero-padded to 20 bytes, then the version bytes.
Bytes Identification(const char* name, Bytes version) {
    Bytes payload(20, 0);
    std::copy(name, name + std::strlen(name), payload.begin());
    payload.insert(payload.end(), version.begin(), version.end());
    return payload;
}

class RepliesTest : public testing::Test {
protected:
    void SetUp() override {
        link.notifyTarget = &target;
        function.SetUdpLink(&link);
    }
    // Feeds one reply through the frame handler; returns the value posted with it.
    int64_t Receive(const Bytes& frame) {
        const size_t before = target.notifications.size();
        EXPECT_EQ(function.HandleReceived(frame.data(), frame.size()), frame.size());
        if (target.notifications.size() != before + 1) {
            ADD_FAILURE() << "nothing posted for reply 0x" << std::hex << int(frame[2]);
            return -999;
        }
        const Notification& posted = target.notifications.back();
        EXPECT_EQ(posted.message, Messages().consoleReply);
        EXPECT_FALSE(posted.sent);
        EXPECT_EQ(posted.wParam, static_cast<uint64_t>(frame[2] - 0x80));
        // Marks the kind as handled, so the next reply of that kind is posted again instead of
        // folded.
        function.NotificationTaken(static_cast<uint8_t>(posted.wParam)); // as the owner's handler does
        return posted.lParam;
    }
    Bytes Image(size_t from, size_t n) const { return Bytes(link.image.begin() + from, link.image.begin() + from + n); }

    RecordingTarget target;
    RecordingLink link;
    ConsoleFunctions function;
};

// A console that pushes its status a thousand times before the window looks posts one notification
// per kind, and the image holds the newest record.
TEST_F(RepliesTest, AFloodOfPushedStatesIsOneNotificationPerKindAndTheNewestRecord) {
    link.linkInfo.address = 0x11;
    for (int i = 0; i < 1000; ++i) {
        const Bytes status = ReplyFrame(0x11, 0x81, Counting(16, static_cast<uint8_t>(i)));
        const Bytes network = ReplyFrame(0x11, 0x84, {static_cast<uint8_t>(i)});
        ASSERT_EQ(function.HandleReceived(status.data(), status.size()), status.size());
        ASSERT_EQ(function.HandleReceived(network.data(), network.size()), network.size());
    }
    ASSERT_EQ(target.notifications.size(), 2u);
    EXPECT_EQ(Image(0, 16), Counting(16, static_cast<uint8_t>(999)));
    // The last network record was byte 999 & 0xFF = 231.
    EXPECT_EQ(link.image[873], 999 & 0xFF);
    // Taken: the next record of that kind is posted again; the other kind still waits.
    function.NotificationTaken(kMsgNetworkStatus);
    Receive(ReplyFrame(0x11, 0x84, {7}));
    const Bytes status = ReplyFrame(0x11, 0x81, Counting(16));
    function.HandleReceived(status.data(), status.size());
    EXPECT_EQ(target.notifications.size(), 3u);
    // A reply the utility asked for is never folded into another.
    const Bytes clock = ReplyFrame(0x11, 0x8C, Counting(7));
    // Each 0x8C reply posts on its own, adding three.
    for (int i = 0; i < 3; ++i) function.HandleReceived(clock.data(), clock.size());
    EXPECT_EQ(target.notifications.size(), 6u);
}

TEST_F(RepliesTest, StatusRepliesFillTheirImageBytes) {
    link.linkInfo.address = 0x11;
    // A status record goes to offsets 0..15 and again to 850..865. Payload byte 14 is copied to
    // the status field: 15 for Counting(16).
    EXPECT_EQ(Receive(ReplyFrame(0x11, 0x81, Counting(16))), 0);
    EXPECT_EQ(Image(0, 16), Counting(16));
    EXPECT_EQ(Image(850, 16), Counting(16));
    EXPECT_EQ(link.linkInfo.status, 15); // frame byte 17 = payload byte 14

    // The remaining status kinds fill 866..872, 873, 874..879 and 880..897 in turn.
    Receive(ReplyFrame(0x11, 0x83, Counting(7, 0x81)));
    EXPECT_EQ(Image(866, 7), Counting(7, 0x81));
    Receive(ReplyFrame(0x11, 0x84, {0x5C}));
    EXPECT_EQ(link.image[873], 0x5C);
    Receive(ReplyFrame(0x11, 0x89, Counting(6, 0x30)));
    EXPECT_EQ(Image(874, 6), Counting(6, 0x30));
    Receive(ReplyFrame(0x11, 0x88, Counting(18, 0x40)));
    EXPECT_EQ(Image(880, 18), Counting(18, 0x40));
    EXPECT_EQ(link.image[898], 0); // nothing beyond
}

TEST_F(RepliesTest, DeviceRecordFillsTheImageAndIdentifiesWhenNobodyIs) {
    // A device record fills 850..921 and copies its first 16 bytes to offset 0. With no unit
    // identified yet, it also sends an identify frame.
    Receive(ReplyFrame(0x11, 0x82, Counting(72, 0x10)));
    EXPECT_EQ(Image(850, 72), Counting(72, 0x10));
    EXPECT_EQ(Image(0, 16), Counting(16, 0x10));
    EXPECT_EQ(link.linkInfo.status, 0x10 + 14);
    EXPECT_EQ(link.Last(), (Bytes{0xFA, 0x11, 0x45, 0x56, 0xFB}));

    link.ClearSent();
    // With an address known, the same record sends nothing.
    link.linkInfo.address = 0x11;
    Receive(ReplyFrame(0x11, 0x82, Counting(72)));
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(RepliesTest, PlainValues) {
    EXPECT_EQ(Receive(ReplyFrame(0x11, 0x80, {0x12})), 0x12);
    // The value is the first four payload bytes read little-endian: 0x00 | 0x04<<8 | 0x01<<16 =
    // 0x10400.
    EXPECT_EQ(Receive(ReplyFrame(0x11, 0x8E, {0x00, 0x04, 0x01, 0x00, 0, 0})), 0x10400);
    EXPECT_EQ(Receive(ReplyFrame(0x11, 0x8F, {0x03})), 3);
    // An empty payload gives 0.
    EXPECT_EQ(Receive(ReplyFrame(0x11, 0xA1, {})), 0);
}

TEST_F(RepliesTest, HelloAnswerIdentifiesOnlyOnceAndOnlyForOne) {
    // A hello answer of 0 sends nothing. An answer of 1 sends identify only while no address is
    // known; once identified, the answer is posted as 0.
    EXPECT_EQ(Receive(ReplyFrame(0x11, 0x90, {0x00})), 0);
    EXPECT_TRUE(link.sent.empty());
    EXPECT_EQ(Receive(ReplyFrame(0x11, 0x90, {0x01})), 1);
    EXPECT_EQ(link.Last(), (Bytes{0xFA, 0x11, 0x45, 0x56, 0xFB}));
    link.ClearSent();
    link.linkInfo.address = 0x11;
    EXPECT_EQ(Receive(ReplyFrame(0x11, 0x90, {0x01})), 0);
    EXPECT_TRUE(link.sent.empty());
}

// The posted value is the block's three-byte address read low byte first: 0x10, 0x40, 0 gives
// 0x4010. The 16 data bytes land at 2986..3001 and leave the neighbouring bytes untouched.
TEST_F(RepliesTest, BlockReplyIsStoredByTheAddressMap) {
    EXPECT_EQ(Receive(ReplyFrame(0x11, 0x8A, [] {
                  Bytes p{0x10, 0x40, 0, 0, 16, 0};
                  Bytes data = Counting(16, 0xA0);
                  p.insert(p.end(), data.begin(), data.end());
                  return p;
              }())),
              0x4010);
    EXPECT_EQ(Image(2986, 16), Counting(16, 0xA0));
    EXPECT_EQ(link.image[2985], 0);
    EXPECT_EQ(link.image[3002], 0);
}

TEST_F(RepliesTest, BlockRequestNoticeReadsTheFlaggedBlocks) {
    // Each listed block is 128 bytes: (2*4+0+124)*128 = 132*128 = 0x4200 and 134*128 = 0x4300,
    // each sent low byte first.
    Receive(ReplyFrame(0x11, 0xA0, {0x41, 0x25}));  // group 2, keys 0 and 2
    EXPECT_THAT(link.Frames(), testing::ElementsAre(
                                   Bytes{0xFA, 0x11, 0x0A, 0x00, 0x42, 0, 0, 0x80, 0, 0x5D, 0xFB},   // (2*4+0+124)*128
                                   Bytes{0xFA, 0x11, 0x0A, 0x00, 0x43, 0, 0, 0x80, 0, 0x5E, 0xFB})); // (2*4+2+124)*128
}

TEST_F(RepliesTest, BlockRequestNoticeOfAnotherKindReadsNothing) {
    // With first byte 0x03 instead of 0x41, the notice reads no block.
    Receive(ReplyFrame(0x11, 0xA0, {0x03, 0x0F}));
    EXPECT_TRUE(link.sent.empty());
}

struct ClockCase {
    const char* what;
    Bytes payload;
    DeviceClock expected;
};
void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.what; }

class ClockReplyTest : public RepliesTest, public testing::WithParamInterface<ClockCase> {};

TEST_P(ClockReplyTest, SetsOrClearsTheDeviceClock) {
    // A non-empty clock is set first, so a cleared clock shows as a change.
    function.SetDeviceClock({2020, 1, 1, 1, 1, 1, 1, 0});
    Receive(ReplyFrame(0x11, 0x8C, GetParam().payload));
    EXPECT_EQ(function.GetDeviceClock(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Clock, ClockReplyTest,
    testing::Values(ClockCase{"valid", {26, 3, 1, 1, 9, 5, 7}, {2026, 3, 0, 1, 9, 5, 7, 0}},
                    ClockCase{"no-clock pattern", {0xC1, 0xC2, 0xC3, 1, 0, 0, 0}, {}},
                    ClockCase{"only the year byte of the pattern", {0xC1, 3, 1, 1, 0, 0, 0}, {}},
                    ClockCase{"only the day byte of the pattern", {26, 3, 0xC3, 1, 0, 0, 0}, {}},
                    ClockCase{"month 0", {26, 0, 1, 1, 0, 0, 0}, {}},
                    ClockCase{"day 0", {26, 3, 0, 1, 0, 0, 0}, {}}));

TEST_F(RepliesTest, SetClockReplyCarriesTheClockToo) {
    Receive(ReplyFrame(0x11, 0x8D, {26, 12, 31, 5, 23, 59, 59}));
    // Same layout as 0x8C: 31 is placed in the fourth field and 5 - 1 = 4 in the third.
    EXPECT_EQ(function.GetDeviceClock(), (DeviceClock{2026, 12, 4, 31, 23, 59, 59, 0}));
}

struct ModuleCase {
    uint8_t mainId, moduleId, kind;
};
class ModuleDataTest : public RepliesTest, public testing::WithParamInterface<ModuleCase> {};

TEST_P(ModuleDataTest, QueuesAKindLengthDataRecord) {
    const ModuleCase& c = GetParam();
    // The payload is main id, module id, a two-byte length (3) and three data bytes; the posted
    // value is the derived kind.
    EXPECT_EQ(Receive(ReplyFrame(0x11, 0xB0, {c.mainId, c.moduleId, 3, 0, 0x0D, 0x0A, 0x3E})), c.kind);
    LockedByteQueue& queue = function.ModuleQueue();
    // The queue holds the kind followed by the length and the data, without the two ids.
    EXPECT_EQ(Bytes(queue.Data(), queue.Data() + queue.Size()), (Bytes{c.kind, 3, 0, 0x0D, 0x0A, 0x3E}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ModuleDataTest,
                         testing::Values(ModuleCase{0x20, 0x01, 0x20}, ModuleCase{0x01, 0x40, 0x40},
                                         ModuleCase{0x40, 0x20, 0x20}, ModuleCase{0x01, 0x02, 0x00}));

TEST_F(RepliesTest, AReplyNotAwaitedIsActedOnButCompletesNothing) {
    // The link awaits reply kind 5; a 0x84 (kind 4) is stored but leaves the wait untouched.
    link.expectedMessage = 5;
    Receive(ReplyFrame(0x11, 0x84, {0x77}));
    EXPECT_EQ(link.image[873], 0x77);
    EXPECT_EQ(link.expectedMessage, 5);
    EXPECT_FALSE(link.replyReceived);
    EXPECT_FALSE(link.replyEvent.IsSet());

    link.retryCount = 2;
    // A 0x85 is kind 5, so it clears the expected kind and the retry count and releases the
    // waiting worker.
    Receive(ReplyFrame(0x11, 0x85, Identification("ZEP-100", {2, 3, 0, 0})));
    EXPECT_EQ(link.expectedMessage, 0);
    EXPECT_TRUE(link.replyReceived);
    EXPECT_EQ(link.retryCount, 0);
    EXPECT_TRUE(link.replyEvent.IsSet());
}

TEST_F(RepliesTest, GarbageAndIncompleteFramesPostNothing) {
    const Bytes frame = ReplyFrame(0x11, 0x80, {0});
    // Four bytes of a frame consume nothing, so they wait for more.
    EXPECT_EQ(function.HandleReceived(frame.data(), 4), 0u);
    const Bytes garbage{0x00, 0xFA, 0x11, 0x80, 0x00};
    // The stray leading byte is consumed; the incomplete frame after it stays unread.
    EXPECT_EQ(function.HandleReceived(garbage.data(), garbage.size()), 1u);
    EXPECT_TRUE(target.notifications.empty());
}

// ---- Identification

TEST_F(RepliesTest, FirstIdentificationLearnsTheUnitAndStartsTheReadAll) {
    // The name and version are stored, and the walk starts with a read of 0x10 bytes at address 0.
    EXPECT_EQ(Receive(ReplyFrame(0x11, 0x85, Identification("ZEP-2000 LECTERN XY", {2, 3, 9, 1}))), 1);
    EXPECT_EQ(std::u16string(link.linkInfo.name1), u"ZEP-2000 LECTERN XY");
    EXPECT_EQ(Bytes(link.linkInfo.version1, link.linkInfo.version1 + 4), (Bytes{2, 3, 9, 1}));
    EXPECT_EQ(link.linkInfo.address, 0); // learnt again after the read-all
    EXPECT_EQ(int{link.linkInfo.readAllIndex}, 0); // a copy: the field is packed
    EXPECT_EQ(link.Last(), (Bytes{0xFA, 0x11, 0x0A, 0, 0, 0, 0, 0x10, 0x00, 0x2B, 0xFB}));
}

TEST_F(RepliesTest, ANameOfTwentyCharactersKeepsNineteen) {
    Bytes payload(20, 'N');
    payload.insert(payload.end(), {2, 0, 0, 0});
    Receive(ReplyFrame(0x11, 0x85, payload));
    // The 20th character makes way for the terminator.
    EXPECT_EQ(std::u16string(link.linkInfo.name1), std::u16string(19, u'N'));
}

TEST_F(RepliesTest, AKoreanNameWrittenOnKoreanWindowsIsReadAsSuch) {
    // "강의실" in code page 949
    Receive(ReplyFrame(0x11, 0x85, Identification("\xB0\xAD\xC0\xC7\xBD\xC7", {2, 0, 0, 0})));
    EXPECT_EQ(std::u16string(link.linkInfo.name1), u"강의실");
}

TEST_F(RepliesTest, FirmwareTooOldGivesMinusOneAndNoReadAll) {
    EXPECT_EQ(Receive(ReplyFrame(0x11, 0x85, Identification("OLD", {1, 0xFF, 0xFF, 0xFF}))), kValueFirmwareTooOld);
    EXPECT_EQ(link.linkInfo.address, 0x11);
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(RepliesTest, SecondUnitWhileTheFirstIsIdentified) {
    link.linkInfo.address = 0x11;
    link.linkInfo.readAllComplete = 1;
    // A second unit, while the first is identified and read, is recorded as unit 2 and triggers no
    // reads.
    EXPECT_EQ(Receive(ReplyFrame(0x12, 0x85, Identification("EXT", {2, 0, 1, 0}))), 2);
    EXPECT_EQ(std::u16string(link.linkInfo.name2), u"EXT");
    EXPECT_EQ(Bytes(link.linkInfo.version2, link.linkInfo.version2 + 4), (Bytes{2, 0, 1, 0}));
    EXPECT_EQ(link.linkInfo.address, 0x11);
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(RepliesTest, SecondUnitAnsweringFirstBecomesTheIdentifiedUnit) {
    link.linkInfo.readAllComplete = 1;
    // With no address known, unit 0x12 answering becomes unit 1.
    EXPECT_EQ(Receive(ReplyFrame(0x12, 0x85, Identification("EXT", {2, 0, 1, 0}))), 1);
    EXPECT_EQ(link.linkInfo.address, 0x12);
    EXPECT_EQ(std::u16string(link.linkInfo.name1), u"EXT");
}

TEST_F(RepliesTest, NoLinkNoEffect) {
    function.SetUdpLink(nullptr);
    const Bytes frame = ReplyFrame(0x11, 0x85, Identification("X", {2, 0, 0, 0}));
    // Without a link the frame is still consumed whole.
    EXPECT_EQ(function.HandleReceived(frame.data(), frame.size()), frame.size());
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
