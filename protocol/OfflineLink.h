#pragma once
// A link to no console: the settings image and unit of a configuration file, edited without a
// console. The pages read and write it as they do a connected console's: the link information
// names the unit and firmware of the file's header and counts as read completely, and every frame
// the function layer hands over is dropped here and reported as sent. Nothing reaches a socket or
// a serial port.

#include "protocol/ConfigFile.h"
#include "protocol/ConsoleLink.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zep {

// The unit and firmware a configuration file's header line names.
struct ConfigurationHeaderFields {
    std::string unitNameUtf8;
    std::array<uint8_t, 4> version{};
};
// Reads "/* NAME-vA.B.C.D Configuration File */" (what ConfigurationHeader writes); none when the
// line is not such a header.
std::optional<ConfigurationHeaderFields> ParseConfigurationHeader(std::string_view line);

// The model families the utility's tabs tell apart: the device record that holds the model byte is
// read from a console and is no part of a file, so offline the user picks one of these.
struct OfflineModel {
    const char* captionKey;
    uint8_t modelByte; // device record byte 15
};
inline constexpr std::array<OfflineModel, 3> kOfflineModels{{
    {"IDS_OFFLINE_MODEL_HDMI", 0x01},    // the console with its HDMI switch (model 1)
    {"IDS_OFFLINE_MODEL_NOHDMI", 0x00},  // a console without HDMI switch (model 0)
    {"IDS_OFFLINE_MODEL_TLK3300", 0x84}, // the TLK-3300 (model 36)
}};

class OfflineLink : public ConsoleLink {
public:
    LinkKind Kind() const override { return LinkKind::Offline; }
    // Dropped: there is no console. Reported as sent so pages behave as when connected.
    int TxD(uint8_t messageNumber, size_t length, const uint8_t* frame, uint32_t timeoutMs) override;
    void DiscardQueued() override {}
    void CloseLink() override {}
    bool HandleHostMessage(MessageId, uint64_t, int64_t) override { return false; }

    // Frames handed to the link since it was opened (none of them went anywhere).
    size_t DroppedFrames() const { return droppedFrames_; }

    // Reads the file into the link: the whole file is checked before anything changes, so a refused
    // file (read.status says why; WrongDevice for a file whose first line names no unit) leaves
    // the link as it was. The model byte goes into the device record.
    ConfigReadResult Open(const std::filesystem::path& path, uint8_t modelByte);

private:
    size_t droppedFrames_ = 0;
};

} // namespace zep
