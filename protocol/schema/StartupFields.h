/*
 * Declares the start-up page's fields. These are named choices for each multi-valued setting, a
 * helper for the sensor flags, and the kStartupFields table, which Schema.h joins first into
 * kFields. Most entries are bit fields sharing a byte. Byte 1 holds the pad beep, the aux/HDMI
 * toggle and the power-on state. Bytes 3 and 4 hold four two-bit USB host and audio input choices
 * each. Byte 6 holds six sensor flags, and byte 14 holds the amplifier delay. The static_asserts
 * in Schema.cpp check this table like every other, so a duplicate name or a bit past its byte
 * fails the build.
 */
#pragma once
// The start-up page's settings: pad, power-on state, audio input and USB host of each source mode,
// the door / presence sensor and the amplifier delay. All in the block at console address 0x000.

#include "protocol/schema/CommonNames.h"

#include <array>

namespace zep::schema {

// Three states need a two-bit field, whose raw range is 0-3. The power-on field therefore sets max
// = 2 so the unnamed value 3 is refused.
inline constexpr ValueName kPowerOnStates[] = {{0, "IDC_RADIO_STARTUP_POWERON0"},
                                               {1, "IDC_RADIO_STARTUP_POWERON1"},
                                               {2, "IDC_RADIO_STARTUP_POWERON2"}};

// Audio input (0 none, 1 input #1, 2 input #2) and USB host (0 last used, 1 PC, 2 LAPTOP) per mode.
inline constexpr ValueName kAudioPc[] = {{0, "IDC_RADIO_AUDIO_PC0"}, {1, "IDC_RADIO_AUDIO_PC1"}, {2, "IDC_RADIO_AUDIO_PC2"}};
// Each source mode has its own table with the same raw values 0-2, differing only in the control
// ids of its radio buttons.
inline constexpr ValueName kAudioLaptop[] = {
    {0, "IDC_RADIO_AUDIO_LAPTOP0"}, {1, "IDC_RADIO_AUDIO_LAPTOP1"}, {2, "IDC_RADIO_AUDIO_LAPTOP2"}};
inline constexpr ValueName kAudioAux1[] = {
    {0, "IDC_RADIO_AUDIO_AUX10"}, {1, "IDC_RADIO_AUDIO_AUX11"}, {2, "IDC_RADIO_AUDIO_AUX12"}};
inline constexpr ValueName kAudioAux2[] = {
    {0, "IDC_RADIO_AUDIO_AUX20"}, {1, "IDC_RADIO_AUDIO_AUX21"}, {2, "IDC_RADIO_AUDIO_AUX22"}};
// The USB host tables follow the same pattern as the audio ones: three raw values per mode, each
// tied to its own control id.
inline constexpr ValueName kUsbPc[] = {{0, "IDC_RADIO_USB_PC0"}, {1, "IDC_RADIO_USB_PC1"}, {2, "IDC_RADIO_USB_PC2"}};
inline constexpr ValueName kUsbLaptop[] = {
    {0, "IDC_RADIO_USB_LAPTOP0"}, {1, "IDC_RADIO_USB_LAPTOP1"}, {2, "IDC_RADIO_USB_LAPTOP2"}};
inline constexpr ValueName kUsbAux1[] = {{0, "IDC_RADIO_USB_AUX10"}, {1, "IDC_RADIO_USB_AUX11"}, {2, "IDC_RADIO_USB_AUX12"}};
inline constexpr ValueName kUsbAux2[] = {{0, "IDC_RADIO_USB_AUX20"}, {1, "IDC_RADIO_USB_AUX21"}, {2, "IDC_RADIO_USB_AUX22"}};

// The sensor choices are one bit each, so raw values 0 and 1 are the whole range.
inline constexpr ValueName kSensorContacts[] = {{0, "IDC_RADIO_SENSOR_TYPE0"}, {1, "IDC_RADIO_SENSOR_TYPE1"}};
inline constexpr ValueName kSensorTriggers[] = {{0, "IDC_RADIO_SENSOR_TRIGGER0"}, {1, "IDC_RADIO_SENSOR_TRIGGER1"}};
inline constexpr ValueName kSensorStartModes[] = {{0, "IDC_RADIO_SENSOR_SYSTEM0"}, {1, "IDC_RADIO_SENSOR_SYSTEM1"}};

// The sensor flags at 6 travel with the byte at 7: the two are always written together.
constexpr Field SensorFlag(std::string_view name, uint8_t bit, std::string_view caption,
                           std::span<const ValueName> names = kOffOn) {
    // Each flag is one bit of byte 6. Setting writeBytes = 2 widens the write past the field's own
    // byte, and InsideTheMapAndTheirWrites then requires that wider write to stay in one map range
    // and start at a block or at an address written on its own.
    return {.name = name, .address = 6, .kind = Kind::Bits, .bit = bit, .width = 1, .caption = caption,
            .names = names, .writeBytes = 2};
}

// In byte 3, aux2 uses bits 6-7, and 6 + 2 = 8 just fills the byte, which BitsFitTheirWord allows.
// In byte 1, power_on_state uses bits 3-4, and no entry here names bit 2.
inline constexpr auto kStartupFields = std::to_array<Field>({
    {.name = "startup.pad_beep", .address = 1, .kind = Kind::Bits, .bit = 0, .width = 1,
     .caption = "IDC_CHECK_PAD_BEEP", .names = kOffOn},
    {.name = "startup.aux_hdmi_toggle", .address = 1, .kind = Kind::Bits, .bit = 1, .width = 1,
     .caption = "IDC_CHECK_AUX12", .names = kOffOn},
    {.name = "startup.power_on_state", .address = 1, .kind = Kind::Bits, .bit = 3, .width = 2, .max = 2,
     .caption = "IDC_STATIC_STARTUP_POWERON", .names = kPowerOnStates},
    {.name = "startup.usb.pc", .address = 3, .kind = Kind::Bits, .bit = 0, .width = 2, .max = 2,
     .caption = "IDC_STATIC_USB_PC", .names = kUsbPc},
    {.name = "startup.usb.laptop", .address = 3, .kind = Kind::Bits, .bit = 2, .width = 2, .max = 2,
     .caption = "IDC_STATIC_USB_LAPTOP", .names = kUsbLaptop},
    {.name = "startup.usb.aux1", .address = 3, .kind = Kind::Bits, .bit = 4, .width = 2, .max = 2,
     .caption = "IDC_STATIC_USB_AUX1", .names = kUsbAux1},
    {.name = "startup.usb.aux2", .address = 3, .kind = Kind::Bits, .bit = 6, .width = 2, .max = 2,
     .caption = "IDC_STATIC_USB_AUX2", .names = kUsbAux2},
    {.name = "startup.audio.pc", .address = 4, .kind = Kind::Bits, .bit = 0, .width = 2, .max = 2,
     .caption = "IDC_STATIC_AUDIO_PC", .names = kAudioPc},
    {.name = "startup.audio.laptop", .address = 4, .kind = Kind::Bits, .bit = 2, .width = 2, .max = 2,
     .caption = "IDC_STATIC_AUDIO_LAPTOP", .names = kAudioLaptop},
    {.name = "startup.audio.aux1", .address = 4, .kind = Kind::Bits, .bit = 4, .width = 2, .max = 2,
     .caption = "IDC_STATIC_AUDIO_AUX1", .names = kAudioAux1},
    {.name = "startup.audio.aux2", .address = 4, .kind = Kind::Bits, .bit = 6, .width = 2, .max = 2,
     .caption = "IDC_STATIC_AUDIO_AUX2", .names = kAudioAux2},
    SensorFlag("startup.sensor.contact", 0, "IDC_STATIC_SENSOR_TYPE", kSensorContacts),
    SensorFlag("startup.sensor.trigger", 1, "IDC_STATIC_SENSOR_TRIGGER", kSensorTriggers),
    SensorFlag("startup.sensor.pd_contact", 2, "IDC_CHECK_SENSOR_PD"),
    SensorFlag("startup.sensor.system_power", 3, "IDC_CHECK_SENSOR_SYSTEM"),
    SensorFlag("startup.sensor.start_mode", 4, "IDC_STATIC_SENSOR_ACTIVE", kSensorStartModes),
    SensorFlag("startup.sensor.mute", 5, "IDC_CHECK_SENSOR_EM"),
    // Five bits of seconds; the upper three bits of the byte are not the delay's.
    {.name = "startup.amp_delay", .address = 14, .kind = Kind::Bits, .bit = 0, .width = 5,
     .caption = "IDC_STATIC_AMP_DELAY", .unit = kSeconds},
});

} // namespace zep::schema
