/*
 * Turns a typed console line into the operation request the utility would send for it, and holds
 * the help text and the --live routine. Words splits and lowercases the line, and
 * ParseConsoleCommand dispatches on the first word. It builds the code and payload from the rest,
 * checking word counts and ranges, and reads the current state only for level and mute. Any
 * mismatch returns nothing and leaves a usage text in error.
 */
#include "simulator/ConsoleCommands.h"

#include "protocol/CommandCatalogue.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace zep::sim {
namespace {

// Splits on runs of whitespace and lowercases each word, so " Power  ON " gives {"power", "on"}; a
// blank line gives no words.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : line) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

// The whole word must be a decimal number from least to most: "12a", an empty word or an
// out-of-range value give nothing.
std::optional<int> NumberIn(const std::string& word, int least, int most) {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc{} || end != word.data() + word.size() || value < least || value > most) return std::nullopt;
    return value;
}

// IsConsoleCommand accepts a line only when its first word is listed here.
constexpr std::array<std::string_view, 8> kCommandWords{"power", "mode", "source", "projector",
                                                        "motor", "hdmi", "level",  "mute"};
// The order sets the byte that source sends: index 0..3 becomes 0x10..0x13, so "aux1" gives 0x12.
constexpr std::array<std::string_view, 4> kSources{"pc", "laptop", "aux1", "aux2"};

std::optional<OperationRequest> Fail(std::string& error, std::string text) {
    error = std::move(text);
    return std::nullopt;
}

} // namespace

const char kConsoleCommandHelp[] =
    "  power off | power on [1|2]          SYSTEM OFF, START MODE #1 (or #2) ON\n"
    "  mode 1..4                           MODE #1..#4 (also the current source)\n"
    "  source pc|laptop|aux1|aux2          a source button of the sound page\n"
    "  projector all|1|2 on|off|in1..in4|cut|show\n"
    "  motor 1|2 up|stop|down\n"
    "  hdmi OUTPUT INPUT                   HDMI output 1..3 shows input 1..4\n"
    "  level CHANNEL VOLUME                channel 1..6, volume 0..127 (its mute stays)\n"
    "  mute CHANNEL [on|off]               without on or off the mute toggles\n"
    "  state                               print what the console is doing\n";

bool IsConsoleCommand(std::string_view line) {
    const std::vector<std::string> words = Words(line);
    return !words.empty() && std::find(kCommandWords.begin(), kCommandWords.end(), words[0]) != kCommandWords.end();
}

std::optional<OperationRequest> ParseConsoleCommand(std::string_view line, const ConsoleState& state,
                                                    std::string& error) {
    const std::vector<std::string> w = Words(line);
    // Missing words read as empty strings, which match no keyword and fail NumberIn, so short
    // lines fall through to the usage text.
    const auto arg = [&w](size_t i) { return i < w.size() ? w[i] : std::string(); };
    const std::string command = arg(0);
    if (command == "power") {
        if (w.size() == 2 && w[1] == "off") return OperationRequest{kReqSystemPower, {1, 0x00}};
        // With two words the start mode is 1; otherwise the third word picks 1 or 2. "power on 2"
        // yields {1, 0x81}, and "power on 3" yields the usage text.
        const auto startMode = w.size() == 2 ? std::optional(1) : NumberIn(arg(2), 1, 2);
        if (arg(1) == "on" && w.size() <= 3 && startMode)
            return OperationRequest{kReqSystemPower, {1, static_cast<uint8_t>(*startMode == 2 ? 0x81 : 0x01)}};
        return Fail(error, "power off, power on, power on 2");
    }
    if (command == "mode") {
        // Modes are sent zero-based: "mode 3" yields {2, 0}.
        if (const auto mode = NumberIn(arg(1), 1, 4); mode && w.size() == 2)
            return OperationRequest{kReqSelectMode, {static_cast<uint8_t>(*mode - 1), 0}};
        return Fail(error, "mode 1..4");
    }
    if (command == "source") {
        const auto found = std::find(kSources.begin(), kSources.end(), arg(1));
        if (found != kSources.end() && w.size() == 2)
            return OperationRequest{kReqSelectMode, {static_cast<uint8_t>(0x10 + (found - kSources.begin())), 0}};
        return Fail(error, "source pc|laptop|aux1|aux2");
    }
    if (command == "projector") {
        const std::string target = arg(1);
        // An unknown target leaves code 0, which makes the check below refuse the line.
        const uint8_t code = target == "all" ? kReqProjectorAll
                             : target == "1" ? kReqProjector1
                             : target == "2" ? kReqProjector2
                                             : 0;
        const std::string what = arg(2);
        std::optional<uint8_t> action;
        if (what == "off") action = 0x00;
        if (what == "on") action = 0x01;
        if (what == "cut") action = 0x21;
        if (what == "show") action = 0x22;
        // The prefix test plus one digit maps in1..in4 to 0x11..0x14: "in3" gives 0x13.
        if (what.size() == 3 && what.rfind("in", 0) == 0 && what[2] >= '1' && what[2] <= '4')
            action = static_cast<uint8_t>(0x11 + (what[2] - '1'));
        if (code != 0 && action && w.size() == 3) return OperationRequest{code, {*action}};
        return Fail(error, "projector all|1|2 on|off|in1..in4|cut|show");
    }
    if (command == "motor") {
        // The controller test page's layout: select pair 01, state pair 01 up, 10 down, 00 stop.
        const auto motor = NumberIn(arg(1), 1, 2);
        const std::string how = arg(2);
        const int pair = how == "up" ? 1 : how == "down" ? 2 : how == "stop" ? 0 : -1;
        if (motor && pair >= 0 && w.size() == 3) {
            // Each motor owns two bits. "motor 2 down" gives shift 2, a select byte of 0x04 and a
            // state byte of 2 << 2 = 0x08.
            const int shift = 2 * (*motor - 1);
            return OperationRequest{kReqMotor, {static_cast<uint8_t>(1 << shift), static_cast<uint8_t>(pair << shift)}};
        }
        return Fail(error, "motor 1|2 up|stop|down");
    }
    if (command == "hdmi") {
        const auto output = NumberIn(arg(1), 1, 3);
        const auto input = NumberIn(arg(2), 1, 4);
        if (output && input && w.size() == 3)
            return OperationRequest{kReqHdmiRoute, {static_cast<uint8_t>(*output), static_cast<uint8_t>(*input)}};
        return Fail(error, "hdmi OUTPUT(1..3) INPUT(1..4)");
    }
    if (command == "level" || command == "mute") {
        const std::string usage =
            command == "level" ? "level CHANNEL(1..6) VOLUME(0..127)" : "mute CHANNEL(1..6) [on|off]";
        const auto channel = NumberIn(arg(1), 1, 6);
        if (!channel) return Fail(error, usage);
        // The channel's current level byte lets level keep its mute bit and mute keep its volume.
        const uint8_t now = state.levels[static_cast<size_t>(*channel - 1)];
        std::optional<uint8_t> level;
        if (command == "level") {
            if (const auto volume = NumberIn(arg(2), 0, 127); volume && w.size() == 3)
                level = static_cast<uint8_t>((now & ConsoleState::kMuteBit) | *volume);
        } else if (w.size() == 2) {
            // Without on or off, the mute bit of the current byte flips.
            level = static_cast<uint8_t>(now ^ ConsoleState::kMuteBit);
        } else if (w.size() == 3 && (w[2] == "on" || w[2] == "off")) {
            level = static_cast<uint8_t>(w[2] == "on" ? now | ConsoleState::kMuteBit : now & ~ConsoleState::kMuteBit);
        }
        // The payload is the zero-based channel, a 0, then the new level byte.
        if (level) return OperationRequest{kReqChannelLevel, {static_cast<uint8_t>(*channel - 1), 0, *level}};
        return Fail(error, usage);
    }
    return Fail(error, "not a console command");
}

std::span<const std::string_view> LiveRoutine() {
    // A lesson at the lectern: the system comes on, the projectors follow, the teacher switches
    // sources, the screen comes down, the microphone is muted now and then, and at the end all goes off.
    static constexpr std::string_view kSteps[] = {
        "power on 1",       "projector all on", "mode 2",         "hdmi 1 2",        "level 2 60",
        "motor 1 down",     "motor 1 stop",     "projector 1 cut", "mute 5 on",       "projector 1 show",
        "mode 3",           "hdmi 2 3",         "projector 2 in3", "mute 5 off",      "level 3 25",
        "motor 2 up",       "motor 2 stop",     "mode 1",          "hdmi 1 1",        "hdmi 2 1",
        "motor 1 up",       "motor 1 stop",     "projector all off", "power off",     "power on 2",
        "power off",
    };
    // The steps are in static storage, so the returned span stays valid; ParseConsoleCommand
    // accepts each of them.
    return kSteps;
}

} // namespace zep::sim
