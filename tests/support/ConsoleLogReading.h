#pragma once
// Reading what the simulated console logged, and running zep-cli against it: shared by the
// integration tests of the core and of the utility's windows.

#include "support/ChildProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace zep::test {

// Address and length of every block write the console received, in order
// (log lines "rx   FA 11 0B a0 a1 a2 a3 n0 n1 ...").
inline std::vector<std::pair<uint32_t, size_t>> WritesInLog(const std::vector<std::string>& log) {
    std::vector<std::pair<uint32_t, size_t>> writes;
    for (const std::string& line : log) {
        if (line.rfind("rx   FA 11 0B", 0) != 0) continue;
        std::istringstream in(line.substr(14));
        unsigned b[6] = {};
        for (unsigned& byte : b) in >> std::hex >> byte;
        writes.emplace_back(b[0] | (b[1] << 8) | (b[2] << 16) | (b[3] << 24), b[4] | (b[5] << 8));
    }
    return writes;
}

// The shortest time from the console's last frame before a request to that request, over the whole
// log ("tx  " and "rx  " lines with the time each was logged). A frame is logged just before it is
// sent and a request as it arrives, so the pause the link kept after an answer is at least this.
inline std::chrono::steady_clock::duration ShortestPauseBeforeRequests(
    const std::vector<std::string>& log, const std::vector<std::chrono::steady_clock::time_point>& times) {
    auto shortest = std::chrono::steady_clock::duration::max();
    std::optional<std::chrono::steady_clock::time_point> answered;
    for (size_t i = 0; i < log.size() && i < times.size(); ++i) {
        if (log[i].rfind("tx  ", 0) == 0) answered = times[i];
        if (log[i].rfind("rx  ", 0) == 0 && answered) shortest = std::min(shortest, times[i] - *answered);
    }
    return shortest;
}

struct CliRun {
    int exitCode = -1;
    std::string output; // standard output and standard error
};

// Runs the built zep-cli against the console at address, without a terminal.
inline CliRun RunZepCli(const std::string& address, const std::string& arguments) {
    const std::string command =
        ProgramPath("zep-cli") + " --ip " + address + " " + arguments + " </dev/null 2>&1";
    CliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace zep::test
