#pragma once
// The block upload of a firmware image to one console unit. The console leads: every
// acknowledgement (reply 0x8E) names the image offset it wants next, the same offset to have a block
// again. Once it asks for the offset after the last byte, the end is announced with StartFlashUpdate
// and the console answers (reply 0x8F) whether it installs the image.
//
// A worker thread sends the blocks and waits between them; every decision (which block next, when to
// give up) is taken on the owner's thread — the utility's window or zep-cli's loop — which hands the
// worker its next block through the block event. For the upload the link's unit address is the
// target's, so every frame goes to that unit; an upload that does not end installed gives the link
// back the unit it had.
//
// However the console leads, the whole upload is bounded: it sends at most as many blocks as the
// retry rule allows for every block of the image, and takes at most a time derived from that, so a
// console that keeps walking back (0, 256, 512, 0 ...) cannot keep it going for ever.

#include "common/ManualResetEvent.h"
#include "protocol/FirmwareImage.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stop_token>
#include <thread>

namespace zep {

class ConsoleFunctions;

enum class UploadState {
    Idle,         // nothing started
    Sending,      // blocks go out as the console asks for them
    Finishing,    // every byte is there; the console's answer to the end is awaited
    Installed,    // the console takes the image (and restarts)
    Refused,      // the console did not accept the image
    Repeated,     // the console asked for one block more than kMaxUploadRetries times again
    TimedOut,     // blocks went unacknowledged more than kMaxUploadRetries times in a row
    OutsideImage, // the console asked for an offset beyond the end of the image
    Overlong,     // the console kept asking for earlier blocks: more blocks or time than the image allows
    Stopped,      // the owner stopped it (disconnect, refresh, program end)
};

// Repeated requests for one block and time-outs, counted together since the last progress.
constexpr int kMaxUploadRetries = 5;
// Blocks one upload may send, per block of the image: every block as often as the retry rule allows.
constexpr uint64_t kUploadSendsPerBlock = kMaxUploadRetries + 1;
// Time one upload may take, per block it may send (an answer or a time-out takes at most about a
// second), and for the end of the upload.
constexpr std::chrono::milliseconds kUploadTimePerSend{2000};
constexpr std::chrono::milliseconds kUploadTimeForTheEnd{10000};
// A block neither answered nor timed out this long after it went out (its answer was taken for the
// late answer to an earlier send) counts as timed out.
constexpr std::chrono::milliseconds kUploadSilenceLimit{3000};

// Sending or finishing: the upload still expects answers from the console.
constexpr bool IsUploading(UploadState state) {
    return state == UploadState::Sending || state == UploadState::Finishing;
}
// Ended without the console installing the image.
constexpr bool UploadFailed(UploadState state) {
    return state == UploadState::Refused || state == UploadState::Repeated || state == UploadState::TimedOut ||
           state == UploadState::OutsideImage || state == UploadState::Overlong;
}

class FirmwareUpload {
public:
    explicit FirmwareUpload(ConsoleFunctions& function);
    ~FirmwareUpload();
    FirmwareUpload(const FirmwareUpload&) = delete;
    FirmwareUpload& operator=(const FirmwareUpload&) = delete;

    // Starts sending a copy of the image to unit `target` (0x11 or 0x12). False, with nothing sent,
    // without a link, an image or a target, or while an upload runs.
    bool Start(const FirmwareImage& image, uint8_t target);

    // ---- The console's answers, on the owner's thread.
    // Acknowledgement (notification 14): the console wants the block at nextOffset. The late answer
    // to a block sent again after a time-out asks for what the first answer asked for: it is no
    // request to send the block again.
    void OnAcknowledged(int64_t nextOffset);
    // A block went unacknowledged (the function layer's time-out of request 14): it is sent again.
    void OnTimedOut();
    // Ends the upload once it has taken longer than its bound (Overlong; TimedOut while the end
    // waits for its answer); owners that wait call it now and then (the answers and time-outs above
    // check it too).
    void CheckTime(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
    std::chrono::steady_clock::time_point Deadline() const { return deadline_; }
    // The console's answer to the end (notification 15): 0 installs the image. False when no upload
    // was waiting for it.
    bool OnResult(int64_t value);

    // Ends a running upload: the worker is stopped at its wait and sends nothing more.
    void Stop();

    UploadState State() const { return state_; }
    // Whole blocks the console has: the progress position, BlockCount() once everything is there.
    uint32_t BlocksDone() const { return blocksDone_; }
    uint32_t BlockCount() const { return image_.BlockCount(); }
    uint32_t ImageSize() const { return image_.size(); }
    uint8_t Target() const { return target_; }

private:
    void Worker(std::stop_token stop);
    void ReportSilence();
    void StopWorker();
    // Lets the worker send the block at offset_, or ends the upload once it has sent all it may.
    void SendBlock();
    void End(UploadState state);

    ConsoleFunctions& function_;
    FirmwareImage image_;                  // not changed while the worker runs
    uint8_t target_ = 0;
    uint8_t previousAddress_ = 0;     // the link's unit before the upload
    std::atomic<uint32_t> offset_{0}; // the block the worker sends next
    int retries_ = 0;
    int lateAnswers_ = 0;             // answers that sends which timed out may still get
    uint64_t sends_ = 0;              // blocks the worker was let send
    uint64_t sendLimit_ = 0;
    std::chrono::steady_clock::time_point deadline_{};
    std::atomic<bool> silenceReported_{false}; // the last time-out came from the worker, not the link
    uint32_t blocksDone_ = 0;
    UploadState state_ = UploadState::Idle;
    ManualResetEvent blockEvent_;     // lets the worker send the block at offset_
    std::jthread worker_;
};

} // namespace zep
