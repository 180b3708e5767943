// How long zep takes to show its first window, and how much memory it holds then, against a bare
// Qt 6 window (bench/StartupBareWindow.cpp: a QMainWindow with a QTabWidget). Both are started the
// same way, as processes of their own, turn about:
//   - first window: from just before fork() to the moment the program's first top-level window
//     was exposed, which each program prints itself (ZEP_STARTUP_PROBE, common/qt/StartupProbe.h)
//     as a CLOCK_MONOTONIC time; both use the same platform plugin, QT_QPA_PLATFORM as given, else
//     offscreen;
//   - resident memory: VmRSS of /proc/PID/status once the window is up and the process is idle (no
//     CPU time used over 150 ms, looked at every 50 ms, 3 s at most), before any console is
//     connected.
// Printed: the median and the smallest of RUNS starts of each (10 unless given as the first
// argument), and zep's medians as multiples of the bare window's. A second argument names another
// zep to start in place of the one built here (an older build kept with its language folder, say).
// A timed scenario, run by hand: build/default/bench/startup_bench [RUNS [ZEP]]

#include "ProcStat.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono;

long long MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// CPU ticks the process used so far.
unsigned long long CpuTicks(pid_t pid) { return zep::bench::CpuTicksOf("/proc/" + std::to_string(pid) + "/stat"); }

double ResidentMegabytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0; // kB
    }
    return 0;
}

struct Start {
    double firstWindowMs = 0;
    double residentMb = 0;
};

// Starts the program with the probe on, waits for its first window and for it to rest, and ends it.
std::optional<Start> StartOnce(const std::string& program, const std::string& dataRoot) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    const long long started = MonotonicNs();
    const pid_t pid = fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDERR_FILENO);
        setenv("ZEP_STARTUP_PROBE", "1", 1);
        setenv("ZEP_DATA_ROOT", dataRoot.c_str(), 1);
        // The utility's one-per-user endpoint lives here, apart from a zep the user may be running.
        setenv("XDG_RUNTIME_DIR", dataRoot.c_str(), 1);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);

    std::optional<Start> result;
    std::string text;
    const auto deadline = steady_clock::now() + seconds(30);
    while (steady_clock::now() < deadline) {
        pollfd ready{out[0], POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        char buffer[256];
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0) break;
        text.append(buffer, static_cast<size_t>(got));
        const size_t at = text.find("first-expose ");
        if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
            const long long exposed = std::atoll(text.c_str() + at + std::strlen("first-expose "));
            result = Start{static_cast<double>(exposed - started) / 1e6, 0};
            break;
        }
    }
    if (result) {
        // Idle: no CPU time used in three samples 50 ms apart.
        unsigned long long ticks = CpuTicks(pid);
        int quiet = 0;
        for (int sample = 0; sample < 60 && quiet < 3; ++sample) {
            std::this_thread::sleep_for(milliseconds(50));
            const unsigned long long now = CpuTicks(pid);
            quiet = now == ticks ? quiet + 1 : 0;
            ticks = now;
        }
        result->residentMb = ResidentMegabytes(pid);
    }
    kill(pid, SIGTERM);
    int status = 0;
    for (int wait = 0; wait < 100 && waitpid(pid, &status, WNOHANG) == 0; ++wait)
        std::this_thread::sleep_for(milliseconds(50));
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    close(out[0]);
    return result;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Smallest(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

struct Figures {
    const char* name;
    std::string program;
    std::vector<double> firstWindowMs;
    std::vector<double> residentMb;
};

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char dataRoot[] = "/tmp/zep-startup-bench-XXXXXX";
    if (mkdtemp(dataRoot) == nullptr) return 1;
    chmod(dataRoot, 0700);

    Figures bare{"bare Qt window", ZEP_BENCH_DIR "/startup_bare_window", {}, {}};
    Figures zep{"zep", argc > 2 ? argv[2] : ZEP_BIN_DIR "/zep", {}, {}};
    // One start of each first, not counted: the files are in the page cache for both alike.
    for (Figures* figures : {&bare, &zep}) StartOnce(figures->program, dataRoot);
    for (int run = 0; run < runs; ++run) {
        for (Figures* figures : {&bare, &zep}) {
            const std::optional<Start> start = StartOnce(figures->program, dataRoot);
            if (!start) {
                std::printf("%s: no window within 30 s\n", figures->name);
                std::filesystem::remove_all(dataRoot);
                return 1;
            }
            figures->firstWindowMs.push_back(start->firstWindowMs);
            figures->residentMb.push_back(start->residentMb);
        }
    }
    std::printf("%d starts each, platform %s, first window from fork() to the first expose; resident "
                "memory (VmRSS) once idle:\n",
                runs, std::getenv("QT_QPA_PLATFORM"));
    for (const Figures* figures : {&bare, &zep}) {
        std::printf("  %-15s first window %6.1f ms (least %6.1f), resident %5.1f MB (least %5.1f)\n", figures->name,
                    Median(figures->firstWindowMs), Smallest(figures->firstWindowMs), Median(figures->residentMb),
                    Smallest(figures->residentMb));
    }
    const double timeRatio = Median(zep.firstWindowMs) / Median(bare.firstWindowMs);
    const double memoryRatio = Median(zep.residentMb) / Median(bare.residentMb);
    std::printf("  zep / bare: first window %.2fx, resident memory %.2fx (goal: at most 1.5x each)\n", timeRatio,
                memoryRatio);
    std::filesystem::remove_all(dataRoot);
    return 0;
}
