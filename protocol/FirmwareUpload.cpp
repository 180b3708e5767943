#include "protocol/FirmwareUpload.h"

#include "common/DebugLog.h"
#include "common/NotifyTarget.h"
#include "protocol/CommandCatalogue.h"
#include "protocol/ConsoleFunctions.h"

#include <algorithm>

namespace zep {
namespace {

// Late answers remembered at most: one for the block sent again, one for the block before it.
constexpr int kMaxLateAnswers = 2;

} // namespace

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
    lateAnswers_ = 0;
    sends_ = 1; // the first block goes out at once
    sendLimit_ = kUploadSendsPerBlock * image_.BlockCount();
    deadline_ = std::chrono::steady_clock::now() + kUploadTimePerSend * static_cast<int64_t>(sendLimit_) + kUploadTimeForTheEnd;
    silenceReported_ = false;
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
        // The link reports an unanswered block after a second; nothing at all for longer means its
        // answer was taken for a late one, so no time-out will come: the owner hears of it as one.
        while (!blockEvent_.WaitFor(kUploadSilenceLimit, stop)) {
            if (stop.stop_requested()) return;
            ReportSilence();
        }
    }
}

void FirmwareUpload::ReportSilence() {
    ConsoleLink* link = function_.ActiveLink();
    if (link == nullptr || link->notifyTarget == nullptr) return;
    silenceReported_ = true;
    link->notifyTarget->Post(Messages().consoleTimeout, 0, kMsgFlashData);
}

void FirmwareUpload::SendBlock() {
    if (++sends_ > sendLimit_) {
        End(UploadState::Overlong);
        return;
    }
    blockEvent_.Set();
}

void FirmwareUpload::CheckTime(std::chrono::steady_clock::time_point now) {
    if (!IsUploading(state_) || now <= deadline_) return;
    End(state_ == UploadState::Finishing ? UploadState::TimedOut : UploadState::Overlong);
}

void FirmwareUpload::StopWorker() {
    if (!worker_.joinable()) return;
    worker_.request_stop();
    worker_.join();
}

void FirmwareUpload::OnAcknowledged(int64_t nextOffset) {
    CheckTime();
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
    if (next == offset_) {
        if (lateAnswers_ > 0) { // the late answer to an earlier send: the block is on its way already
            --lateAnswers_;
            return;
        }
        // The same block again.
        if (++retries_ > kMaxUploadRetries) {
            End(UploadState::Repeated);
            return;
        }
        SendBlock();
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
    SendBlock();
}

void FirmwareUpload::OnTimedOut() {
    // A block the link gave up on may still be answered late; one the worker reported has been.
    const bool fromWorker = silenceReported_.exchange(false);
    CheckTime();
    if (state_ != UploadState::Sending) return;
    if (!fromWorker) lateAnswers_ = std::min(lateAnswers_ + 1, kMaxLateAnswers);
    if (++retries_ > kMaxUploadRetries) {
        End(UploadState::TimedOut);
        return;
    }
    SendBlock(); // the same block once more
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
