#pragma once
// The console's side of a firmware upload: it takes the image block by block (request 0x0E), answers
// each block with the offset it wants next (0x8E), and answers the end (0x0F) with 0x8F: 0 when it
// installs the image, 1 when it refuses it. It can be told to misbehave the ways a real unit does:
// ask for every block again several times, ask for an offset in the middle of a block, fall silent
// halfway, answer slowly, refuse the image, keep walking back to the start, leave the end unanswered.

#include "simulator/ConsoleConfig.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace zep::sim {

class FlashReceiver {
public:
    explicit FlashReceiver(FlashModes modes = {}, bool accept = true) : modes_(modes), accept_(accept) {}

    // A data block from unit `unit`'s upload: the offset wanted next, or nothing when the console
    // stays silent.
    std::optional<uint32_t> Data(uint8_t unit, uint32_t offset, const uint8_t* bytes, uint32_t n);
    // The end of the upload: 0 when the image is installed; nothing when the console stays silent.
    std::optional<uint8_t> End(uint8_t unit, uint32_t size);

    // How late each acknowledgement comes.
    std::chrono::milliseconds AckDelay() const { return modes_.ackDelay; }
    // Bytes received by the upload in progress.
    size_t BytesReceived() const { return image_.size(); }
    // The image last installed, and the unit it went to (0 before any).
    const std::vector<uint8_t>& Installed() const { return installed_; }
    uint8_t InstalledUnit() const { return installedUnit_; }
    // Data blocks received so far, answered or not.
    uint32_t BlocksSeen() const { return blocksSeen_; }

private:
    FlashModes modes_;
    bool accept_;
    uint8_t unit_ = 0;           // the unit the upload in progress goes to
    uint32_t next_ = 0;          // the offset wanted next
    uint32_t askedAgain_ = 0;    // times the block at next_ was asked for again
    bool movedBack_ = false;     // the unaligned request was made
    uint32_t takenSinceStart_ = 0; // blocks taken since the upload last (re)started at offset 0
    uint32_t blocksSeen_ = 0;
    std::vector<uint8_t> image_;
    std::vector<uint8_t> installed_;
    uint8_t installedUnit_ = 0;
};

} // namespace zep::sim
