/*
 * Checks the agent frame builders against fixed byte frames, and checks the two decoders against
 * frames that are whole, cut, damaged or sent by the other side. Every frame shown starts with
 * 0xFC and ends with 0xFD. The decoders return 0 to wait for more bytes, 1 to drop one byte, or
 * the length of a frame they accept.
 */
#include "protocol/AgentFrame.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using Bytes = std::vector<uint8_t>;

TEST(AgentFrameTest, BuildsTheWorkedExamples) {
    EXPECT_EQ(BuildAgentSearch(), (Bytes{0xFC, 0x10, 0x10, 0xFD}));
    // In each expected frame the checksum byte is the code plus the payload, kept to 7 bits. Here
    // 0x11 plus the six bytes is 0x110, which leaves 0x10. For the countdown, 0x12 + 0x0A gives
    // 0x1C.
    EXPECT_EQ(BuildAgentPoll({0x00, 0x11, 0x22, 0x33, 0x44, 0x55}),
              (Bytes{0xFC, 0x11, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x10, 0xFD}));
    EXPECT_EQ(BuildAgentCountdown(10), (Bytes{0xFC, 0x12, 0x0A, 0x1C, 0xFD}));
    EXPECT_EQ(BuildAgentCountdown(0x10A), (Bytes{0xFC, 0x12, 0x0A, 0x1C, 0xFD})) << "low 8 bits only";
    EXPECT_EQ(BuildAgentPollAnswer(1), (Bytes{0xFC, 0x51, 0x01, 0x52, 0xFD}));
    const Bytes registration = BuildAgentRegistration({1, 2, 3, 4, 5, 6}, {0xA, 0xB, 0xC, 0xD, 0xE, 0xF});
    ASSERT_EQ(registration.size(), kAgentRegistrationLength);
    // The second argument lands unchanged in bytes 8 to 13 of the registration.
    EXPECT_EQ(Bytes(registration.begin() + 8, registration.begin() + 14), (Bytes{0xA, 0xB, 0xC, 0xD, 0xE, 0xF}));
}

struct DecodeCase {
    const char* what;
    Bytes data;
    size_t expected;
};

// gtest prints each case by its description, so a failing parameter is named instead of shown as
// raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.what; }

Bytes Truncated(Bytes frame, size_t length) { return Bytes(frame.begin(), frame.begin() + length); }
Bytes Changed(Bytes frame, size_t at, uint8_t value) {
    frame[at] = value;
    return frame;
}

// Built once at namespace scope because the case list needs it both whole and cut to 17 bytes.
const Bytes kRegistration = BuildAgentRegistration({1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12});

class DecodeAgentFrameTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeAgentFrameTest, WaitsDropsOrAccepts) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(DecodeAgentFrame(c.data.data(), c.data.size()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeAgentFrameTest,
    testing::Values(DecodeCase{"three bytes wait", {0xFC, 0x51, 0x01}, 0},
                    DecodeCase{"wrong start byte", {0xFA, 0x51, 0x01, 0x52, 0xFD}, 1},
                    DecodeCase{"code the agent does not accept", {0xFC, 0x10, 0x10, 0xFD}, 1},
                    DecodeCase{"poll answer", BuildAgentPollAnswer(0), 5},
                    DecodeCase{"poll answer with trailing bytes", {0xFC, 0x51, 0x01, 0x52, 0xFD, 0xFC}, 5},
                    DecodeCase{"registration of 17 bytes waits for the 18th", Truncated(kRegistration, 17), 0},
                    DecodeCase{"registration", kRegistration, 18},
                    DecodeCase{"wrong end byte", Changed(BuildAgentPollAnswer(1), 4, 0xFB), 1},
                    DecodeCase{"wrong checksum", Changed(BuildAgentPollAnswer(1), 3, 0x53), 1},
                    DecodeCase{"checksum keeps 7 bits", BuildAgentPollAnswer(0xFF), 5}));

TEST(AgentFrameTest, ConsoleSideDecodesWhatTheAgentSends) {
    for (const Bytes& frame : {BuildAgentSearch(), BuildAgentPoll({9, 8, 7, 6, 5, 4}), BuildAgentCountdown(3)}) {
        EXPECT_EQ(DecodeAgentRequest(frame.data(), frame.size()), frame.size());
        EXPECT_EQ(DecodeAgentFrame(frame.data(), frame.size()), 1u) << "the agent drops its own frames";
    }
    const Bytes answer = BuildAgentPollAnswer(1);
    // A poll answer is a frame the console sends, so the console-side decoder drops it one byte at
    // a time.
    EXPECT_EQ(DecodeAgentRequest(answer.data(), answer.size()), 1u);
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
