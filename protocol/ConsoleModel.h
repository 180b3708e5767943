#pragma once
// What a console has, by its model and its firmware: the one table of console models (by model
// code) and the firmware versions from which consoles have a feature. Pages, the page container, the
// settings schema (a field's availability) and zep-cli ask here; nothing else compares model codes
// or firmware versions.

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zep {

// A firmware version as the console reports it (big-endian: major, minor, build, revision).
struct FirmwareVersion {
    uint8_t major = 0;
    uint8_t minor = 0;
    uint8_t build = 0;
    uint8_t revision = 0;

    static constexpr FirmwareVersion From(const uint8_t bytes[4]) {
        return {bytes[0], bytes[1], bytes[2], bytes[3]};
    }
    constexpr uint32_t Number() const {
        return uint32_t{major} << 24 | uint32_t{minor} << 16 | uint32_t{build} << 8 | revision;
    }
    constexpr auto operator<=>(const FirmwareVersion&) const = default;
    std::string Text() const; // "2.0.3.4"
};

// The first firmware (of the main unit) that has each of these.
namespace firmware {
inline constexpr FirmwareVersion kHdmiOutputAlwaysOn{1, 8, 10, 0}; // the HDMI output's power setting
inline constexpr FirmwareVersion kClock{1, 9, 0, 0};               // a clock the utility reads
inline constexpr FirmwareVersion kSecondProjector{1, 9, 0,
                                                  1};    // projector 2: its page, start, shutdown, interlocks
inline constexpr FirmwareVersion kSchedules{1, 9, 0, 1}; // switching on and off by the clock
inline constexpr FirmwareVersion kInputLossShutdown{1, 9, 0, 1}; // shutting down when the input is lost
inline constexpr FirmwareVersion kSettings{2, 0, 0, 0}; // settings the utility reads; older: update only
inline constexpr FirmwareVersion kProjectorTiming{2, 0, 3, 0}; // transmit wait, infrared processing time
inline constexpr FirmwareVersion kAmplifierDelay{2, 0, 3, 4};
inline constexpr FirmwareVersion kLogoClock{2, 1, 0, 0}; // the clock on the touch LCD's logo
inline constexpr FirmwareVersion kDcOutputDelays{2, 3, 6, 0};
inline constexpr FirmwareVersion kUserFactorySet{2, 3, 9, 1}; // a factory set of the user's own
} // namespace firmware

// What a model's hardware has; a set of them is their bits or'ed together.
enum class ModelFeature : uint16_t {
    None = 0,
    HdmiSwitch = 1 << 0,        // an HDMI switch: the HDMI page, the HDMI output's power setting
    Multiview = 1 << 1,         // output #1 can show a multiview; start modes can turn it on
    Matrix = 1 << 2,            // an HDMI routing matrix with its own resolution choice
    FourthOutput = 1 << 3,      // the matrix's fourth output
    HdmiAudio = 1 << 4,         // audio embedded into the HDMI outputs
    SecondOutputPort = 1 << 5,  // a second output port: its resolution, colour space, multiview display
    DcOutputMode = 1 << 6,      // the DC output's mode
    Scaler = 1 << 7,            // a scaler: a fourth matrix resolution; the matrix routes inputs only
    ControllerTest = 1 << 8,    // the controller test page (TLK-3300)
    InputLossShutdown = 1 << 9, // shutting down when the input is lost (from the model byte, not the code)
};
constexpr ModelFeature operator|(ModelFeature a, ModelFeature b) {
    return static_cast<ModelFeature>(static_cast<uint16_t>(a) | static_cast<uint16_t>(b));
}
constexpr ModelFeature operator&(ModelFeature a, ModelFeature b) {
    return static_cast<ModelFeature>(static_cast<uint16_t>(a) & static_cast<uint16_t>(b));
}
// Whether `set` holds every feature of `wanted`.
constexpr bool Includes(ModelFeature set, ModelFeature wanted) {
    return (set & wanted) == wanted;
}

// Bit 3 of the model byte: the console does without the input-loss shutdown. It is not part of the
// model code.
inline constexpr uint8_t kModelByteNoInputLoss = 0x08;

struct ConsoleModel {
    uint8_t code = 0;             // 0xFF: any code the table does not list
    std::string_view family = {}; // how installers tell the model apart
    ModelFeature features = ModelFeature::None;
    uint8_t matrixOutputs = 0;             // HDMI outputs the matrix routes
    std::string_view portResolutions = {}; // language key of the output ports' resolutions ("value:text|…")
    std::string_view matrixResolution = "E4"; // IDC_STATIC_HDMI4_EDID_<it> and IDC_RADIO_HDMI4_EDID_<it>
    // The update page's line about the console names its status too, with this key (empty: the
    // line without it), and adds the offset to the status number.
    std::string_view statusLine = {};
    int shownStatusOffset = 0;
    std::optional<FirmwareVersion> hdmiFirmwareFrom = {}; // the update page offers the HDMI board's firmware
    std::string_view unitNameMark = {};                   // a console of this model has this in its unit name

    constexpr bool Has(ModelFeature wanted) const { return Includes(features, wanted); }
};

// Every model code the tools know; any other code is an HDMI-switch model with nothing special.
namespace model_table {
using F = ModelFeature;
inline constexpr auto kConsoleModels = std::to_array<ConsoleModel>({
    {.code = 0, .family = "base, no HDMI switch"},
    {.code = 1,
     .family = "multiview",
     .features = F::HdmiSwitch | F::Multiview | F::DcOutputMode,
     .portResolutions = "IDC_COMBO_HDMI_EDID_E1"},
    {.code = 5,
     .family = "automatic EDID",
     .features = F::HdmiSwitch | F::DcOutputMode,
     .portResolutions = "IDC_COMBO_HDMI_EDID_A0",
     .matrixResolution = "AT"},
    {.code = 7, .family = "no HDMI switch", .features = F::DcOutputMode},
    {.code = 32,
     .family = "two output ports",
     .features = F::HdmiSwitch | F::Multiview | F::HdmiAudio | F::SecondOutputPort | F::DcOutputMode,
     .portResolutions = "IDC_COMBO_HDMI_EDID_E2",
     .statusLine = "IDC_STATIC_SYSINFO3",
     .hdmiFirmwareFrom = FirmwareVersion{2, 0, 6, 11}},
    {.code = 33,
     .family = "multiview",
     .features = F::HdmiSwitch | F::Multiview | F::DcOutputMode,
     .portResolutions = "IDC_COMBO_HDMI_EDID_E1"},
    {.code = 34,
     .family = "automatic EDID",
     .features = F::HdmiSwitch | F::DcOutputMode,
     .portResolutions = "IDC_COMBO_HDMI_EDID_A0",
     .matrixResolution = "AT"},
    {.code = 36,
     .family = "TLK-3300",
     .features = F::HdmiSwitch | F::Matrix | F::Scaler | F::ControllerTest | F::DcOutputMode,
     .matrixOutputs = 3,
     .portResolutions = "IDC_COMBO_HDMI_EDID_43",
     .matrixResolution = "D1",
     .statusLine = "IDC_STATIC_SYSINFO4",
     .hdmiFirmwareFrom = FirmwareVersion{},
     .unitNameMark = "TLK"},
    {.code = 40,
     .family = "4x4 matrix",
     .features = F::HdmiSwitch | F::Matrix | F::FourthOutput | F::HdmiAudio | F::DcOutputMode,
     .matrixOutputs = 4,
     .statusLine = "IDC_STATIC_SYSINFO4",
     .shownStatusOffset = 200},
    {.code = 48, .family = "no HDMI switch", .features = F::DcOutputMode},
});
} // namespace model_table
using model_table::kConsoleModels;

// The model code of a model byte (device record byte 15): bit 5 from bit 7, bits 3-4 from bits
// 5-6, bits 0-2 as they are; bits 3 and 4 of the byte are not part of it.
constexpr int ModelCodeOf(uint8_t modelByte) {
    return ((modelByte & 0x80) >> 2) | ((modelByte & 0x60) >> 2) | (modelByte & 0x07);
}

// The model of a model code; a code the table does not know has an HDMI switch and a DC output mode.
const ConsoleModel& ModelOf(int code);

// What a console is, for asking what it has.
struct ConsoleFacts {
    FirmwareVersion firmware{}; // the main unit's
    uint8_t modelByte = 0;
    uint8_t unit = 0; // which unit answers: 0x11 the main unit, 0x12 a module; 0 unknown

    const ConsoleModel& Model() const { return ModelOf(ModelCodeOf(modelByte)); }
    // The model's features, with the input-loss shutdown when the model byte allows it.
    ModelFeature Features() const;
    bool Has(ModelFeature wanted) const { return Includes(Features(), wanted); }
    bool HasFirmware(FirmwareVersion since) const { return firmware >= since; }
};

} // namespace zep
