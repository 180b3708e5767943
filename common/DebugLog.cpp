/*
 * Decides once, from the command line, whether debug logging is on and keeps that in an atomic, so
 * later calls cost one load. DebugLog formats into a fixed stack buffer, cuts it at a UTF-8
 * boundary, adds an optional local time stamp and hands the line to the sink or standard error
 * under one mutex. SetDebugLogEnabled overrides the decision at any time.
 */
#include "common/DebugLog.h"

#include "common/CommandLineOption.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace zep {
namespace {

// -1 = not decided yet, else 0 or 1. Written once, then only read.
std::atomic<int> logState{-1};
std::mutex outputLock;
std::function<void(std::string_view)> outputSink;

int RememberedState() {
    int state = logState.load(std::memory_order_acquire);
    if (state < 0) {
        const bool on = !GetCommandLineOption("/debug").empty() || !GetCommandLineOption("--debug").empty();
        int expected = -1;
        // The exchange keeps a value SetDebugLogEnabled stored meanwhile; the reload returns
        // whichever value won.
        logState.compare_exchange_strong(expected, on ? 1 : 0, std::memory_order_acq_rel);
        state = logState.load(std::memory_order_acquire);
    }
    return state;
}

std::string TimeStamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // The remainder is the milliseconds within the second, 0 to 999.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::snprintf(text, sizeof text, "<%.2d:%.2d:%.2d.%.3d>", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return text;
}

// Cuts at most kDebugLogMaxChars bytes without leaving half a UTF-8 sequence at the end.
size_t CutLength(const char* text, size_t length) {
    if (length <= kDebugLogMaxChars) return length;
    size_t cut = kDebugLogMaxChars;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

} // namespace

bool DebugLogEnabled() { return RememberedState() == 1; }

void SetDebugLogEnabled(bool enabled) { logState.store(enabled ? 1 : 0, std::memory_order_release); }

void SetDebugLogSink(std::function<void(std::string_view)> sink) {
    std::lock_guard guard(outputLock);
    outputSink = std::move(sink);
}

int DebugLog(bool withTime, const char* format, ...) {
    const int state = RememberedState();
    if (state == 0 || format == nullptr) return state;

    // Two bytes over the limit: one for the terminator, one so an over-long message reaches
    // CutLength, which reads message[kDebugLogMaxChars].
    char message[kDebugLogMaxChars + 2];
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    if (written < 0) return state;
    // written is the length the whole message would have had, so it is capped at what the buffer
    // holds.
    const size_t length = CutLength(message, std::min(static_cast<size_t>(written), sizeof message - 1));

    std::string line = withTime ? TimeStamp() : std::string();
    line.append(message, length);

    // The lock also covers the sink call, so a sink sees one line at a time.
    std::lock_guard guard(outputLock);
    if (outputSink) {
        outputSink(line);
    } else {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
    return state;
}

} // namespace zep
