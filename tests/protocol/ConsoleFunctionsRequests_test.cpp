// The exact bytes of every request the function layer sends.

#include "protocol/ConsoleFunctions.h"

#include "protocol/CommandCatalogue.h"
#include "support/RecordingLink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using test::Bytes;
using test::RecordingLink;

// One parameter row: a label, a lambda making exactly one call on the fixture's ConsoleFunctions,
// the whole frame the link must record, and the time-out that must travel with that frame.
struct RequestCase {
    const char* what;
    std::function<int(ConsoleFunctions&)> send;
    Bytes expected; // whole frame
    // Only the WriteBlock row overrides this, because it passes 300 itself; every other call must
    // use the shared request time-out.
    uint32_t timeoutMs = kRequestTimeoutMs;
};

// gtest calls this to name a failing parameter, so a failure shows the row's label instead of a
// dump of the lambda and bytes.
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.what; }

// Payload for the WriteBlock and SendFlashData rows; 0xDE + 0xAD + 0x01 = 0x18C enters those
// frames' checksums.
const uint8_t kData[3] = {0xDE, 0xAD, 0x01};

// tm_year counts from 1900 and tm_mon from zero, so this is 2026-03-01 09:05:07; the SetClock row
// expects 0x1A (26) for the year, 0x03 for the month, and two 0x01 bytes for the first of the
// month and for Sunday, whose tm_wday is 0.
std::tm SundayMorning() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2; // March
    t.tm_mday = 1;
    t.tm_wday = 0; // Sunday
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    return t;
}

class RequestTest : public testing::TestWithParam<RequestCase> {
protected:
    // The calls themselves read everything set here: the address fills each frame's second byte,
    // and the image bytes are the cached console state that the current-source, mute and toggle
    // rows depend on.
    void SetUp() override {
        // Identify(0xFF) also sends to 0x11, so 0xFF means the linked unit, while Identify(0x12)
        // puts 0x12 in that byte.
        link.linkInfo.address = 0x11;
        // SetChannelLevel(0, …) and SetChannelMute(0, …) resolve to this source's channel 3 and
        // send it as 0x02, the same zero-based numbering that sends channel 4 as 0x03.
        link.image[kImgCurrentSource] = 0x04;       // source 2 → channel 3
        // Muting sends this cached level with bit 0x80 set: 0x25 | 0x80 = 0xA5.
        link.image[kImgChannelLevels + 3] = 0x25;   // channel 3 at level 0x25, not muted
        // 0x90 carries the 0x80 mute bit, so unmute and toggle both send 0x10, the level with that
        // bit cleared.
        link.image[kImgChannelLevels + 5] = 0x90;   // channel 5 muted
        // ProjectorPower(…, 5) toggles from this byte: projector 1 goes off (0x5A 0x00) and
        // projector 2 goes on (0x5B 0x01); the all-projector row sends on (0x55 0x01).
        link.image[kImgProjectorStatus] = 0x02;     // projector 1 on, projector 2 off
        function.SetUdpLink(&link);
    }
    RecordingLink link;
    ConsoleFunctions function;
};

// Each row must report 1 and send a single frame, with its expected time-out and a message number
// equal to the command byte's low six bits, e.g. 0x4D & 0x3F = 0x0D for the clock rows.
TEST_P(RequestTest, SendsTheExactFrame) {
    const RequestCase& c = GetParam();
    EXPECT_EQ(c.send(function), 1);
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0].bytes, c.expected);
    EXPECT_EQ(link.sent[0].timeoutMs, c.timeoutMs);
    EXPECT_EQ(link.sent[0].messageNumber, c.expected[2] & 0x3F);
}

// Every frame is 0xFA, unit address, command byte, payload, checksum, 0xFB; the checksum is the
// sum of address, command and payload masked to seven bits, e.g. WriteBlock: 0x11 + 0x0B + 0x06 +
// 0x03 + 0x03 + 0x18C = 0x1B4, & 0x7F = 0x34. Addresses and lengths go low byte first, so
// ReadBlock(256, 0x4F00) sends 00 4F 00 00 then 00 01. SendSimple(33, …) uses command 0x40 + 33 =
// 0x61.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, RequestTest,
    testing::Values(
        RequestCase{"ReadBlock", [](ConsoleFunctions& f) { return f.ReadBlock(16, 0); },
                    {0xFA, 0x11, 0x0A, 0, 0, 0, 0, 0x10, 0x00, 0x2B, 0xFB}},
        RequestCase{"ReadBlock high address", [](ConsoleFunctions& f) { return f.ReadBlock(256, 0x4F00); },
                    {0xFA, 0x11, 0x0A, 0x00, 0x4F, 0, 0, 0x00, 0x01, 0x6B, 0xFB}},
        RequestCase{"WriteBlock with the page's time-out",
                    [](ConsoleFunctions& f) { return f.WriteBlock(0x306, 3, kData, 300); },
                    {0xFA, 0x11, 0x0B, 0x06, 0x03, 0, 0, 0x03, 0x00, 0xDE, 0xAD, 0x01, 0x34, 0xFB},
                    300},
        RequestCase{"SendFlashData", [](ConsoleFunctions& f) { return f.SendFlashData(0x10000, 3, kData); },
                    {0xFA, 0x11, 0x0E, 0, 0, 0x01, 0, 0x03, 0x00, 0xDE, 0xAD, 0x01, 0x2F, 0xFB}},
        RequestCase{"StartFlashUpdate", [](ConsoleFunctions& f) { return f.StartFlashUpdate(0x00012345); },
                    {0xFA, 0x11, 0x0F, 0x45, 0x23, 0x01, 0x00, 0x09, 0xFB}},
        RequestCase{"keep-alive", [](ConsoleFunctions& f) { return f.SendSystemCommand(kSysKeepAlive); },
                    {0xFA, 0x11, 0x40, 0x00, 0x51, 0xFB}},
        RequestCase{"factory reset", [](ConsoleFunctions& f) { return f.SendSystemCommand(kSysFactoryReset); },
                    {0xFA, 0x11, 0x40, 0x02, 0x53, 0xFB}},
        RequestCase{"RequestDeviceInfo", [](ConsoleFunctions& f) { return f.RequestDeviceInfo(); },
                    {0xFA, 0x11, 0x42, 0x53, 0xFB}},
        RequestCase{"Identify the identified unit", [](ConsoleFunctions& f) { return f.Identify(0xFF); },
                    {0xFA, 0x11, 0x45, 0x56, 0xFB}},
        RequestCase{"Identify the second unit", [](ConsoleFunctions& f) { return f.Identify(0x12); },
                    {0xFA, 0x12, 0x45, 0x57, 0xFB}},
        RequestCase{"RequestClock", [](ConsoleFunctions& f) { return f.RequestClock(); },
                    {0xFA, 0x11, 0x4C, 0x5D, 0xFB}},
        RequestCase{"SetClock on Sunday 2026-03-01 09:05:07",
                    [](ConsoleFunctions& f) { return f.SetClockAt(SundayMorning()); },
                    {0xFA, 0x11, 0x4D, 0x1A, 0x03, 0x01, 0x01, 0x09, 0x05, 0x07, 0x12, 0xFB}},
        RequestCase{"SetClockControl enable", [](ConsoleFunctions& f) { return f.SetClockControl(true); },
                    {0xFA, 0x11, 0x4D, kRtcEnableMarker[0], kRtcEnableMarker[1], kRtcEnableMarker[2], 0, 0,
                     0, 0, static_cast<uint8_t>((0x11 + 0x4D + kRtcEnableMarker[0] + kRtcEnableMarker[1] +
                                                 kRtcEnableMarker[2]) & 0x7F),
                     0xFB}},
        RequestCase{"SetClockControl initialise", [](ConsoleFunctions& f) { return f.SetClockControl(false); },
                    {0xFA, 0x11, 0x4D, 0, 0, 0, 0, 0, 0, 0, 0x5E, 0xFB}},
        RequestCase{"SendHello", [](ConsoleFunctions& f) { return f.SendHello(); },
                    {0xFA, 0x11, 0x50, 0x01, 0x62, 0xFB}},
        RequestCase{"SendGoodbye", [](ConsoleFunctions& f) { return f.SendGoodbye(); },
                    {0xFA, 0x11, 0x50, 0x00, 0x61, 0xFB}},
        RequestCase{"system off", [](ConsoleFunctions& f) { return f.SetSystemPower(false, false); },
                    {0xFA, 0x11, 0x51, 0x01, 0x00, 0x63, 0xFB}},
        RequestCase{"start mode #2 on", [](ConsoleFunctions& f) { return f.SetSystemPower(true, true); },
                    {0xFA, 0x11, 0x51, 0x01, 0x81, 0x64, 0xFB}},
        RequestCase{"motor 1 down", [](ConsoleFunctions& f) { return f.MotorControl(1 << 2, 2 << 2); },
                    {0xFA, 0x11, 0x52, 0x04, 0x08, 0x6F, 0xFB}},
        RequestCase{"light 3 on", [](ConsoleFunctions& f) { return f.SetOutput(3, 63); },
                    {0xFA, 0x11, 0x53, 0x03, 0x3F, 0x3F, 0x65, 0xFB}},
        RequestCase{"door 2 locked", [](ConsoleFunctions& f) { return f.SetDoorLock(0x02, 0x02); },
                    {0xFA, 0x11, 0x54, 0x02, 0x02, 0x69, 0xFB}},
        RequestCase{"all projectors off", [](ConsoleFunctions& f) { return f.ProjectorCommand(0, 0); },
                    {0xFA, 0x11, 0x55, 0x00, 0x66, 0xFB}},
        RequestCase{"projector 2 input 3", [](ConsoleFunctions& f) { return f.ProjectorCommand(2, 0x13); },
                    {0xFA, 0x11, 0x5B, 0x13, 0x7F, 0xFB}},
        RequestCase{"toggle projector 1 (on → off)", [](ConsoleFunctions& f) { return f.ProjectorPower(1, 5); },
                    {0xFA, 0x11, 0x5A, 0x00, 0x6B, 0xFB}},
        RequestCase{"toggle projector 2 (off → on)", [](ConsoleFunctions& f) { return f.ProjectorPower(2, 5); },
                    {0xFA, 0x11, 0x5B, 0x01, 0x6D, 0xFB}},
        RequestCase{"toggle all (always on)", [](ConsoleFunctions& f) { return f.ProjectorPower(0, 5); },
                    {0xFA, 0x11, 0x55, 0x01, 0x67, 0xFB}},
        RequestCase{"MODE #3", [](ConsoleFunctions& f) { return f.SelectMode(2); },
                    {0xFA, 0x11, 0x56, 0x02, 0x00, 0x69, 0xFB}},
        RequestCase{"button index 6 → source 0x12", [](ConsoleFunctions& f) { return f.SelectModeIndex(6); },
                    {0xFA, 0x11, 0x56, 0x12, 0x00, 0x79, 0xFB}},
        RequestCase{"channel 4 level", [](ConsoleFunctions& f) { return f.SetChannelLevel(4, 0x30); },
                    {0xFA, 0x11, 0x57, 0x03, 0x00, 0x30, 0x1B, 0xFB}},
        RequestCase{"current source's channel", [](ConsoleFunctions& f) { return f.SetChannelLevel(0, 0x10); },
                    {0xFA, 0x11, 0x57, 0x02, 0x00, 0x10, 0x7A, 0xFB}},
        RequestCase{"mute the current source", [](ConsoleFunctions& f) { return f.SetChannelMute(0, 1); },
                    {0xFA, 0x11, 0x57, 0x02, 0x00, 0xA5, 0x0F, 0xFB}},
        RequestCase{"unmute channel 5", [](ConsoleFunctions& f) { return f.SetChannelMute(5, 0); },
                    {0xFA, 0x11, 0x57, 0x04, 0x00, 0x10, 0x7C, 0xFB}},
        RequestCase{"toggle channel 5", [](ConsoleFunctions& f) { return f.SetChannelMute(5, 2); },
                    {0xFA, 0x11, 0x57, 0x04, 0x00, 0x10, 0x7C, 0xFB}},
        RequestCase{"screen-saver preview", [](ConsoleFunctions& f) { return f.PreviewScreenSaver(1); },
                    {0xFA, 0x11, 0x5F, 0x01, 0x71, 0xFB}},
        RequestCase{"IR learn group 2 keys 1+3", [](ConsoleFunctions& f) { return f.IrLearn(2, 1, 0x15); },
                    {0xFA, 0x11, 0x60, 0x01, 0x25, 0x17, 0xFB}},
        RequestCase{"protocol test", [](ConsoleFunctions& f) { return f.SendSimple(33, 0x23); },
                    {0xFA, 0x11, 0x61, 0x23, 0x15, 0xFB}},
        RequestCase{"HDMI route", [](ConsoleFunctions& f) { return f.RouteHdmi(3, 4); },
                    {0xFA, 0x11, 0x6A, 0x03, 0x04, 0x02, 0xFB}}));

// Each call here returns 0 and sends nothing: a hello with no link attached, a read or write of
// zero bytes, projector 3 and channel 7.
TEST(Requests, NothingIsSentWithoutALinkOrWithoutData) {
    ConsoleFunctions function;
    EXPECT_EQ(function.SendHello(), 0);
    RecordingLink link;
    function.SetSerialLink(&link);
    EXPECT_EQ(function.ReadBlock(0, 0x100), 0);
    EXPECT_EQ(function.WriteBlock(0x100, 0, kData, 300), 0);
    EXPECT_EQ(function.ProjectorCommand(3, 1), 0);
    EXPECT_EQ(function.SetChannelLevel(7, 1), 0);
    EXPECT_TRUE(link.sent.empty());
}

// The serial link is attached after the UDP one here, and the hello reaches only the serial link.
TEST(Requests, TheSerialLinkWinsWhileBothAreAttached) {
    ConsoleFunctions function;
    RecordingLink serial(LinkKind::Serial), udp;
    function.SetUdpLink(&udp);
    function.SetSerialLink(&serial);
    function.SendHello();
    EXPECT_EQ(serial.sent.size(), 1u);
    EXPECT_TRUE(udp.sent.empty());
}

// The first argument must be where a block starts in the image; the second and third pick image
// bytes 600 and 601, which go out in a WriteBlock frame.
TEST(Requests, WriteImageRangeWritesTheFieldAtItsConsoleAddress) {
    ConsoleFunctions function;
    RecordingLink link;
    function.SetUdpLink(&link);
    link.image[600] = 0xAB;
    link.image[601] = 0xCD;
    EXPECT_EQ(function.WriteImageRange(594, 600, 2, 1000), 1);
    // Those bytes land at console address 0x0306 with length 2; checksum 0x11 + 0x0B + 0x06 + 0x03
    // + 0x02 + 0xAB + 0xCD = 0x19F, & 0x7F = 0x1F.
    EXPECT_EQ(link.Last(), (Bytes{0xFA, 0x11, 0x0B, 0x06, 0x03, 0, 0, 0x02, 0x00, 0xAB, 0xCD, 0x1F, 0xFB}));
    EXPECT_EQ(function.WriteImageRange(595, 600, 2, 1000), 0); // 595 starts no block
    // The refused call added no frame.
    EXPECT_EQ(link.sent.size(), 1u);
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
