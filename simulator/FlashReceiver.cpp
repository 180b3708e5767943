#include "simulator/FlashReceiver.h"

#include <algorithm>

namespace zep::sim {
namespace {

// How far back the console goes when it asks for an offset inside the block it just received.
constexpr uint32_t kUnalignedStepBack = 100;

} // namespace

std::optional<uint32_t> FlashReceiver::Data(uint8_t unit, uint32_t offset, const uint8_t* bytes, uint32_t n) {
    ++blocksSeen_;
    if (modes_.silentAfterBlocks != 0 && blocksSeen_ > modes_.silentAfterBlocks) return std::nullopt;
    if (offset == 0 && (unit != unit_ || next_ != 0 || !image_.empty())) { // a new upload
        unit_ = unit;
        image_.clear();
        next_ = 0;
        askedAgain_ = 0;
        movedBack_ = false;
        takenSinceStart_ = 0;
    }
    if (offset != next_) return next_; // not the block it wants: ask again for the one it does
    if (askedAgain_ < modes_.repeatEachBlock) {
        ++askedAgain_;
        return next_;
    }
    askedAgain_ = 0;
    image_.resize(offset);
    image_.insert(image_.end(), bytes, bytes + n);
    next_ = offset + n;
    // Once, after the first whole block: keep only part of it and ask from the middle.
    if (modes_.unaligned && !movedBack_ && next_ > kUnalignedStepBack) {
        movedBack_ = true;
        next_ -= kUnalignedStepBack;
        image_.resize(next_);
    }
    if (modes_.walkBackAfterBlocks != 0 && ++takenSinceStart_ >= modes_.walkBackAfterBlocks) {
        next_ = 0; // the whole image again, and again
        takenSinceStart_ = 0;
    }
    return next_;
}

std::optional<uint8_t> FlashReceiver::End(uint8_t unit, uint32_t size) {
    if (modes_.silentAtEnd) return std::nullopt;
    const bool installs = accept_ && unit == unit_ && size == image_.size() && size > 0;
    if (installs) {
        installed_ = image_;
        installedUnit_ = unit;
    }
    image_.clear();
    next_ = 0;
    return static_cast<uint8_t>(installs ? 0 : 1);
}

} // namespace zep::sim
