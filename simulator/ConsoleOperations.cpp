/*
 * Applies each operation request's payload to a ConsoleState and returns an Effect. A payload that
 * is too short, out of range or unknown yields acted false and leaves the state untouched. An
 * accepted one changes the state and sets acted, and it also sets levels when the current channel
 * or a level moved. The notes use the same text helpers as DescribeState.
 */
#include "simulator/ConsoleOperations.h"

#include <string>

namespace zep::sim {
namespace {

// The four input actions form one range, so input #n is the action minus kActionInput1, plus one.
constexpr uint8_t kActionOff = 0x00;
constexpr uint8_t kActionOn = 0x01;
constexpr uint8_t kActionInput1 = 0x11;
constexpr uint8_t kActionInput4 = 0x14;
constexpr uint8_t kActionCut = 0x21;
constexpr uint8_t kActionShow = 0x22;

const char* MotionName(MotorMotion motion) {
    switch (motion) {
    case MotorMotion::Up: return "up";
    case MotorMotion::Down: return "down";
    case MotorMotion::Stop: return "stop";
    }
    return "?";
}

std::string Number(int value) { return std::to_string(value); }

std::string Hex(uint8_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string("0x") + kDigits[value >> 4] + kDigits[value & 15];
}

std::string SystemText(const ConsoleState& state) {
    return state.systemOn ? "system on (start mode #" + Number(state.startMode2 ? 2 : 1) + ")" : "system off";
}

// Bits 0-6 are the volume and bit 7 is the mute flag: 0x85 reads "5 muted".
std::string LevelText(uint8_t level) {
    return Number(level & 0x7F) + ((level & ConsoleState::kMuteBit) ? " muted" : "");
}

} // namespace

Effect SystemPower(ConsoleState& state, Payload payload) {
    // startMode2 changes only when powering on, so turning off keeps the last start mode. levels
    // stays false because power is not part of 0x83.
    if (payload.size() < 2 || payload[0] != 1) return {};
    state.systemOn = (payload[1] & 0x01) != 0;
    if (state.systemOn) state.startMode2 = (payload[1] & 0x80) != 0;
    return {true, false, SystemText(state)};
}

Effect MotorControl(ConsoleState& state, Payload payload) {
    if (payload.size() < 2) return {};
    const uint8_t select = payload[0];
    const uint8_t action = payload[1];
    Effect effect;
    // Each motor is decided on its own bit pairs. For example, the motor page drives motor 2 down
    // with select 0x0C and state 0x0B. Motor 1 has select pair 00 and is skipped. Motor 2 has
    // select pair 11 and state pair 10, so it goes Down. A state pair of 11 is skipped even when
    // the motor is selected.
    for (int motor = 0; motor < 2; ++motor) {
        const unsigned selectPair = (select >> (2 * motor)) & 3u;
        const unsigned statePair = (action >> (2 * motor)) & 3u;
        if (selectPair == 0 || statePair == 3) continue;
        state.motors[static_cast<size_t>(motor)] = static_cast<MotorMotion>(statePair);
        // Which of the two layouts the sender used, so a log shows what each page sends.
        const char* layout = selectPair == 3 ? "motor page layout, select pair 11"
                             : selectPair == 1 ? "test page layout, select pair 01"
                                               : "select pair 10";
        if (!effect.note.empty()) effect.note += "; ";
        effect.note += "motor " + Number(motor + 1) + " " + MotionName(static_cast<MotorMotion>(statePair)) + " (" +
                       layout + ": select " + Hex(select) + ", state " + Hex(action) + ")";
        // acted stays false if no motor passed the checks, so no status record follows.
        effect.acted = true;
    }
    return effect;
}

Effect ProjectorCommand(ConsoleState& state, int target, Payload payload) {
    if (payload.empty() || target < 0 || target > 2) return {};
    const uint8_t action = payload[0];
    const bool known = action == kActionOff || action == kActionOn || action == kActionCut || action == kActionShow ||
                       (action >= kActionInput1 && action <= kActionInput4);
    if (!known) return {};
    // Target 0 reaches both passes, and target 1 or 2 reaches only that projector. Inputs are
    // stored zero-based, so 0x13 sets input 2, which is shown as "input #3".
    for (int p = 0; p < 2; ++p) {
        if (target != 0 && target != p + 1) continue;
        ProjectorState& projector = state.projectors[static_cast<size_t>(p)];
        if (action == kActionOff || action == kActionOn) projector.on = action == kActionOn;
        else if (action == kActionCut || action == kActionShow) projector.cut = action == kActionCut;
        else projector.input = static_cast<uint8_t>(action - kActionInput1);
    }
    const std::string who = target == 0 ? "projectors" : "projector " + Number(target);
    std::string what;
    if (action == kActionOff || action == kActionOn) what = action == kActionOn ? "on" : "off";
    else if (action == kActionCut || action == kActionShow) what = action == kActionCut ? "cut" : "show";
    else what = "input #" + Number(action - kActionInput1 + 1);
    return {true, false, who + " " + what};
}

Effect SelectMode(ConsoleState& state, Payload payload) {
    if (payload.empty()) return {};
    const uint8_t code = payload[0];
    // Both ranges use only the low two bits, so 0x12 and 0x02 both select MODE #3 (mode 2).
    const bool mode = code <= 3;
    const bool source = code >= 0x10 && code <= 0x13;
    if (!mode && !source) return {};
    state.mode = code & 3;
    state.currentChannel = code & 3; // the current source is also the current sound channel
    // levels is true because currentChannel changed, and 0x83 carries it.
    return {true, true, (mode ? "mode #" : "source button, mode #") + Number((code & 3) + 1)};
}

Effect ChannelLevel(ConsoleState& state, Payload payload) {
    // Byte 0 indexes one of the six levels. Byte 1 is not read, and byte 2 is stored whole with
    // its mute bit.
    if (payload.size() < 3 || payload[0] >= state.levels.size()) return {};
    const uint8_t level = payload[2];
    state.levels[payload[0]] = level;
    return {true, true, "channel " + Number(payload[0] + 1) + " volume " + LevelText(level)};
}

Effect RouteHdmi(ConsoleState& state, Payload payload) {
    if (payload.size() < 2) return {};
    const uint8_t output = payload[0];
    const uint8_t input = payload[1];
    // Both values stay one-based in hdmiRoutes, unlike projector inputs.
    if (output < 1 || output > state.hdmiRoutes.size() || input < 1 || input > 4) return {};
    state.hdmiRoutes[output - 1u] = input;
    return {true, false, "HDMI output #" + Number(output) + " shows input #" + Number(input)};
}

std::string DescribeState(const ConsoleState& state) {
    // Mode and projector inputs are printed plus one, while HDMI routes and the current channel
    // are printed as stored.
    std::string text = SystemText(state) + ", mode #" + Number(state.mode + 1);
    for (size_t p = 0; p < state.projectors.size(); ++p) {
        const ProjectorState& projector = state.projectors[p];
        text += ", projector " + Number(static_cast<int>(p) + 1) + (projector.on ? " on" : " off") + " input #" +
                Number(projector.input + 1) + (projector.cut ? " cut" : "");
    }
    text += std::string(", motor 1 ") + MotionName(state.motors[0]) + ", motor 2 " + MotionName(state.motors[1]);
    text += ", HDMI outputs " + Number(state.hdmiRoutes[0]) + " " + Number(state.hdmiRoutes[1]) + " " +
            Number(state.hdmiRoutes[2]);
    text += ", channel " + Number(state.currentChannel) + ", levels";
    for (const uint8_t level : state.levels) text += " " + LevelText(level);
    return text;
}

} // namespace zep::sim
