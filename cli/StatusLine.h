#pragma once
// What zep-cli tells the user on standard error while a command works. On a terminal one line is
// rewritten in place; in a log (a pipe, a file) only lines worth keeping are written: progress
// every quarter, and every status.

#include <string>

namespace zep::cli {

class StatusLine {
public:
    StatusLine();
    ~StatusLine() { Finish(); }
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;

    // "reading settings 37%". A new `what` starts a progress of its own.
    void Progress(const std::string& what, int percent);
    // A status of its own ("trying COM3 (/dev/ttyS2) at 115200 baud").
    void Status(const std::string& text);
    // Ends a terminal line left open, so that a message can follow on a line of its own.
    void Finish();

private:
    void Write(const std::string& text, bool complete);

    bool terminal_;
    bool open_ = false; // a terminal line waits for its line end
    std::string what_;
    int shown_ = -1;
};

} // namespace zep::cli
