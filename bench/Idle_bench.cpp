// How quiet a connected utility is while nothing happens, and how long a disconnect or closing the
// window keeps the window from answering. The real main window (offscreen) is connected to
// zep-console-sim in its own process, once over UDP and once over a pseudo-terminal at 115200 baud:
//   - idle: wake-ups per second (context switches of every thread of this process) and CPU % of one
//     core, over SECONDS (30 unless given as the first argument);
//   - disconnect click and window close: the longest stretch in which the window's event loop did
//     not run, and the time until the goodbye was done (the link detached, the window gone).
// A timed scenario, run by hand: build/default/bench/idle_bench [SECONDS]

#include "WindowUnderTest.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace zep;
using bench::RunFor;
using bench::RunUntil;

// zep-console-sim in a process of its own, so its threads do not count as the utility's.
class Simulator {
public:
    explicit Simulator(const std::vector<std::string>& arguments) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return;
        std::vector<std::string> all{std::string(ZEP_BIN_DIR) + "/zep-console-sim"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            std::vector<char*> argv;
            for (std::string& argument : all) argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        stdout_ = out[0];
    }
    ~Simulator() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (stdout_ >= 0) close(stdout_);
    }

    // "zep-console-sim listening on udp 127.0.0.1:PORT" or "... on pty /dev/pts/N": the last word.
    std::string Where() {
        std::string line;
        char c = 0;
        pollfd ready{stdout_, POLLIN, 0};
        while (poll(&ready, 1, 10000) > 0 && read(stdout_, &c, 1) == 1 && c != '\n') line.push_back(c);
        const size_t blank = line.rfind(' ');
        return blank == std::string::npos ? std::string() : line.substr(blank + 1);
    }

private:
    pid_t pid_ = -1;
    int stdout_ = -1;
};

// Voluntary context switches of every thread of this process, by thread: each one is a thread going
// to sleep until something wakes it, so between two samples they count the wake-ups. (Being put
// aside for another process is not counted: on a busy machine that says nothing about this program.)
struct ThreadWakeUps {
    std::string name;
    uint64_t count = 0;
};
std::map<std::string, ThreadWakeUps> WakeUpsByThread() {
    std::map<std::string, ThreadWakeUps> threads;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return threads;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        const std::string folder = std::string("/proc/self/task/") + task->d_name;
        ThreadWakeUps& thread = threads[task->d_name];
        std::getline(std::ifstream(folder + "/comm"), thread.name);
        std::ifstream status(folder + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                thread.count = std::strtoull(line.c_str() + line.find(':') + 1, nullptr, 10);
        }
    }
    closedir(tasks);
    return threads;
}

// Wake-ups between two samples, and the threads that woke most. A thread that ended in between
// (Qt ends idle pool threads after 30 s) is left out.
std::pair<uint64_t, std::string> WakeUpsBetween(const std::map<std::string, ThreadWakeUps>& before,
                                                const std::map<std::string, ThreadWakeUps>& after) {
    uint64_t total = 0;
    std::vector<std::pair<uint64_t, std::string>> busiest;
    for (const auto& [id, thread] : after) {
        const auto earlier = before.find(id);
        const uint64_t woke = thread.count - (earlier != before.end() ? earlier->second.count : 0);
        total += woke;
        busiest.emplace_back(woke, thread.name);
    }
    std::sort(busiest.rbegin(), busiest.rend());
    std::string names;
    for (size_t i = 0; i < busiest.size() && i < 3 && busiest[i].first > 0; ++i)
        names += (names.empty() ? "" : ", ") + busiest[i].second + " " + std::to_string(busiest[i].first);
    return {total, names};
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs action() from inside the event loop and follows the loop until finished() holds: returns the
// longest time the loop did not turn, and when finished() first held (both in ms).
struct Responsiveness {
    double longestBlockMs = 0;
    double finishedAfterMs = -1;
};
Responsiveness Follow(const std::function<void()>& action, const std::function<bool()>& finished) {
    Responsiveness result;
    QElapsedTimer clock;
    clock.start();
    qint64 lastTurn = clock.nsecsElapsed();
    QTimer turns; // a zero timer runs on every turn of the loop
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        result.longestBlockMs = std::max(result.longestBlockMs, static_cast<double>(now - lastTurn) / 1e6);
        lastTurn = now;
        if (result.finishedAfterMs < 0 && finished()) result.finishedAfterMs = static_cast<double>(now) / 1e6;
    });
    turns.start(0);
    QTimer::singleShot(0, action);
    RunUntil([&] { return result.finishedAfterMs >= 0; }, std::chrono::seconds(10));
    turns.stop();
    return result;
}

void Measure(UtilityApp& app, const char* name, const QString& portText, int seconds) {
    bench::WindowUnderTest window(app);
    ConsoleFunctions& function = window.function;
    MainForm* form = window.form;
    MainWindow& frame = window.frame;
    QPushButton* button = &window.ConnectButton();
    const auto connect = [&] { return window.Connect(portText); };
    if (!connect()) {
        std::printf("%s: the console was not read in time\n", name);
        return;
    }
    RunFor(std::chrono::seconds(1)); // the replies after the read-all settle

    const auto threadsBefore = WakeUpsByThread();
    const double cpuBefore = CpuSeconds();
    QElapsedTimer idle;
    idle.start();
    RunFor(std::chrono::seconds(seconds));
    const double elapsed = static_cast<double>(idle.nsecsElapsed()) / 1e9;
    const double cpuPercent = (CpuSeconds() - cpuBefore) / elapsed * 100.0;
    const auto [wakeUps, busiest] = WakeUpsBetween(threadsBefore, WakeUpsByThread());
    std::printf("%s: idle %.0f s: %.1f wake-ups/s, %.3f %% of a core (most: %s)\n", name, elapsed,
                static_cast<double>(wakeUps) / elapsed, cpuPercent, busiest.c_str());

    const Responsiveness disconnect =
        Follow([&] { button->click(); }, [&] { return function.ActiveLink() == nullptr; });
    std::printf("%s: disconnect click: window blocked at most %.0f ms, goodbye done after %.0f ms\n", name,
                disconnect.longestBlockMs, disconnect.finishedAfterMs);

    if (!connect()) {
        std::printf("%s: the console was not read again in time\n", name);
        return;
    }
    const Responsiveness close = Follow([&] { frame.close(); }, [&] { return !frame.isVisible(); });
    std::printf("%s: closing the window: window blocked at most %.0f ms, closed after %.0f ms\n", name,
                close.longestBlockMs, close.finishedAfterMs);
    form->Shutdown();
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    char dataRoot[] = "/tmp/zep-idle-bench-XXXXXX";
    if (mkdtemp(dataRoot) == nullptr) return 1;
    qputenv("ZEP_DATA_ROOT", dataRoot); // the language choice is remembered here, not in the user's folder

    QApplication application(argc, argv);
    UtilityApp app;
    if (!app.InitEnvironment(QString::fromLatin1(ZEP_BIN_DIR "/zep"))) return 1;
    QApplication::setFont(app.normalFont());

    {
        Simulator console({"--port", "0"});
        Measure(app, "udp", QString::fromStdString(console.Where()), seconds);
    }
    {
        Simulator console({"--pty", "--baud", "115200"});
        const std::string pty = console.Where();
        setenv("ZEP_SERIAL_PORT_MAP", ("COM7=" + pty).c_str(), 1);
        Measure(app, "pty", QStringLiteral("COM7"), seconds);
    }
    std::filesystem::remove_all(dataRoot);
    return 0;
}
