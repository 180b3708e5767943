/*
 * Maps ConsoleState to and from its bit fields in the device record. WriteTo changes only those
 * bits, so bytes the state does not own keep their value. ReadFrom builds a fresh state from the
 * same fields, so ReadFrom after WriteTo gives back any state whose values fit their bits.
 */
#include "simulator/ConsoleState.h"

namespace zep::sim {
namespace {

// Replaces `width` bits starting at bit `first`, and the mask drops any higher bits of value.
// PutBits(b, 1, 2, 3) uses mask 0x06 and sets bits 1 and 2.
void PutBits(uint8_t& byte, int first, int width, unsigned value) {
    const unsigned mask = ((1u << width) - 1u) << first;
    byte = static_cast<uint8_t>((byte & ~mask) | ((value << first) & mask));
}

unsigned Bits(uint8_t byte, int first, int width) { return (byte >> first) & ((1u << width) - 1u); }

} // namespace

void ConsoleState::WriteTo(RecordBytes& rec) const {
    const ProjectorState& p1 = projectors[0];
    const ProjectorState& p2 = projectors[1];
    PutBits(rec[record::kPower], 0, 1, systemOn);
    PutBits(rec[record::kPower], 1, 1, p1.on);
    // Projector 2's power has two homes: byte 1 bit 6 (what the utility toggles from) and byte 7 bit 0
    // (what the controller test page shows). The console keeps both.
    PutBits(rec[record::kPower], 6, 1, p2.on);
    PutBits(rec[record::kMode], 0, 1, startMode2);
    PutBits(rec[record::kMode], 1, 2, mode);
    PutBits(rec[record::kMode], 3, 2, p1.input);
    PutBits(rec[record::kMode], 5, 1, p1.cut);
    PutBits(rec[record::kMotors], 4, 2, static_cast<unsigned>(motors[0]));
    PutBits(rec[record::kMotors], 6, 2, static_cast<unsigned>(motors[1]));
    PutBits(rec[record::kProjector2], 0, 1, p2.on);
    PutBits(rec[record::kProjector2], 1, 2, p2.input);
    PutBits(rec[record::kProjector2], 3, 1, p2.cut);
    // The three routes take bits 0-8 of a 16-bit field stored low byte first, and bits 9-15 are
    // kept. Routes {1, 2, 4} give 1 | 2<<3 | 4<<6 = 0x111, so byte 11 becomes 0x11 and byte 12
    // gets bit 0 set.
    unsigned routes = rec[record::kHdmiRoutes] | (unsigned{rec[record::kHdmiRoutes + 1]} << 8);
    routes &= ~0x01FFu;
    for (size_t output = 0; output < hdmiRoutes.size(); ++output) routes |= (hdmiRoutes[output] & 7u) << (3 * output);
    rec[record::kHdmiRoutes] = static_cast<uint8_t>(routes);
    rec[record::kHdmiRoutes + 1] = static_cast<uint8_t>(routes >> 8);
    // Bytes 16-22 are the part of the record that reply 0x83 carries.
    rec[record::kLevels] = currentChannel;
    for (size_t channel = 0; channel < levels.size(); ++channel) rec[record::kLevels + 1 + channel] = levels[channel];
}

ConsoleState ConsoleState::ReadFrom(const RecordBytes& rec) {
    ConsoleState state;
    const uint8_t power = rec[record::kPower];
    const uint8_t modeByte = rec[record::kMode];
    const uint8_t p2 = rec[record::kProjector2];
    state.systemOn = Bits(power, 0, 1);
    state.startMode2 = Bits(modeByte, 0, 1);
    state.mode = static_cast<uint8_t>(Bits(modeByte, 1, 2));
    state.projectors[0] = {Bits(power, 1, 1) != 0, static_cast<uint8_t>(Bits(modeByte, 3, 2)), Bits(modeByte, 5, 1) != 0};
    // Projector 2's power is read only from byte 1 bit 6. Byte 7 bit 0 is written but never read
    // back.
    state.projectors[1] = {Bits(power, 6, 1) != 0, static_cast<uint8_t>(Bits(p2, 1, 2)), Bits(p2, 3, 1) != 0};
    state.motors[0] = static_cast<MotorMotion>(Bits(rec[record::kMotors], 4, 2));
    state.motors[1] = static_cast<MotorMotion>(Bits(rec[record::kMotors], 6, 2));
    const unsigned routes = rec[record::kHdmiRoutes] | (unsigned{rec[record::kHdmiRoutes + 1]} << 8);
    for (size_t output = 0; output < state.hdmiRoutes.size(); ++output)
        state.hdmiRoutes[output] = static_cast<uint8_t>((routes >> (3 * output)) & 7u);
    state.currentChannel = rec[record::kLevels];
    for (size_t channel = 0; channel < state.levels.size(); ++channel)
        state.levels[channel] = rec[record::kLevels + 1 + channel];
    return state;
}

} // namespace zep::sim
