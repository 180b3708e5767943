/*
 * Reports command progress and status on standard error. On a terminal one line is rewritten in
 * place; elsewhere whole lines are written. Progress and Status both go through Write, which
 * records whether a terminal line still waits for its line end, so that Finish and the destructor
 * can end it.
 */
#include "cli/StatusLine.h"

#include <cstdio>
#include <unistd.h>

namespace zep::cli {
namespace {

constexpr int kLogStepPercent = 25;

} // namespace

StatusLine::StatusLine() : terminal_(isatty(STDERR_FILENO) != 0) {}

void StatusLine::Progress(const std::string& what, int percent) {
    if (what != what_) {
        what_ = what;
        shown_ = -1;
    }
    const bool done = percent >= 100;
    if (percent == shown_) return;
    // In a log, a value in the same quarter as the last one shown is skipped. With 10% shown, 20%
    // is dropped (both in quarter 0) and 30% is written (quarter 1); 100% passes this check.
    if (!terminal_ && !done && shown_ >= 0 && percent / kLogStepPercent == shown_ / kLogStepPercent) return;
    shown_ = percent;
    Write(what + " " + std::to_string(percent) + "%", done);
}

void StatusLine::Status(const std::string& text) {
    what_.clear();
    Write(text, false);
}

void StatusLine::Finish() {
    if (!open_) return;
    std::fputs("\n", stderr);
    open_ = false;
}

void StatusLine::Write(const std::string& text, bool complete) {
    if (terminal_) {
        // Back to the start of the line, the text, the rest of the old text erased.
        std::fprintf(stderr, "\r%s\033[K%s", text.c_str(), complete ? "\n" : "");
        open_ = !complete;
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    std::fflush(stderr);
}

} // namespace zep::cli
