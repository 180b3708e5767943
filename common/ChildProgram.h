#pragma once
// One program run as a child with its standard output and error read back through pipes and its
// standard input on /dev/null: what zep-cli --list and the utility's Building window run for each
// console. posix_spawn, not fork: a program with threads (the utility) never runs code of its own in
// the child.

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zep {

class ChildProgram {
public:
    ChildProgram() = default;
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    // Starts path with the arguments (no shell) and extra "NAME=value" environment entries.
    bool Start(const std::string& path, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {});
    // The pipes still open, for poll; -1 once closed.
    int OutFd() const { return out_; }
    int ErrFd() const { return err_; }
    // Reads what the child wrote to the stream (after poll said it is readable); closes it at its end.
    void ReadOut() { Read(out_, output); }
    void ReadErr() { Read(err_, errors); }
    // The exit code once both streams are closed and the child has ended (a signal: 128 + number).
    std::optional<int> Reap();
    // Reads both streams until the child has ended; its exit code.
    int Finish();
    void Terminate();

    std::string output;
    std::string errors;

private:
    static void Read(int& fd, std::string& into);

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::optional<int> exitCode_;
};

} // namespace zep
