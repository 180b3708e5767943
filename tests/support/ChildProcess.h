#pragma once
// Runs one of the built programs (found through ZEP_BIN_DIR) with pipes on its standard streams.
// A plain fork and exec: QProcess starts programs with a child that shares the test's memory until
// it runs the program, which leaves ThreadSanitizer blind to the starting thread's locks from then on
// (it then reports races on data that every thread only touches under its lock).

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zep::test {

// ZEP_BIN_DIR, or else the bin/ folder beside the tests/ folder this test program runs from; a
// name that is a full path is used as it stands.
inline std::string ProgramPath(const std::string& name) {
    if (!name.empty() && name.front() == '/') return name;
    if (const char* dir = std::getenv("ZEP_BIN_DIR"); dir && *dir) return std::string(dir) + "/" + name;
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<size_t>(n) : 0);
    path = path.substr(0, path.rfind('/'));  // .../build/default/tests
    path = path.substr(0, path.rfind('/'));  // .../build/default
    return path + "/bin/" + name;
}

class ChildProcess {
public:
    // `program`: the name of a built program, or a path.
    explicit ChildProcess(const std::string& program, const std::vector<std::string>& arguments) {
        int in[2], out[2], err[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
        const std::string path = ProgramPath(program);
        std::vector<std::string> all{path};
        all.insert(all.end(), arguments.begin(), arguments.end());
        // Built before the fork: the child of a process with threads must not allocate.
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            execv(path.c_str(), argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        close(err[1]);
        stdin_ = in[1];
        stdout_ = out[0];
        stderr_ = err[0];
    }
    ~ChildProcess() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGTERM);
            Wait();
        }
        for (int fd : {stdin_, stdout_, stderr_})
            if (fd >= 0) close(fd);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // One line of standard output (without the line end), or empty after the wait.
    std::string ReadLine(int waitMs = 5000) {
        std::string line;
        char c = 0;
        while (true) {
            pollfd ready{stdout_, POLLIN, 0};
            if (poll(&ready, 1, waitMs) <= 0 || read(stdout_, &c, 1) != 1 || c == '\n') return line;
            line.push_back(c);
        }
    }
    // Reads standard error until it holds `text` (kept for Err()); false when it did not come in time.
    bool WaitForError(const std::string& text, int waitMs = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        char block[4096];
        while (collectedErr_.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd ready{stderr_, POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
            const ssize_t n = read(stderr_, block, sizeof block);
            if (n <= 0) return false;
            collectedErr_.append(block, static_cast<size_t>(n));
        }
        return true;
    }
    void Signal(int signalNumber) {
        if (pid_ > 0 && !exited_) kill(pid_, signalNumber);
    }
    void Write(const std::string& text) { [[maybe_unused]] auto n = write(stdin_, text.data(), text.size()); }

    // Waits for the end; the exit code (or -1), with everything it wrote.
    int Wait() {
        collectedOut_ += Drain(stdout_);
        collectedErr_ += Drain(stderr_);
        int status = 0;
        waitpid(pid_, &status, 0);
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& Out() const { return collectedOut_; }
    const std::string& Err() const { return collectedErr_; }

private:
    static std::string Drain(int fd) {
        std::string text;
        char block[4096];
        for (ssize_t n; (n = read(fd, block, sizeof block)) > 0;) text.append(block, static_cast<size_t>(n));
        return text;
    }

    pid_t pid_ = -1;
    bool exited_ = false;
    int stdin_ = -1, stdout_ = -1, stderr_ = -1;
    std::string collectedOut_, collectedErr_;
};

} // namespace zep::test
