// The console's live state: what each operation request does to it, which status replies follow,
// where the state lies in the device record, and the standard-input commands that work it.

#include "simulator/ConsoleCommands.h"
#include "simulator/ConsoleOperations.h"
#include "simulator/SimulatedConsole.h"

#include "protocol/FrameCodec.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

namespace zep::sim {
namespace {
namespace ZEP_UNITY_ID {

using testing::ElementsAre;
using testing::HasSubstr;

// Lays out two zero bytes, the code, the payload and two more zero bytes, then runs BuildFrame
// over it in place with kUnitFirst as both units. The code at index 2 is what ReplyCodes reads
// from replies.
Frame Request(uint8_t code, std::vector<uint8_t> payload) {
    Frame frame{0, 0, code};
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.push_back(0);
    frame.push_back(0);
    BuildFrame(kUnitFirst, kUnitFirst, frame.data(), frame.size());
    return frame;
}

// The codes of the replies a request gets: its own answer first, then the status replies.
std::vector<uint8_t> ReplyCodes(const std::vector<Frame>& replies) {
    std::vector<uint8_t> codes;
    for (const Frame& reply : replies) codes.push_back(reply[2]);
    return codes;
}

// ---- Each operation request changes its part of the state and is reported.

struct OperationCase {
    // Used as the test name by PrintTo and by the name generator of the instantiation.
    const char* name;
    uint8_t code;
    std::vector<uint8_t> payload;
    std::function<void(ConsoleState&)> expect; // what the request makes of the initial state
    std::vector<uint8_t> replies;              // the answer and the status replies, in order
};

void PrintTo(const OperationCase& c, std::ostream* out) { *out << c.name; }

class Operations : public testing::TestWithParam<OperationCase> {};

// Applies the case's expect to a copy of the default state and compares it with the console's
// state after the request, printing the actual state on a mismatch.
TEST_P(Operations, ChangeTheStateAndReportIt) {
    const OperationCase& c = GetParam();
    SimulatedConsole console;
    ConsoleState expected = console.State();
    c.expect(expected);
    const Frame request = Request(c.code, c.payload);
    const std::vector<Frame> replies = console.HandleRequest(request.data(), request.size());
    EXPECT_EQ(ReplyCodes(replies), c.replies);
    EXPECT_EQ(console.State(), expected) << DescribeState(console.State());
    for (const Frame& reply : replies)
        EXPECT_EQ(DecodeFrame(reply.data(), reply.size()), reply.size()) << "the utility takes every reply";
}

// A request that changes nothing gets only its own answer: the system request without its marker,
// an unknown mode code, a protocol test code, no motor selected, a seventh channel, a fourth HDMI
// output. Mode and level changes also report 0x83. Source button 0x13 selects mode and channel 3,
// and HDMI output 2 is stored at index 1.
INSTANTIATE_TEST_SUITE_P(
    Requests, Operations,
    testing::Values(
        OperationCase{"SystemOnStartModeTwo", 0x51, {1, 0x81}, [](ConsoleState& s) { s.systemOn = s.startMode2 = true; },
                      {0x91, 0x81}},
        OperationCase{"SystemOff", 0x51, {1, 0x00}, [](ConsoleState&) {}, {0x91, 0x81}},
        OperationCase{"SystemPowerWithoutItsMarkerIsIgnored", 0x51, {0, 0x01}, [](ConsoleState&) {}, {0x91}},
        OperationCase{"ModeThree", 0x56, {2, 0}, [](ConsoleState& s) { s.mode = s.currentChannel = 2; },
                      {0x96, 0x81, 0x83}},
        OperationCase{"SourceButtonAux2", 0x56, {0x13, 0}, [](ConsoleState& s) { s.mode = s.currentChannel = 3; },
                      {0x96, 0x81, 0x83}},
        OperationCase{"UnknownModeCode", 0x56, {0x20, 0}, [](ConsoleState&) {}, {0x96}},
        OperationCase{"AllProjectorsOn", 0x55, {1}, [](ConsoleState& s) { s.projectors[0].on = s.projectors[1].on = true; },
                      {0x95, 0x81}},
        OperationCase{"ProjectorOneInputThree", 0x5A, {0x13}, [](ConsoleState& s) { s.projectors[0].input = 2; },
                      {0x9A, 0x81}},
        OperationCase{"ProjectorTwoCut", 0x5B, {0x21}, [](ConsoleState& s) { s.projectors[1].cut = true; },
                      {0x9B, 0x81}},
        OperationCase{"AProtocolTestCodeChangesNothing", 0x5A, {0x30}, [](ConsoleState&) {}, {0x9A}},
        OperationCase{"MotorPageScreenDown", 0x52, {0x03, 0x0E},
                      [](ConsoleState& s) { s.motors[0] = MotorMotion::Down; }, {0x92, 0x81}},
        OperationCase{"MotorPageLiftUp", 0x52, {0x0C, 0x07}, [](ConsoleState& s) { s.motors[1] = MotorMotion::Up; },
                      {0x92, 0x81}},
        OperationCase{"TestPageMotorTwoDown", 0x52, {0x04, 0x08},
                      [](ConsoleState& s) { s.motors[1] = MotorMotion::Down; }, {0x92, 0x81}},
        OperationCase{"NoMotorSelected", 0x52, {0x00, 0x05}, [](ConsoleState&) {}, {0x92}},
        OperationCase{"ChannelThreeMutedAt21", 0x57, {2, 0, 0x95}, [](ConsoleState& s) { s.levels[2] = 0x95; },
                      {0x97, 0x81, 0x83}},
        OperationCase{"ChannelSevenDoesNotExist", 0x57, {6, 0, 0x10}, [](ConsoleState&) {}, {0x97}},
        OperationCase{"HdmiOutputTwoFromInputFour", 0x6A, {2, 4}, [](ConsoleState& s) { s.hdmiRoutes[1] = 4; },
                      {0xAA, 0x81}},
        OperationCase{"HdmiOutputFourDoesNotExist", 0x6A, {4, 1}, [](ConsoleState&) {}, {0xAA}}),
    [](const testing::TestParamInfo<OperationCase>& param) { return std::string(param.param.name); });

// The first request uses the motor page layout and the second the test page layout; both must stop
// their motor.
TEST(ConsoleState, StopsAMotorWithEitherLayout) {
    ConsoleState state;
    state.motors = {MotorMotion::Down, MotorMotion::Up};
    MotorControl(state, std::vector<uint8_t>{0x03, 0x0C}); // motor page: screen stop, lift pair 11
    MotorControl(state, std::vector<uint8_t>{0x04, 0x00}); // test page: motor 2 stop
    EXPECT_THAT(state.motors, ElementsAre(MotorMotion::Stop, MotorMotion::Stop));
}

TEST(ConsoleState, TheLogSaysWhichMotorLayoutCame) {
    ConsoleState state;
    // The note says which layout the payload was read as, so both layouts are distinguished in the
    // log.
    EXPECT_THAT(MotorControl(state, std::vector<uint8_t>{0x03, 0x0D}).note, HasSubstr("motor 1 up (motor page layout"));
    EXPECT_THAT(MotorControl(state, std::vector<uint8_t>{0x04, 0x04}).note, HasSubstr("motor 2 up (test page layout"));

    SimulatedConsole console;
    std::vector<std::string> lines;
    // The state log gets one line per request, so this request must produce exactly one.
    console.SetStateLog([&lines](const std::string& line) { lines.push_back(line); });
    const Frame request = Request(0x52, {0x0C, 0x0B});
    console.HandleRequest(request.data(), request.size());
    EXPECT_THAT(lines, ElementsAre(HasSubstr("motor 2 down (motor page layout, select pair 11")));
}

// ---- Where the state lies in the record the utility reads.

TEST(ConsoleState, LiesInItsBitsOfTheDeviceRecord) {
    ConsoleState state;
    state.systemOn = true;
    state.startMode2 = true;
    state.mode = 2;
    state.projectors[0] = {true, 3, true};
    state.projectors[1] = {true, 1, false};
    state.motors = {MotorMotion::Up, MotorMotion::Down};
    state.hdmiRoutes = {2, 1, 4};
    state.currentChannel = 5;
    state.levels = {1, 2, 3, 4, 0x85, 6};
    RecordBytes rec{};
    // Every byte starts as 0xFF so that bits WriteTo must keep show up as ones. Byte 1 is cleared,
    // so its value comes only from the state.
    rec.fill(0xFF);
    rec[1] = 0x00;
    state.WriteTo(rec);
    EXPECT_EQ(rec[1], 0x43);            // system, projector 1, projector 2 (its first home)
    EXPECT_EQ(rec[2], 0b1111'1101);     // start mode #2, mode 2, input 3, cut; bits 6-7 kept
    EXPECT_EQ(rec[3], 0b1001'1111);     // motor 1 up, motor 2 down; bits 0-3 kept
    EXPECT_EQ(rec[7], 0b1111'0011);     // projector 2 on (its second home), input 1, not cut
    EXPECT_EQ(rec[11], 0x0A);           // output #1 IN #2, output #2 IN #1, output #3 IN #4
    EXPECT_EQ(rec[12], 0xFF);           // bit 8 is output #3's, bits 9-15 kept
    EXPECT_THAT(std::vector<uint8_t>(rec.begin() + 16, rec.begin() + 23), ElementsAre(5, 1, 2, 3, 4, 0x85, 6));
    EXPECT_EQ(rec[14], 0xFF);           // not the state's
    // Reading the record back must rebuild the same state.
    EXPECT_EQ(ConsoleState::ReadFrom(rec), state);
}

TEST(ConsoleState, ProjectorTwoIsReportedInBothItsHomes) {
    SimulatedConsole console;
    // Projector two on reports only 0x81. Its bit must then show both at record byte 1 (0x40) and
    // at byte 7 (0x01); the status payload starts at index 3 of the frame.
    const std::vector<uint8_t> codes = console.Operate(0x5B, std::vector<uint8_t>{1});
    EXPECT_THAT(codes, ElementsAre(0x81));
    const Frame status = console.StatusFrame(0x81);
    EXPECT_EQ(status[3 + 1] & 0x40, 0x40);
    EXPECT_EQ(status[3 + 7] & 0x01, 0x01);
}

TEST(ConsoleState, ARecordByteSetByATestIsWhatTheStateShows) {
    SimulatedConsole console;
    // Setting a record byte updates the state decoded from it.
    console.SetDeviceRecordByte(1, 0x42); // both projectors on
    EXPECT_TRUE(console.State().projectors[0].on);
    EXPECT_TRUE(console.State().projectors[1].on);
    EXPECT_EQ(console.DeviceRecord()[1], 0x42);
    console.SetDeviceRecordByte(40, 0x99); // not the state's: kept as set
    // Switching the system on adds bit 0x01 to byte 1, giving 0x43, while byte 40, which the state
    // does not use, keeps its 0x99.
    console.Operate(0x51, std::vector<uint8_t>{1, 1});
    EXPECT_EQ(console.DeviceRecord()[40], 0x99);
    EXPECT_EQ(console.DeviceRecord()[1], 0x43);
}

// ---- Standard-input commands.

struct CommandCase {
    const char* line;
    OperationRequest request;
};

void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.line; }

class ConsoleCommands : public testing::TestWithParam<CommandCase> {};

TEST_P(ConsoleCommands, BecomeTheRequestTheUtilitySends) {
    ConsoleState state;
    // Levels carry the mute flag in 0x80. So "mute 5" sends 0x05, unmuting at the kept level of 5,
    // and "level 5 40" sends 0xA8, keeping the mute with level 40. Channels are typed from 1 but
    // sent from 0.
    state.levels[4] = 0x85; // MIC #1 muted at 5
    std::string error;
    const std::optional<OperationRequest> request = ParseConsoleCommand(GetParam().line, state, error);
    ASSERT_TRUE(request) << error;
    EXPECT_EQ(*request, GetParam().request);
    EXPECT_TRUE(IsConsoleCommand(GetParam().line));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ConsoleCommands,
    testing::Values(CommandCase{"power off", {0x51, {1, 0x00}}}, CommandCase{"power on", {0x51, {1, 0x01}}},
                    CommandCase{"Power On 2", {0x51, {1, 0x81}}}, CommandCase{"mode 4", {0x56, {3, 0}}},
                    CommandCase{"source laptop", {0x56, {0x11, 0}}}, CommandCase{"projector all on", {0x55, {1}}},
                    CommandCase{"projector 2 in4", {0x5B, {0x14}}}, CommandCase{"projector 1 cut", {0x5A, {0x21}}},
                    CommandCase{"motor 2 down", {0x52, {0x04, 0x08}}}, CommandCase{"motor 1 up", {0x52, {0x01, 0x01}}},
                    CommandCase{"hdmi 3 2", {0x6A, {3, 2}}}, CommandCase{"level 5 40", {0x57, {4, 0, 0xA8}}},
                    CommandCase{"mute 5", {0x57, {4, 0, 0x05}}}, CommandCase{"mute 1 on", {0x57, {0, 0, 0xA8}}}));

// Each line fails with a non-empty message. Status and agent lines are not console commands at
// all.
TEST(ConsoleCommandLines, WrongOnesSayWhatIsExpected) {
    const ConsoleState state;
    for (const char* line : {"power up", "mode 5", "projector 3 on", "projector 1 in5", "motor 1 left", "hdmi 4 1",
                             "level 7 10", "level 1 128", "mute 1 maybe", "source hdmi"}) {
        std::string error;
        EXPECT_FALSE(ParseConsoleCommand(line, state, error)) << line;
        EXPECT_FALSE(error.empty()) << line;
    }
    EXPECT_FALSE(IsConsoleCommand("status 81"));
    EXPECT_FALSE(IsConsoleCommand("agent shutdown"));
}

// Every step is parsed against the state as it is at that point, must get at least one reply code,
// and must change the state.
TEST(ConsoleCommandLines, TheLiveRoutineIsMadeOfValidCommandsThatEachChangeSomething) {
    SimulatedConsole console;
    for (const std::string_view step : LiveRoutine()) {
        std::string error;
        const std::optional<OperationRequest> request = ParseConsoleCommand(step, console.State(), error);
        ASSERT_TRUE(request) << step << ": " << error;
        const ConsoleState before = console.State();
        EXPECT_FALSE(console.Operate(request->code, request->payload).empty()) << step;
        EXPECT_NE(console.State(), before) << step;
    }
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::sim
