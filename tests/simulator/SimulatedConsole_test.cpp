/*
 * Checks the simulated console's answers to request frames: each catalogue request must get the
 * reply code and length the protocol decoder accepts, and further tests cover memory block reads
 * and writes, identity from the configuration, the second unit, system and factory-set commands,
 * firmware upload, the clock and the status frames. Every request is built by Request, which
 * leaves the framing to BuildFrame, and goes through HandleRequest; the reply code sits at byte 2
 * and its payload starts at byte 3. Each test builds its own console, so no state carries from one
 * test to the next.
 */
#include "simulator/SimulatedConsole.h"

#include "protocol/CommandCatalogue.h"
#include "protocol/FrameCodec.h"
#include "simulator/RequestDecoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <tuple>

namespace zep::sim {
namespace {
namespace ZEP_UNITY_ID {

// A request frame to unit `unit` with this code and payload.
Frame Request(std::vector<uint8_t> codeAndPayload, uint8_t unit = kUnitFirst) {
    // Two placeholder bytes for the header, which BuildFrame fills with the unit.
    Frame frame{0, 0};
    for (uint8_t byte : codeAndPayload) frame.push_back(byte);
    frame.push_back(0); // checksum
    frame.push_back(0); // end
    BuildFrame(unit, unit, frame.data(), frame.size());
    return frame;
}

std::vector<Frame> Ask(SimulatedConsole& console, const Frame& request) {
    return console.HandleRequest(request.data(), request.size());
}

uint32_t U32(const Frame& frame, size_t at) {
    // Little-endian read; the top byte is widened to uint32_t before shifting by 24 so the shift
    // never goes into an int's sign bit, while the shifts by 8 and 16 fit in int.
    return frame[at] | (frame[at + 1] << 8) | (frame[at + 2] << 16) | (uint32_t{frame[at + 3]} << 24);
}

// ---- Every request of the catalogue gets the reply code and length the utility's decoder expects.

struct CatalogueCase {
    const char* name;
    std::vector<uint8_t> request; // code and payload
    uint8_t replyCode;
    size_t replyLength;
};

// Lets gtest show a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const CatalogueCase& c, std::ostream* out) { *out << c.name; }

class CatalogueReplies : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(CatalogueReplies, AnswerWithTheReplyCodeAndLength) {
    const CatalogueCase& c = GetParam();
    SimulatedConsole console;
    const Frame request = Request(c.request);
    // The request is checked against the length table first, so a failure here points at the
    // case's bytes, not at the console.
    ASSERT_EQ(DecodeRequest(request.data(), request.size()), request.size()) << "request length table";
    const std::vector<Frame> replies = Ask(console, request);
    ASSERT_FALSE(replies.empty());
    const Frame& reply = replies.front();
    EXPECT_EQ(reply[2], c.replyCode);
    EXPECT_EQ(reply.size(), c.replyLength);
    // The whole reply must decode as one frame, as the utility's decoder would read it.
    EXPECT_EQ(DecodeFrame(reply.data(), reply.size()), reply.size()) << "the utility accepts it";
}

// Reply codes follow 0x80 | (code & 0x3F), for example 0x0A to 0x8A and 0x40 to 0x80; ReadBlock's
// 27 bytes are 9 before the data (code bytes and a 4-byte address from byte 3, the data from byte
// 9), the 16 data bytes, and 2 closing bytes.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, CatalogueReplies,
    ::testing::Values(CatalogueCase{"ReadBlock", {0x0A, 0x00, 0x08, 0, 0, 16, 0}, 0x8A, 27},
                      CatalogueCase{"WriteBlock", {0x0B, 0x06, 0x03, 0, 0, 2, 0, 0xAB, 0xCD}, 0x8B, 6},
                      CatalogueCase{"FlashData", {0x0E, 0, 0, 0, 0, 1, 0, 0x55}, 0x8E, 11},
                      CatalogueCase{"FlashEnd", {0x0F, 1, 0, 0, 0}, 0x8F, 6},
                      CatalogueCase{"KeepAlive", {0x40, 0}, 0x80, 6},
                      CatalogueCase{"DeviceRecord", {0x42}, 0x82, 77},
                      CatalogueCase{"Identify", {0x45}, 0x85, 29},
                      CatalogueCase{"Clock", {0x4C}, 0x8C, 12},
                      CatalogueCase{"SetClock", {0x4D, 26, 3, 1, 1, 9, 5, 7}, 0x8D, 12},
                      CatalogueCase{"Hello", {0x50, 1}, 0x90, 6},
                      CatalogueCase{"SystemPower", {0x51, 1, 0x81}, 0x91, 7},
                      CatalogueCase{"Motor", {0x52, 1, 1}, 0x92, 7},
                      CatalogueCase{"Output", {0x53, 3, 0x3F, 63}, 0x93, 8},
                      CatalogueCase{"DoorLock", {0x54, 1, 1}, 0x94, 7},
                      CatalogueCase{"ProjectorAll", {0x55, 1}, 0x95, 6},
                      CatalogueCase{"SelectMode", {0x56, 0x11, 0}, 0x96, 7},
                      CatalogueCase{"ChannelLevel", {0x57, 2, 0, 0x95}, 0x97, 8},
                      CatalogueCase{"Projector1", {0x5A, 0x21}, 0x9A, 6},
                      CatalogueCase{"Projector2", {0x5B, 0}, 0x9B, 6},
                      CatalogueCase{"ScreenSaverPreview", {0x5F, 1}, 0x9F, 6},
                      CatalogueCase{"IrLearn", {0x60, 2, 0x13}, 0xA0, 7},
                      CatalogueCase{"ProtocolTest", {0x61, 0x12}, 0xA1, 5},
                      CatalogueCase{"HdmiRoute", {0x6A, 3, 4}, 0xAA, 5}),
    [](const ::testing::TestParamInfo<CatalogueCase>& param) { return std::string(param.param.name); });

// ---- Behaviour behind the replies

TEST(SimulatedConsole, BlockWritesAreStoredAndReadBack) {
    SimulatedConsole console;
    // Writes 7, 8, 9 at address 0x4010 (bytes 0x10, 0x40, 0, 0 little-endian), then reads five
    // bytes from 0x400F so one untouched byte lies on each side.
    Ask(console, Request({0x0B, 0x10, 0x40, 0, 0, 3, 0, 7, 8, 9}));
    const Frame reply = Ask(console, Request({0x0A, 0x0F, 0x40, 0, 0, 5, 0})).front();
    EXPECT_EQ(U32(reply, 3), 0x400Fu);
    // The address is echoed from byte 3 and the data starts at byte 9: 0, then the written 7, 8,
    // 9, then 0.
    EXPECT_EQ(Frame(reply.begin() + 9, reply.end() - 2), (Frame{0, 7, 8, 9, 0}));
}

TEST(SimulatedConsole, ReadAllEndMarkerIsReadable) {
    SimulatedConsole console;
    // A 16-byte read at 0x0800 must come back whole, with its address echoed and the full 27-byte
    // length.
    const Frame reply = Ask(console, Request({0x0A, 0x00, 0x08, 0, 0, 16, 0})).front();
    EXPECT_EQ(U32(reply, 3), 0x800u);
    EXPECT_EQ(reply.size(), 27u);
}

TEST(SimulatedConsole, IdentityComesFromTheConfiguration) {
    ConsoleConfig config;
    config.identity.unitName = "HALL-A";
    config.identity.firmware = {2, 0, 1, 9};
    config.identity.unitByte = 0x12;
    config.identity.modelByte = 0x28;
    config.identity.statusByte = 0x04;
    SimulatedConsole console(config);
    const Frame identify = Ask(console, Request({0x45})).front();
    // The name is read as a C string from byte 3, so it ends at the first zero byte in the frame.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&identify[3])), "HALL-A");
    EXPECT_EQ(Frame(identify.begin() + 23, identify.begin() + 27), (Frame{2, 0, 1, 9}));
    const Frame record = Ask(console, Request({0x42})).front();
    // In the 0x42 reply the configured status byte sits at byte 17 and the model byte at byte 18,
    // while the unit byte appears at console address 0.
    EXPECT_EQ(record[17], 0x04); // status byte
    EXPECT_EQ(record[18], 0x28); // model byte
    EXPECT_EQ(console.Memory().Read(0, 1).front(), 0x12);
}

TEST(SimulatedConsole, SecondUnitAnswersOnlyWhenItExists) {
    SimulatedConsole single;
    // Without secondUnit configured, requests to kUnitSecond get no reply at all, and bit 0x04 of
    // address 1 stays clear.
    EXPECT_TRUE(Ask(single, Request({0x45}, kUnitSecond)).empty());
    EXPECT_EQ(single.Memory().Read(1, 1).front() & 0x04, 0);

    ConsoleConfig config;
    config.identity.secondUnit = true;
    SimulatedConsole dual(config);
    const std::vector<Frame> replies = Ask(dual, Request({0x45}, kUnitSecond));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies.front()[1], kUnitSecond);
    EXPECT_EQ(dual.Memory().Read(1, 1).front() & 0x04, 0x04); // announced in console address 0x001
}

TEST(SimulatedConsole, SystemCommandsCarryTheFactoryDataBitWhereFactoryDataIsInvolved) {
    SimulatedConsole console;
    // Actions 0, 1 and 0x13 leave byte 3 at 0; the five others involve factory data and set
    // exactly kFactoryDataResultBit.
    for (const uint8_t action : {0x00, 0x01, 0x13})
        EXPECT_EQ(Ask(console, Request({0x40, action})).front()[3], 0) << int(action);
    for (const uint8_t action : {0x02, 0x04, 0x05, 0x12, 0x15})
        EXPECT_EQ(Ask(console, Request({0x40, action})).front()[3], kFactoryDataResultBit) << int(action);
}

TEST(SimulatedConsole, FactoryResetRestoresTheSavedSetAndShippingStateTheOriginal) {
    SimulatedConsole console;
    const uint8_t saved = 0x5A, later = 0xA5;
    // 0x5A is saved as the factory set, then overwritten with 0xA5; the reset brings back 0x5A,
    // and the shipping state goes back past the saved set to the fresh console's 0.
    console.Memory().Write(0x300, &saved, 1);
    Ask(console, Request({0x40, kSysSaveAsFactorySet}));
    console.Memory().Write(0x300, &later, 1);
    Ask(console, Request({0x40, kSysFactoryReset}));
    EXPECT_EQ(console.Memory().Read(0x300, 1).front(), saved);
    Ask(console, Request({0x40, kSysFactoryShippingState}));
    EXPECT_EQ(console.Memory().Read(0x300, 1).front(), 0);
}

TEST(SimulatedConsole, FirmwareUploadAsksForTheNextOffsetAndReportsTheResult) {
    // Runs once accepting and once refusing the firmware, so the transfer itself never depends on
    // acceptance; only the end's result does.
    for (const bool accept : {true, false}) {
        ConsoleConfig config;
        config.acceptFirmware = accept;
        SimulatedConsole console(config);
        // Builds a 0x0E request: a 4-byte little-endian offset (only the low two bytes used here),
        // a 2-byte length, then n bytes of 0x77; returns the offset the console asks for next.
        const auto block = [&](uint32_t offset, uint16_t n) {
            std::vector<uint8_t> request{0x0E, static_cast<uint8_t>(offset), static_cast<uint8_t>(offset >> 8), 0, 0,
                                         static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)};
            request.resize(request.size() + n, 0x77);
            return U32(Ask(console, Request(request)).front(), 3);
        };
        EXPECT_EQ(block(0, 256), 256u);
        EXPECT_EQ(block(512, 256), 256u); // out of order: asks for 256 again
        EXPECT_EQ(block(256, 256), 512u);
        // 88 bytes at 512 end the 600-byte image; the count is 256 + 256 + 88 = 600, so the
        // refused out-of-order block at 512 is not counted.
        EXPECT_EQ(block(512, 88), 600u);
        EXPECT_EQ(console.FirmwareBytesReceived(), 600u);
        // The end carries the total size little-endian: 0x0258 = 600 matches and gives 0 when
        // accepting, 1 when refusing, while 0x0257 = 599 never matches.
        EXPECT_EQ(Ask(console, Request({0x0F, 0x58, 0x02, 0, 0})).front()[3], accept ? 0 : 1);
        EXPECT_NE(Ask(console, Request({0x0F, 0x57, 0x02, 0, 0})).front()[3], 0) << "wrong size never installs";
    }
}

// A unit that erased its settings before its install failed: the settings are back at their factory
// values after a refused upload, and only then.
TEST(SimulatedConsole, ARefusedUploadErasesTheSettingsOnlyWhereTheUnitDoesSo) {
    const uint8_t changed = 0x5A;
    // Three cases for the byte at 0x300: refused with erasing gives 0, refused without erasing
    // keeps 0x5A, and accepted keeps 0x5A even with erasing configured.
    for (const auto& [accept, erases, expected] : {std::tuple{false, true, uint8_t{0}}, std::tuple{false, false, changed},
                                                   std::tuple{true, true, changed}}) {
        ConsoleConfig config;
        config.acceptFirmware = accept;
        config.refusedFirmwareErasesSettings = erases;
        SimulatedConsole console(config);
        console.Memory().Write(0x300, &changed, 1);
        std::vector<uint8_t> block{0x0E, 0, 0, 0, 0, 16, 0};
        block.resize(block.size() + 16, 0x77);
        Ask(console, Request(block));
        // A single 16-byte block is the whole image, so the end with size 16 gives the accept or
        // refuse result directly.
        EXPECT_EQ(Ask(console, Request({0x0F, 16, 0, 0, 0})).front()[3], accept ? 0 : 1);
        EXPECT_EQ(console.Memory().Read(0x300, 1).front(), expected) << "accept " << accept << ", erases " << erases;
    }
}

TEST(SimulatedConsole, ClockRepliesTheSetDateOrTheNoClockPattern) {
    ConsoleConfig config;
    config.clockValid = false;
    SimulatedConsole console(config);
    const std::vector<uint8_t> noClock{kNoClockYear, kNoClockMonth, kNoClockDay};
    const Frame clock = Ask(console, Request({0x4C})).front();
    // With clockValid false the first three clock fields hold the no-clock year, month and day.
    EXPECT_EQ(Frame(clock.begin() + 3, clock.begin() + 6), noClock);

    // The wall clock is pinned so the set time can be checked field by field in the 0x4D reply.
    console.SetWallClock([] { return std::chrono::system_clock::from_time_t(1'800'000'000); });
    // 2026-03-01 (a Sunday) 09:05:07
    const Frame set = Ask(console, Request({0x4D, 26, 3, 1, 1, 9, 5, 7})).front();
    EXPECT_EQ(Frame(set.begin() + 3, set.begin() + 10), (Frame{26, 3, 1, 1, 9, 5, 7}));

    SimulatedConsole other(config);
    Ask(other, Request({0x4D, kRtcEnableMarker[0], kRtcEnableMarker[1], kRtcEnableMarker[2], 0, 0, 0, 0}));
    // On a fresh console without a valid clock, sending the enable marker is enough for the year
    // to stop reading as the no-clock pattern.
    EXPECT_NE(Ask(other, Request({0x4C})).front()[3], kNoClockYear);
}

TEST(SimulatedConsole, ImpossibleClockFieldsStandUntilTheClockIsSetOrInitialised) {
    ConsoleConfig config;
    // Fields are year, month, day, weekday, hour, minute and second; hour 25 can be preloaded and
    // is reported unchanged.
    config.clockFields = std::array<uint8_t, 7>{26, 3, 1, 1, 25, 0, 0}; // hour 25
    const auto fields = [](const Frame& reply) { return Frame(reply.begin() + 3, reply.begin() + 10); };
    for (const bool initialise : {false, true}) {
        SimulatedConsole console(config);
        console.SetWallClock([] { return std::chrono::system_clock::from_time_t(1'800'000'000); });
        EXPECT_EQ(fields(Ask(console, Request({0x4C})).front()), (Frame{26, 3, 1, 1, 25, 0, 0}));
        // Enabling does not make a broken clock whole.
        Ask(console, Request({0x4D, kRtcEnableMarker[0], kRtcEnableMarker[1], kRtcEnableMarker[2], 0, 0, 0, 0}));
        EXPECT_EQ(fields(Ask(console, Request({0x4C})).front()), (Frame{26, 3, 1, 1, 25, 0, 0}));
        if (initialise) {
            // Back to 2000-01-01 (a Saturday) 00:00:00, running from there.
            EXPECT_EQ(fields(Ask(console, Request({0x4D, 0, 0, 0, 0, 0, 0, 0})).front()), (Frame{0, 1, 1, 7, 0, 0, 0}));
            console.SetWallClock([] { return std::chrono::system_clock::from_time_t(1'800'000'005); });
            EXPECT_EQ(fields(Ask(console, Request({0x4C})).front()), (Frame{0, 1, 1, 7, 0, 0, 5}));
        } else {
            // Setting a valid time replaces the impossible fields at once.
            EXPECT_EQ(fields(Ask(console, Request({0x4D, 26, 3, 1, 1, 9, 5, 7})).front()), (Frame{26, 3, 1, 1, 9, 5, 7}));
        }
    }
}

TEST(SimulatedConsole, OperationsShowInTheStatusReplies) {
    SimulatedConsole console;
    const std::vector<Frame> replies = Ask(console, Request({0x57, 2, 0, 0x95})); // channel 3 muted, 21
    // A channel level request gets three replies: the direct 0x97, then the 0x81 and 0x83 status
    // frames.
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[1][2], 0x81);
    EXPECT_EQ(replies[2][2], 0x83);
    EXPECT_EQ(replies[2][3 + 3], 0x95); // image 866 + channel
    Ask(console, Request({0x5A, 1}));
    // Switching projector 1 on sets bit 1 of byte 1 in the 0x81 payload.
    EXPECT_EQ(console.StatusFrame(0x81)[3 + 1] & 0x02, 0x02); // projector 1 on
}

TEST(SimulatedConsole, UnsolicitedRepliesAreValidFrames) {
    SimulatedConsole console;
    // Each unsolicited code must build a frame carrying that code that decodes in full.
    for (const uint8_t code : kUnsolicitedCodes) {
        const Frame frame = console.StatusFrame(code);
        ASSERT_FALSE(frame.empty()) << int(code);
        EXPECT_EQ(frame[2], code);
        EXPECT_EQ(DecodeFrame(frame.data(), frame.size()), frame.size()) << int(code);
    }
    // 0x85 answers a request only, so StatusFrame returns an empty frame for it.
    EXPECT_TRUE(console.StatusFrame(0x85).empty());
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::sim
