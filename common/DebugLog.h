#pragma once
// The debug log of both programs: on only when the program was started with "/debug" (or "--debug").
// Lines go to standard error, optionally behind a "<hh:mm:ss.mmm>" time stamp.

#include <functional>
#include <string_view>

namespace zep {

// Longest message one call writes; longer output is cut, never split over two writes.
constexpr size_t kDebugLogMaxChars = 8191;

// Formats and writes one message. No line end is added: callers put "\n" into their formats.
// With a null format it only reports whether logging is on. Returns 1 when logging is on, else 0.
// One call's text is written whole and never mixes with another call's.
int DebugLog(bool withTime, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Whether logging is on; decided from the command line on first use.
bool DebugLogEnabled();

// For tests and tools: force logging on or off, and send the text somewhere else than standard
// error (an empty sink restores standard error).
void SetDebugLogEnabled(bool enabled);
void SetDebugLogSink(std::function<void(std::string_view)> sink);

} // namespace zep
