#pragma once
// The HDMI page's settings: output resolution and colour, what HDMI output #1 shows, the audio on
// the HDMI outputs, the front button lamp (block 0x000), and the matrix routing of each mode
// (block 0x040, six bytes per mode).

#include "protocol/schema/CommonNames.h"

#include <array>

namespace zep::schema {

inline constexpr ValueName kFrontLamp[] = {{0, "IDC_RADIO_FRONT_LEDON"}, {1, "IDC_RADIO_FRONT_LEDOFF"}};
inline constexpr ValueName kHdmiAudio[] = {
    {0, "IDC_RADIO_HDMI4_AUDIOMUTE"}, {6, "IDC_RADIO_HDMI4_AUDIOSEL"}, {5, "IDC_RADIO_HDMI4_AUDIOMIX"}};
inline constexpr ValueName kOutput1Operation[] = {
    {0, "IDC_RADIO_MATRIX_SYNC"}, {1, "IDC_RADIO_MATRIX_IN1"}, {2, "IDC_RADIO_MATRIX_IN2"},
    {3, "IDC_RADIO_MATRIX_IN3"},  {4, "IDC_RADIO_MATRIX_IN4"}, {5, "IDC_RADIO_MATRIX_QUAD"}};
// Matrix items: the parts of a language entry in this order; a part the entry lacks is the text here.
inline constexpr ValueName kMatrixVideo[] = {
    {0, "IDC_COMBO_HDMI4_MODE_VIDEO", "CUT", 0},   {1, "IDC_COMBO_HDMI4_MODE_VIDEO", "IN #1", 1},
    {2, "IDC_COMBO_HDMI4_MODE_VIDEO", "IN #2", 2}, {3, "IDC_COMBO_HDMI4_MODE_VIDEO", "IN #3", 3},
    {4, "IDC_COMBO_HDMI4_MODE_VIDEO", "IN #4", 4}, {7, "IDC_COMBO_HDMI4_MODE_VIDEO", "NO SEL", 5}};
inline constexpr ValueName kMatrixAudio[] = {
    {1, "IDC_COMBO_HDMI4_MODE_AUDIO", "OUT #1 Interlocking", 0}, {2, "IDC_COMBO_HDMI4_MODE_AUDIO", "IN #1", 1},
    {3, "IDC_COMBO_HDMI4_MODE_AUDIO", "IN #2", 2}, {4, "IDC_COMBO_HDMI4_MODE_AUDIO", "IN #3", 3},
    {5, "IDC_COMBO_HDMI4_MODE_AUDIO", "IN #4", 4}};

// Routing of one HDMI matrix output in each of the four modes.
constexpr Field MatrixOutput(std::string_view name, uint32_t address, uint8_t bit) {
    return {.name = name, .address = address, .kind = Kind::Bits, .bit = bit, .width = 3,
            .caption = "IDC_STATIC_HDMI4_MODE", .names = kMatrixVideo, .count = 4, .stride = 6};
}

inline constexpr auto kHdmiFields = std::to_array<Field>({
    // The resolution radio (matrix models) or the list of output port 1: what a value means
    // depends on the model, so it has no names of its own.
    {.name = "hdmi.resolution", .address = 2, .kind = Kind::Bits, .bit = 0, .width = 4,
     .caption = "IDC_STATIC_HDMI_EDID"},
    {.name = "hdmi.output1", .address = 2, .kind = Kind::Bits, .bit = 4, .width = 3, .max = 5,
     .caption = "IDC_STATIC_MATRIX", .names = kOutput1Operation},
    {.name = "hdmi.colour", .address = 2, .kind = Kind::Bits, .bit = 7, .width = 1,
     .caption = "IDC_STATIC_HDMI_COLOR", .valueList = "IDC_COMBO_HDMI_COLOR"},
    {.name = "hdmi.port2_resolution", .address = 13, .kind = Kind::Bits, .bit = 0, .width = 4,
     .caption = "IDC_STATIC_HDMI_EDID2"},
    {.name = "hdmi.osd", .address = 13, .kind = Kind::Bits, .bit = 4, .width = 1,
     .caption = "IDC_STATIC_HDMI_OSD", .valueList = "IDC_COMBO_HDMI_OSD"},
    {.name = "hdmi.audio", .address = 13, .kind = Kind::Bits, .bit = 5, .width = 3,
     .caption = "IDC_STATIC_HDMI4_AUDIO", .names = kHdmiAudio},
    {.name = "hdmi.front_lamp", .address = 15, .kind = Kind::Bits, .bit = 0, .width = 1,
     .caption = "IDC_STATIC_FRONT_LEDONOFF", .names = kFrontLamp},
    MatrixOutput("hdmi.mode{}.out1", 65, 0),
    MatrixOutput("hdmi.mode{}.out2", 65, 3),
    MatrixOutput("hdmi.mode{}.out3", 64, 0),
    MatrixOutput("hdmi.mode{}.out4", 64, 3),
    {.name = "hdmi.mode{}.audio", .address = 66, .kind = Kind::U8, .caption = "IDC_STATIC_HDMI4_MODE",
     .names = kMatrixAudio, .count = 4, .stride = 6},
});

} // namespace zep::schema
