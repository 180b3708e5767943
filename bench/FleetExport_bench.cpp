// Exporting a whole building at once: zep-cli --list over 32 simulated consoles with --jobs 32, next
// to the export of one console in the same run. The work is waiting on the wire (each console's
// read-all is paced by its link), not the CPU, so a building should take about as long as one room.

#include "simulator/ConsoleFleet.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kConsoles = 32;

std::string ZepCli() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "zep-cli").string();
}

// Runs zep-cli with the arguments, its output discarded; the exit code, or -1.
int RunZepCli(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), ZepCli());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double MillisecondsOf(const std::vector<std::string>& arguments, bool& ok) {
    const auto start = std::chrono::steady_clock::now();
    ok = RunZepCli(arguments) == 0 && ok;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void ExportOfABuilding(benchmark::State& state) {
    zep::sim::ConsoleFleet fleet;
    std::string error;
    if (!fleet.Start({}, kConsoles, 0, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zep-fleet-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string list = (dir / "building.csv").string();
    std::ofstream(list) << fleet.DeviceList();
    const std::string one = "127.0.0.1:" + std::to_string(fleet.FirstPort());

    double singleMs = 0;
    double buildingMs = 0;
    int runs = 0;
    bool ok = true;
    for (auto _ : state) {
        singleMs += MillisecondsOf({"--ip", one, "export", (dir / "one.cfg").string()}, ok);
        buildingMs += MillisecondsOf(
            {"--list", list, "--jobs", std::to_string(kConsoles), "export", (dir / "all").string()}, ok);
        ++runs;
    }
    std::filesystem::remove_all(dir);
    if (!ok) state.SkipWithError("an export failed");
    state.counters["one_console_ms"] = singleMs / runs;
    state.counters["building_ms"] = buildingMs / runs;
    state.counters["building_over_one"] = buildingMs / singleMs;
}
BENCHMARK(ExportOfABuilding)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
