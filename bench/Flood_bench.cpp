// A console that floods the utility with status records it pushes unasked. The real main window
// (offscreen) is connected over UDP to a simulated console in this process; once the settings are
// read, a sender thread makes the console push status and level records at RATE per second (10 000
// unless given as the second argument) for SECONDS (30 unless given as the first). Printed, for the
// same time without a flood first and then with it:
//   - the longest stretch in which the window's event loop did not turn;
//   - CPU % of one core used by the utility's threads (the console's and the sender's left out);
//   - resident memory before, at its largest during, and after the flood;
//   - how long after the flood the utility is idle again (the first 100 ms with < 2 % of a core).
// A timed scenario, run by hand: build/default/bench/flood_bench [SECONDS [RATE]]

#include "ProcStat.h"
#include "WindowUnderTest.h"
#include "simulator/ConsoleService.h"
#include "simulator/SimulatedConsole.h"
#include "simulator/UdpConsoleServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace zep;
using namespace std::chrono;
using bench::RunFor;

// CPU seconds of every thread of this process but the ones left out.
double CpuSecondsWithout(const std::set<long>& leftOut) {
    double total = 0;
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return 0;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        const long tid = std::atol(task->d_name);
        if (leftOut.count(tid)) continue;
        total += static_cast<double>(bench::CpuTicksOf(std::string("/proc/self/task/") + task->d_name + "/stat")) / ticks;
    }
    closedir(tasks);
    return total;
}

// Threads of this process named `name` (the console server's threads keep the program's name).
std::set<long> ThreadsNamed(const std::string& name) {
    std::set<long> found;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return found;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        std::string comm;
        std::getline(std::ifstream(std::string("/proc/self/task/") + task->d_name + "/comm"), comm);
        if (comm == name) found.insert(std::atol(task->d_name));
    }
    closedir(tasks);
    return found;
}

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    unsigned long long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char** argv) {
    const int floodSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const int rate = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    char dataRoot[] = "/tmp/zep-flood-bench-XXXXXX";
    if (mkdtemp(dataRoot) == nullptr) return 1;
    qputenv("ZEP_DATA_ROOT", dataRoot);
    const std::string programName = "flood-bench";
    pthread_setname_np(pthread_self(), programName.c_str()); // the console's threads take this name

    sim::ConsoleConfig config;
    sim::SimulatedConsole console(config);
    sim::ConsoleService service(console, config.faults);
    sim::UdpConsoleServer server(service);
    std::string error;
    if (!server.Start(0, error)) {
        std::printf("the simulated console did not start: %s\n", error.c_str());
        return 1;
    }
    pthread_setname_np(pthread_self(), "zep"); // the window thread counts as the utility's

    QApplication application(argc, argv);
    UtilityApp app;
    if (!app.InitEnvironment(QString::fromLatin1(ZEP_BIN_DIR "/zep"))) return 1;
    QApplication::setFont(app.normalFont());
    bench::WindowUnderTest window(app);
    UdpConsoleLink& udp = window.udp;
    if (!window.Connect(QStringLiteral("127.0.0.1:%1").arg(server.Port()))) {
        std::printf("the console was not read in time\n");
        return 1;
    }
    RunFor(seconds(1));

    std::set<long> leftOut = ThreadsNamed(programName);
    std::atomic<double> largestResident{ResidentMegabytes()};
    const double residentBefore = largestResident;
    std::atomic<uint64_t> sent{0};

    // The window's turns: a precise 2 ms timer (a zero timer would keep the loop busy by itself); the
    // longest gap between two of its runs, less its period, is the longest stall. Returns the stall
    // and the utility's CPU % over the time, with the sender running when `rateNow` > 0.
    const auto measure = [&](int rateNow, double& stallMs, double& cpuPercent) {
        std::atomic<bool> flooding{true};
        std::atomic<long> senderThread{0};
        std::thread sender([&] {
            senderThread = static_cast<long>(syscall(SYS_gettid));
            const int perStep = rateNow / 1000; // records every millisecond
            auto next = steady_clock::now();
            int steps = 0;
            while (flooding) {
                for (int i = 0; i < perStep; ++i) sent += server.SendUnsolicited(i % 2 ? 0x83 : 0x81) ? 1 : 0;
                if (++steps % 100 == 0) largestResident = std::max(largestResident.load(), ResidentMegabytes());
                next += milliseconds(1);
                std::this_thread::sleep_until(next);
            }
        });
        while (senderThread == 0) std::this_thread::sleep_for(milliseconds(1));
        leftOut.insert(senderThread);
        QElapsedTimer clock;
        clock.start();
        qint64 lastTurn = clock.nsecsElapsed();
        stallMs = 0;
        QTimer turns;
        turns.setTimerType(Qt::PreciseTimer);
        QObject::connect(&turns, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            stallMs = std::max(stallMs, static_cast<double>(now - lastTurn) / 1e6 - 2.0);
            lastTurn = now;
        });
        const double cpuBefore = CpuSecondsWithout(leftOut);
        turns.start(2);
        RunFor(seconds(floodSeconds));
        turns.stop();
        flooding = false;
        sender.join();
        cpuPercent = (CpuSecondsWithout(leftOut) - cpuBefore) / (static_cast<double>(clock.nsecsElapsed()) / 1e9) * 100.0;
    };
    double quietStallMs = 0, quietCpu = 0, floodStallMs = 0, floodCpu = 0;
    measure(0, quietStallMs, quietCpu);
    measure(rate, floodStallMs, floodCpu);

    // Idle again: the first 100 ms after the flood in which the utility used less than 2 % of a core.
    QElapsedTimer after;
    after.start();
    double idleAfterMs = -1;
    while (after.elapsed() < 10000) {
        const double cpu = CpuSecondsWithout(leftOut);
        const qint64 start = after.elapsed();
        RunFor(milliseconds(100));
        if ((CpuSecondsWithout(leftOut) - cpu) / 0.1 * 100.0 < 2.0) {
            idleAfterMs = static_cast<double>(start);
            break;
        }
    }
    std::printf("%d s connected over udp, without a flood and then with %d records/s:\n", floodSeconds, rate);
    std::printf("  window loop stalled at most %.1f ms, with the flood %.1f ms\n", quietStallMs, floodStallMs);
    std::printf("  utility CPU %.1f %% of a core, with the flood %.1f %%\n", quietCpu, floodCpu);
    std::printf("  resident memory %.1f MB before, %.1f MB at most during, %.1f MB after\n", residentBefore,
                largestResident.load(), ResidentMegabytes());
    if (idleAfterMs >= 0) {
        std::printf("  idle again %.0f ms after the flood\n", idleAfterMs);
    } else {
        std::printf("  not idle within 10 s after the flood\n");
    }
    std::printf("  records sent %llu (%.0f/s), datagrams dropped at the receive bound: %llu\n",
                static_cast<unsigned long long>(sent.load()), static_cast<double>(sent.load()) / floodSeconds,
                static_cast<unsigned long long>(udp.OverflowedDatagrams()));
    window.form->Shutdown();
    std::filesystem::remove_all(dataRoot);
    return 0;
}
