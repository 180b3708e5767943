#pragma once
// The power and PC control page's settings: start modes, shutdown, DC output, PC power control.

#include "protocol/schema/CommonNames.h"

#include <array>

namespace zep::schema {

// The source selected at start (bits 3-5 of each start-mode byte). Start mode #2's radio buttons have
// keys of their own with the same texts.
inline constexpr ValueName kStartSources[] = {{0, "IDC_RADIO_STARTMODE1_MODESEL0"},
                                              {1, "IDC_RADIO_STARTMODE1_MODESEL1"},
                                              {2, "IDC_RADIO_STARTMODE1_MODESEL2"},
                                              {3, "IDC_RADIO_STARTMODE1_MODESEL3"},
                                              {4, "IDC_RADIO_STARTMODE1_MODESEL4"}};

inline constexpr std::string_view kStartSourceCaptions[] = {"IDC_STATIC_STARTMODE1_MODESEL",
                                                            "IDC_STATIC_STARTMODE2_MODESEL"};
inline constexpr std::string_view kStartPcCaptions[] = {"IDC_CHECK_STARTMODE1_PON_PC", "IDC_CHECK_STARTMODE2_PON_PC"};
inline constexpr std::string_view kStartProjectorCaptions[] = {"IDC_CHECK_STARTMODE1_PON_PJ",
                                                               "IDC_CHECK_STARTMODE2_PON_PJ"};
inline constexpr std::string_view kStartPdCaptions[] = {"IDC_CHECK_STARTMODE1_PON_PD", "IDC_CHECK_STARTMODE2_PON_PD"};
inline constexpr std::string_view kStartMultiviewCaptions[] = {"IDC_CHECK_STARTMODE1_PON_QUAD",
                                                               "IDC_CHECK_STARTMODE2_PON_QUAD"};
inline constexpr std::string_view kStartProjector2Captions[] = {"IDC_CHECK_STARTMODE1_PON_PJ2",
                                                                "IDC_CHECK_STARTMODE2_PON_PJ2"};

// Start mode #1 (address 8, a capacitive pad's power button) and #2 (address 9, the LCD pad's mode
// select) share one byte layout: power-on flags in bits 0-2 and 7, multi-view in 6, source in 3-5.
constexpr Field StartFlag(std::string_view name, uint8_t bit, std::span<const std::string_view> captions) {
    return {.name = name, .address = 8, .kind = Kind::Bits, .bit = bit, .width = 1, .names = kOffOn, .count = 2,
            .stride = 1, .captions = captions};
}

// What the console switches off at shutdown (address 10).
constexpr Field ShutdownFlag(std::string_view name, uint8_t bit, std::string_view caption) {
    return {.name = name, .address = 10, .kind = Kind::Bits, .bit = bit, .width = 1, .caption = caption,
            .names = kOffOn};
}

// How the PC is power-controlled (address 122).
constexpr Field PcControlFlag(std::string_view name, uint8_t bit, std::string_view caption) {
    return {.name = name, .address = 0x07A, .kind = Kind::Bits, .bit = bit, .width = 1, .caption = caption,
            .names = kOffOn};
}

// The DC output mode whose delays apply.
inline constexpr int kDcModeDelayed = 2;

inline constexpr auto kPowerFields = std::to_array<Field>({
    {.name = "power.start{}.source", .address = 8, .kind = Kind::Bits, .bit = 3, .width = 3, .max = 4,
     .names = kStartSources, .count = 2, .stride = 1, .captions = kStartSourceCaptions},
    StartFlag("power.start{}.pc", 0, kStartPcCaptions),
    StartFlag("power.start{}.projector", 1, kStartProjectorCaptions),
    StartFlag("power.start{}.pd_contact", 2, kStartPdCaptions),
    StartFlag("power.start{}.multiview", 6, kStartMultiviewCaptions),
    StartFlag("power.start{}.projector2", 7, kStartProjector2Captions),
    ShutdownFlag("power.shutdown.pc", 0, "IDC_CHECK_STARTMODE_POF_PC"),
    ShutdownFlag("power.shutdown.projector", 1, "IDC_CHECK_STARTMODE_POF_PJ"),
    ShutdownFlag("power.shutdown.pd_contact", 2, "IDC_CHECK_STARTMODE_POF_PD"),
    ShutdownFlag("power.shutdown.projector2", 7, "IDC_CHECK_STARTMODE_POF_PJ2"),
    // The DC output: its mode's names come from the language file ("value:text|…").
    {.name = "power.dc.mode", .address = 10, .kind = Kind::Bits, .bit = 5, .width = 2,
     .caption = "IDC_STATIC_STARTMODE0", .valueList = "IDC_COMBO_STARTMODE_POF_DC"},
    // Console addresses 208 and 209 (block 0x0D0), seconds.
    {.name = "power.dc.on_delay", .address = 0x0D0, .kind = Kind::U8, .max = 60, .caption = "IDC_STATIC_DCCTRL_ONTIME",
     .unit = kSeconds},
    {.name = "power.dc.off_delay", .address = 0x0D1, .kind = Kind::U8, .max = 60,
     .caption = "IDC_STATIC_DCCTRL_OFFTIME", .unit = kSeconds},
    // How long the power-control card holds the PC's power button: milliseconds, shown as seconds.
    {.name = "power.card_time", .address = 0x070, .kind = Kind::U16, .min = 500, .max = 2000,
     .caption = "IDC_STATIC_PCCTRL_CARDTIME", .scale = {1, 1000}, .unit = kSeconds},
    {.name = "power.wol.mac", .address = 0x072, .kind = Kind::Mac, .caption = "IDC_STATIC_PCCTRL_WOLMAC"},
    {.name = "power.wol.port", .address = 0x078, .kind = Kind::U16, .min = 1, .max = 65535,
     .caption = "IDC_STATIC_PCCTRL_WOLPORT"},
    PcControlFlag("power.pc.card", 0, "IDC_CHECK_PCCTRL_CARD"),
    PcControlFlag("power.pc.wol", 1, "IDC_CHECK_PCCTRL_WOL"),
    PcControlFlag("power.pc.hdmi_always_on", 2, "IDC_CHECK_HDMIPWR_ALWAYSON"),
});

} // namespace zep::schema
