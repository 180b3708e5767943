#pragma once
// What the console reports about itself (image offsets of the status replies): shown, never written.

#include "protocol/schema/CommonNames.h"
#include "protocol/schema/SoundFields.h"

#include <array>

namespace zep::schema {

inline constexpr auto kStatusFields = std::to_array<Field>({
    // Reply 0x83: the channel the console has selected (0-6, 6 the main output), then the level of
    // channels 0-5 as it is now, with bit 7 set while the channel is muted.
    {.name = "sound.live_channel", .address = 866, .kind = Kind::U8, .space = Space::Status},
    {.name = "sound.{}.live_level", .address = 867, .kind = Kind::Bits, .bit = 0, .width = 7, .count = 6,
     .stride = 1, .labels = kSoundChannels, .space = Space::Status},
    {.name = "sound.{}.live_mute", .address = 867, .kind = Kind::Bits, .bit = 7, .width = 1, .names = kOffOn,
     .count = 6, .stride = 1, .labels = kSoundChannels, .space = Space::Status},
});

} // namespace zep::schema
