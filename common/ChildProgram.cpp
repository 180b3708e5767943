/*
 * Runs a program as a child process whose standard input is /dev/null and whose standard output
 * and error go through two pipes. It then collects both streams and the exit code. Start spawns
 * the child. Finish polls both pipes until each reaches end of file, and only then reaps the
 * process, so the pipes are drained before waiting on the exit. The destructor terminates and
 * waits for a child whose exit was not collected.
 */
#include "common/ChildProgram.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zep {

ChildProgram::~ChildProgram() {
    if (pid_ > 0 && !exitCode_) {
        Terminate();
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    for (int fd : {out_, err_})
        if (fd >= 0) close(fd);
}

bool ChildProgram::Start(const std::string& path, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment) {
    int out[2], err[2];
    // O_CLOEXEC keeps the pipe ends out of the child, except where dup2 places them on descriptors
    // 1 and 2, which do not inherit the flag.
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);

    // argv[0] is the path itself. argv and envp point into all and env, which therefore must live
    // until posix_spawn returns.
    std::vector<std::string> all{path};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = environment;
    // The given entries come first, ahead of the whole inherited environment.
    for (char** entry = environ; *entry != nullptr; ++entry) env.emplace_back(*entry);
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);

    const int started = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write ends, so each pipe reports end of file once every writer in the
    // child has closed its end.
    close(out[1]);
    close(err[1]);
    if (started != 0) {
        pid_ = -1;
        close(out[0]);
        close(err[0]);
        return false;
    }
    out_ = out[0];
    err_ = err[0];
    return true;
}

void ChildProgram::Read(int& fd, std::string& into) {
    if (fd < 0) return;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
        into.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        close(fd);
        fd = -1;
    }
}

std::optional<int> ChildProgram::Reap() {
    // The exit is collected only after both pipes are closed; until then, or once it is known, the
    // stored value is returned.
    if (exitCode_ || pid_ <= 0 || out_ >= 0 || err_ >= 0) return exitCode_;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // A death by signal becomes 128 plus the signal number: SIGTERM (15) gives 143.
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }
    return exitCode_;
}

int ChildProgram::Finish() {
    while (out_ >= 0 || err_ >= 0) {
        // poll ignores a descriptor of -1, so one stream can end before the other.
        pollfd watched[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (watched[0].revents != 0) ReadOut();
        if (watched[1].revents != 0) ReadErr();
    }
    while (pid_ > 0 && !Reap()) usleep(5'000);
    return exitCode_.value_or(-1);
}

void ChildProgram::Terminate() {
    // Only signals a child that was started and whose exit has not been collected.
    if (pid_ > 0 && !exitCode_) kill(pid_, SIGTERM);
}

} // namespace zep
