// The Building window's Refresh All over 32 simulated consoles and one address where nothing
// answers, against the refresh of a list with one console, in the same run: each console is asked by
// a zep-cli of its own, all at once, so the building should take about as long as one room, and the
// dead address (given up after its time-out) should hold up no live row. Then every console is backed
// up at once, and each backup is compared with that console's memory.
//   build/default/bench/buildingrefresh_bench

#include "protocol/ConfigFile.h"
#include "simulator/ConsoleFleet.h"
#include "tests/support/LoopbackPeer.h"
#include "utility/Language.h"
#include "utility/building/BuildingWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <unistd.h>

namespace {

constexpr int kConsoles = 32;

zep::BuildingWindow::Dialogs Silent() {
    zep::BuildingWindow::Dialogs dialogs;
    dialogs.fileName = [](QWidget*, bool, const QString&, const char*) { return QString(); };
    dialogs.folder = [](QWidget*, const QString&) { return QString(); };
    dialogs.question = [](QWidget*, const QString&) { return false; };
    dialogs.error = [](QWidget*, const QString&) {};
    dialogs.information = [](QWidget*, const QString&) {};
    dialogs.differences = [](QWidget*, const std::vector<zep::SettingDifference>&, const QString&) {};
    return dialogs;
}

struct Times {
    double liveMs = 0; // every console that answers has its row
    double allMs = 0;  // the refresh is over, the dead address given up
    bool ok = true;
};

Times Refresh(const std::string& list, int liveRows) {
    zep::BuildingWindow window(nullptr, QStringLiteral(ZEP_BIN_DIR "/zep-cli"), Silent());
    window.OpenList(QString::fromStdString(list));
    Times times;
    QElapsedTimer clock;
    clock.start();
    window.RefreshAll();
    const auto liveAnswered = [&] {
        for (int row = 0; row < liveRows; ++row)
            if (window.Table().Status(row).state != zep::ConsoleState::Answers) return false;
        return true;
    };
    times.ok = QTest::qWaitFor(liveAnswered, 60'000);
    times.liveMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    times.ok = QTest::qWaitFor([&] { return !window.Busy(); }, 60'000) && times.ok;
    times.allMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    return times;
}

// Backs up every console of the list into the folder; how many backups hold exactly what their
// console's memory holds, and how long it took.
int ExactBackups(zep::sim::ConsoleFleet& fleet, const std::string& list, const std::string& folder, double& ms) {
    zep::BuildingWindow window(nullptr, QStringLiteral(ZEP_BIN_DIR "/zep-cli"), Silent());
    window.OpenList(QString::fromStdString(list));
    window.SetBackupFolder(QString::fromStdString(folder));
    std::vector<int> rows(kConsoles);
    std::iota(rows.begin(), rows.end(), 0);
    QElapsedTimer clock;
    clock.start();
    window.BackUp(rows);
    if (!QTest::qWaitFor([&] { return !window.Busy(); }, 120'000)) return 0;
    ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    int exact = 0;
    for (int row = 0; row < kConsoles; ++row) {
        zep::SettingsImage image{};
        const QString path = window.Table().Status(row).newestBackup.path;
        if (path.isEmpty() ||
            zep::ApplyConfigurationFile(std::filesystem::path(path.toStdString()), "", &image).status !=
                zep::ConfigReadStatus::Applied)
            continue;
        const std::vector<uint8_t> memory = fleet.Console(static_cast<size_t>(row)).Memory().Snapshot();
        bool same = true;
        for (const zep::ConfigRegion& region : zep::kExportRegions)
            same = same && std::equal(memory.begin() + region.address, memory.begin() + region.address + region.length,
                                      zep::ImageBytesAt(image, region.address, region.length));
        exact += same ? 1 : 0;
    }
    return exact;
}

void RefreshOfABuilding(benchmark::State& state) {
    zep::sim::ConsoleFleet fleet;
    std::string error;
    if (!fleet.Start({}, kConsoles, 0, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    zep::test::LoopbackPeer dead; // a loopback port where nothing answers
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zep-building-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    setenv("ZEP_DATA_ROOT", (dir / "data").c_str(), 1); // the window remembers its list there
    const std::string building = (dir / "building.csv").string();
    std::ofstream(building) << fleet.DeviceList() << "GYM,HALL,127.0.0.1:" << dead.Port() << "\n";
    const std::string one = (dir / "one.csv").string();
    std::ofstream(one) << "site,room,address\nSIM,ROOM 01,127.0.0.1:" << fleet.FirstPort() << "\n";

    double oneMs = 0;
    double liveMs = 0;
    double allMs = 0;
    int runs = 0;
    bool ok = true;
    for (auto _ : state) {
        const Times single = Refresh(one, 1);
        const Times all = Refresh(building, kConsoles);
        oneMs += single.allMs;
        liveMs += all.liveMs;
        allMs += all.allMs;
        ok = ok && single.ok && all.ok;
        ++runs;
        state.SetIterationTime((single.allMs + all.allMs) / 1000);
    }
    double backupMs = 0;
    const int exact = ExactBackups(fleet, building, (dir / "backups").string(), backupMs);
    std::filesystem::remove_all(dir);
    if (!ok) state.SkipWithError("a refresh did not finish");
    state.counters["exact_backups"] = exact;
    state.counters["backups_ms"] = backupMs;
    state.counters["one_console_ms"] = oneMs / runs;
    state.counters["building_live_ms"] = liveMs / runs;
    state.counters["building_over_one"] = liveMs / oneMs;
    state.counters["with_dead_address_ms"] = allMs / runs;
}
BENCHMARK(RefreshOfABuilding)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    zep::SetCurrentLanguageFile(QStringLiteral(ZEP_BIN_DIR "/language/utility/English.ini"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
