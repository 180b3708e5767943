#pragma once
// The sound page's settings: the six channel records in the audio block at console address 1024,
// the options both microphones share (address 5), and each microphone's graphic and parametric
// equaliser (also in the audio block).

#include "protocol/schema/CommonNames.h"

#include <array>

namespace zep::schema {

// Channels 0-5 of the mixer, as the channel buttons name them.
inline constexpr std::string_view kSoundChannels[] = {"pc", "laptop", "aux1", "aux2", "mic1", "mic2"};
inline constexpr uint32_t kSoundChannelRecords = 1024; // six bytes per channel
inline constexpr uint16_t kSoundChannelRecordSize = 6;

inline constexpr ValueName kStartupVolumeModes[] = {{0, "IDC_RADIO_SOUNDOPT_LASTVOL", "keep last"},
                                                    {1, "IDC_RADIO_SOUNDOPT_DEFVOL", "start-up volume"}};
inline constexpr ValueName kPhantomPower[] = {{0, "IDC_RADIO_SOUNDOPT_PHPWR0", "off"},
                                              {1, "IDC_RADIO_SOUNDOPT_PHPWR1", "on"}};
inline constexpr ValueName kCompressor[] = {{0, "IDC_RADIO_SOUNDOPT_MICCOMP0", "off"},
                                            {1, "IDC_RADIO_SOUNDOPT_MICCOMP1", "on"}};
inline constexpr ValueName kEqualiserKinds[] = {{0, "IDC_RADIO_SOUNDOPT_MICEQ0", "graphic"},
                                                {1, "IDC_RADIO_SOUNDOPT_MICEQ1", "parametric"}};

// The graphic equaliser's ten bands, named by their centre frequency.
inline constexpr std::string_view kGraphicBands[] = {"125hz", "250hz", "400hz", "630hz", "1khz",
                                                     "1_6khz", "2_5khz", "4khz", "8khz", "16khz"};
inline constexpr std::string_view kGraphicBandCaptions[] = {
    "IDC_STATIC_GEQ01", "IDC_STATIC_GEQ02", "IDC_STATIC_GEQ03", "IDC_STATIC_GEQ04", "IDC_STATIC_GEQ05",
    "IDC_STATIC_GEQ06", "IDC_STATIC_GEQ07", "IDC_STATIC_GEQ08", "IDC_STATIC_GEQ09", "IDC_STATIC_GEQ10"};
inline constexpr uint32_t kGraphicBandsOfMic[] = {1060, 1070}; // ten signed bytes each
inline constexpr std::string_view kMicCaptions[] = {"IDC_CHECK_SOUNDSET05", "IDC_CHECK_SOUNDSET06"}; // MIC#1, MIC#2
inline constexpr uint32_t kParametricBandsOfMic[] = {1080, 1100}; // five four-byte records each

// A byte of every channel record: channel c at 1024 + 6c + offset.
constexpr Field ChannelField(std::string_view name, uint32_t offset, Kind kind, uint8_t bit, uint8_t width,
                             int32_t min, int32_t max, std::string_view caption,
                             std::span<const ValueName> names = {}) {
    return {.name = name, .address = kSoundChannelRecords + offset, .kind = kind, .bit = bit, .width = width,
            .min = min, .max = max, .caption = caption, .names = names, .count = 6,
            .stride = kSoundChannelRecordSize, .labels = kSoundChannels};
}

// The options at address 5 that both microphones share; other bits of the byte are not theirs.
constexpr Field MicOption(std::string_view name, uint8_t bit, std::string_view caption,
                          std::span<const ValueName> names) {
    return {.name = name, .address = 5, .kind = Kind::Bits, .bit = bit, .width = 1, .caption = caption,
            .names = names};
}

// Parametric band k of a microphone: bytes 0-1 the centre frequency in Hz, byte 2 Q, byte 3 the gain.
// A frequency or Q of 0 has never been set: the page shows its default then.
constexpr Field ParametricField(std::string_view name, uint32_t mic, uint32_t offset, Kind kind, int32_t min,
                                int32_t max, std::string_view caption, Unit unit = {}) {
    return {.name = name, .address = kParametricBandsOfMic[mic] + offset, .kind = kind, .min = min, .max = max,
            .caption = caption, .count = 5, .stride = 4, .group = kMicCaptions[mic], .unit = unit};
}

constexpr Field GraphicField(std::string_view name, uint32_t mic) {
    return {.name = name, .address = kGraphicBandsOfMic[mic], .kind = Kind::S8, .min = -15, .max = 15,
            .count = 10, .stride = 1, .labels = kGraphicBands, .captions = kGraphicBandCaptions,
            .group = kMicCaptions[mic], .unit = kDecibels};
}

inline constexpr auto kSoundFields = std::to_array<Field>({
    // Byte 0: start-up volume (bits 0-6) and whether the console sets it at start (bit 7).
    ChannelField("sound.{}.startup_volume_mode", 0, Kind::Bits, 7, 1, 0, 1, "", kStartupVolumeModes),
    ChannelField("sound.{}.startup_volume", 0, Kind::Bits, 0, 7, 0, 99, "IDC_RADIO_SOUNDOPT_DEFVOL"),
    // Byte 1: volume (bits 0-6) and mute (bit 7). The page's volume edit also unmutes the channel (it
    // writes the whole byte); zep-cli sets the volume alone.
    ChannelField("sound.{}.mute", 1, Kind::Bits, 7, 1, 0, 1, "IDC_CHECK_VOLUME_MUTE", kOffOn),
    ChannelField("sound.{}.volume", 1, Kind::Bits, 0, 7, 0, 99, "IDC_STATIC_VOLUME"),
    ChannelField("sound.{}.gain", 2, Kind::S8, 0, 0, -10, 10, "IDC_STATIC_GAIN"),
    ChannelField("sound.{}.bass", 3, Kind::S8, 0, 0, -14, 14, "IDC_STATIC_BASS"),
    ChannelField("sound.{}.mid", 4, Kind::S8, 0, 0, -14, 14, "IDC_STATIC_MID"),
    ChannelField("sound.{}.treble", 5, Kind::S8, 0, 0, -14, 14, "IDC_STATIC_TRABLE"),
    MicOption("sound.mic.phantom_power", 0, "IDC_STATIC_SOUNDOPT_PHPWR", kPhantomPower),
    MicOption("sound.mic.equaliser", 1, "IDC_STATIC_SOUNDOPT_MICEQ", kEqualiserKinds),
    MicOption("sound.mic.compressor", 2, "IDC_STATIC_SOUNDOPT_MICCOMP", kCompressor),
    GraphicField("sound.mic1.geq.{}", 0),
    GraphicField("sound.mic2.geq.{}", 1),
    // The graph sets 10 Hz to 19.6 kHz, Q 1 to 15 and -24 to +25 dB.
    ParametricField("sound.mic1.peq{}.frequency", 0, 0, Kind::U16, 10, 20000, "IDS_PEQ_FREQUENCY", kHertz),
    ParametricField("sound.mic1.peq{}.q", 0, 2, Kind::U8, 1, 15, "IDS_PEQ_Q"),
    ParametricField("sound.mic1.peq{}.gain", 0, 3, Kind::S8, -24, 25, "IDS_PEQ_GAIN", kDecibels),
    ParametricField("sound.mic2.peq{}.frequency", 1, 0, Kind::U16, 10, 20000, "IDS_PEQ_FREQUENCY", kHertz),
    ParametricField("sound.mic2.peq{}.q", 1, 2, Kind::U8, 1, 15, "IDS_PEQ_Q"),
    ParametricField("sound.mic2.peq{}.gain", 1, 3, Kind::S8, -24, 25, "IDS_PEQ_GAIN", kDecibels),
});

} // namespace zep::schema
