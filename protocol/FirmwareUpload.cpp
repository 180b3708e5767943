#include "protocol/FirmwareUpload.h"

#include "common/DebugLog.h"
#include "protocol/ConsoleFunctions.h"

namespace zep {

FirmwareUpload::FirmwareUpload(ConsoleFunctions& function) : function_(function) {}

FirmwareUpload::~FirmwareUpload() { StopWorker(); }

bool FirmwareUpload::Start(const FirmwareImage& image, uint8_t target) {
    ConsoleLink* link = function_.ActiveLink();
    if (link == nullptr || image.empty() || target == 0 || IsUploading(state_)) return false;
    StopWorker();
    image_ = image;
    target_ = target;
    previousAddress_ = link->linkInfo.address;
    link->linkInfo.address = target; // every frame from here on goes to the target unit
    offset_ = 0;
    retries_ = 0;
    blocksDone_ = 0;
    state_ = UploadState::Sending;
    DebugLog(true, "FirmwareUpload: %u bytes in %u blocks to unit 0x%.2X\n", image_.size(), image_.BlockCount(),
             target);
    worker_ = std::jthread([this](std::stop_token stop) { Worker(stop); });
    return true;
}

void FirmwareUpload::Worker(std::stop_token stop) {
    // A stop wakes the worker at its wait.
    const std::stop_callback wake(stop, [this] { blockEvent_.Set(); });
    while (true) {
        // Reset before sending: an acknowledgement may come back before SendFlashData returns.
        blockEvent_.Reset();
        if (stop.stop_requested()) return;
        const uint32_t offset = offset_;
        const std::span<const uint8_t> block = image_.Block(offset);
        if (!block.empty()) function_.SendFlashData(offset, block.size(), block.data());
        blockEvent_.Wait();
    }
}

void FirmwareUpload::StopWorker() {
    if (!worker_.joinable()) return;
    worker_.request_stop();
    worker_.join();
}

void FirmwareUpload::OnAcknowledged(int64_t nextOffset) {
    if (state_ != UploadState::Sending) return;
    const uint32_t size = image_.size();
    if (nextOffset < 0 || nextOffset > size) {
        DebugLog(true, "FirmwareUpload: the console asks for offset %lld of %u bytes\n",
                 static_cast<long long>(nextOffset), size);
        End(UploadState::OutsideImage);
        return;
    }
    const auto next = static_cast<uint32_t>(nextOffset);
    blocksDone_ = next == size ? image_.BlockCount() : next / kFirmwareBlockSize;
    if (next == offset_) { // the same block again
        if (++retries_ > kMaxUploadRetries) {
            End(UploadState::Repeated);
            return;
        }
        blockEvent_.Set();
        return;
    }
    if (next == size) {
        state_ = UploadState::Finishing;
        StopWorker();
        function_.StartFlashUpdate(size);
        return;
    }
    retries_ = 0;
    offset_ = next;
    blockEvent_.Set();
}

void FirmwareUpload::OnTimedOut() {
    if (state_ != UploadState::Sending) return;
    if (++retries_ > kMaxUploadRetries) {
        End(UploadState::TimedOut);
        return;
    }
    blockEvent_.Set(); // the same block once more
}

bool FirmwareUpload::OnResult(int64_t value) {
    if (state_ != UploadState::Finishing) return false;
    if (value == 0) {
        state_ = UploadState::Installed;
    } else {
        End(UploadState::Refused);
    }
    return true;
}

void FirmwareUpload::Stop() {
    if (IsUploading(state_)) End(UploadState::Stopped);
    StopWorker();
}

void FirmwareUpload::End(UploadState state) {
    StopWorker();
    state_ = state;
    DebugLog(true, "FirmwareUpload: ended (%d) at offset %u\n", static_cast<int>(state), offset_.load());
    // The link talks to the unit it had again, unless it has been closed meanwhile.
    ConsoleLink* link = function_.ActiveLink();
    if (link != nullptr && link->linkInfo.address == target_) link->linkInfo.address = previousAddress_;
}

} // namespace zep
