#pragma once
// The extension module page's settings: the module itself (block 0x000), the door locks, the light
// switch boxes and the external switches (block 0x0E0). Every field is written with its own byte.

#include "protocol/schema/CommonNames.h"

#include <array>

namespace zep::schema {

inline constexpr ValueName kModuleLinks[] = {{0, {}, "RS-232"}, {1, {}, "RS-485"}};
inline constexpr ValueName kModuleTypes[] = {{0, {}, "RQ-MODULE"}, {1, {}, "RQ-WLM"}};

// The modes of an external switch, in the order their list shows them: the language's list names
// modes 1 to 8 and then mode 0. A language file with fewer names falls back to these texts.
inline constexpr ValueName kSwitchModes[] = {
    {1, "IDC_COMBO_EXTSW_VALUE", "System power", 0},      {2, "IDC_COMBO_EXTSW_VALUE", "PC power", 1},
    {3, "IDC_COMBO_EXTSW_VALUE", "Source selection", 2},  {4, "IDC_COMBO_EXTSW_VALUE", "Projector power", 3},
    {5, "IDC_COMBO_EXTSW_VALUE", "Projector input", 4},   {6, "IDC_COMBO_EXTSW_VALUE", "Projector picture", 5},
    {7, "IDC_COMBO_EXTSW_VALUE", "Screen (motor 1)", 6},  {8, "IDC_COMBO_EXTSW_VALUE", "Lift (motor 2)", 7},
    {0, "IDC_COMBO_EXTSW_VALUE", "Not used", 8},
};

// Option j (0..3) of every external switch: bit j of the switch's byte 234 + 2k.
constexpr Field SwitchOption(std::string_view name, uint8_t bit) {
    return {.name = name, .address = 0x0EA, .kind = Kind::Bits, .bit = bit, .width = 1, .names = kOffOn,
            .count = 8, .stride = 2};
}

inline constexpr auto kExtensionModuleFields = std::to_array<Field>({
    {.name = "ext.module.used", .address = 1, .kind = Kind::Bits, .bit = 2, .width = 1, .caption = "IDC_CHECK_MODULE",
     .names = kOffOn},
    {.name = "ext.module.link", .address = 1, .kind = Kind::Bits, .bit = 5, .width = 1, .names = kModuleLinks},
    {.name = "ext.module.type", .address = 1, .kind = Kind::Bits, .bit = 6, .width = 2, .max = 1,
     .names = kModuleTypes},
    {.name = "ext.door1.used", .address = 0x0E0, .kind = Kind::Bits, .bit = 0, .width = 1, .names = kOffOn},
    {.name = "ext.door2.used", .address = 0x0E0, .kind = Kind::Bits, .bit = 1, .width = 1, .names = kOffOn},
    // The switch-box number of each light box, 1-15; 0: the box is not used.
    {.name = "ext.light{}.box", .address = 0x0E1, .kind = Kind::Bits, .bit = 0, .width = 4, .count = 8, .stride = 1},
    {.name = "ext.switch{}.mode", .address = 0x0EA, .kind = Kind::Bits, .bit = 4, .width = 4, .max = 8,
     .names = kSwitchModes, .count = 8, .stride = 2},
    SwitchOption("ext.switch{}.option1", 0),
    SwitchOption("ext.switch{}.option2", 1),
    SwitchOption("ext.switch{}.option3", 2),
    SwitchOption("ext.switch{}.option4", 3),
});

} // namespace zep::schema
