#pragma once
// What the agent's tests share: a Qt application, waiting while Qt runs, the settings file, and
// the simulated console as a separate process on loopback (started with fork and exec, not
// QProcess: see support/ChildProcess.h).

#include "agent/PowerOff.h"
#include "common/AdapterSurvey.h"
#include "common/HardwareAddress.h"
#include "support/BuildTree.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zep::test {

using namespace std::chrono_literals;

inline void EnsureQtApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "agent_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own globals may already be gone.
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
}

// Runs Qt's events until the condition holds or the time is up.
inline bool Until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

inline void Pump(std::chrono::milliseconds duration) {
    Until([] { return false; }, duration);
}

inline std::string BinDir() {
    const char* dir = std::getenv("ZEP_BIN_DIR");
    return dir != nullptr && dir[0] != '\0' ? dir : test::BuildFolder("bin").string();
}

struct AgentIni {
    std::string sysHaid = "00:11:22:33:44:55";
    std::string wolHaid = "02:FC:00:00:00:01";
    int wolPort = 9;
    int offTime = 10;
    uint16_t targetPort = 0;
    std::string runProg;
    std::string runHwnd;

    std::string Text() const {
        return "[DEFAULT]\nSYS_HAID=" + sysHaid + "\nWOL_HAID=" + wolHaid + "\nWOL_PORT=" + std::to_string(wolPort) +
               "\nOFF_TIME=" + std::to_string(offTime) + "\nRUN_PROG=" + runProg + "\nRUN_HWND=" + runHwnd +
               "\nTARGET_ADDR=127.0.0.1\nTARGET_PORT=" + std::to_string(targetPort) + "\n";
    }
};

// This PC as far as the adapter check sees it: one adapter with the given address.
class OneAdapterNetwork : public NetworkSource {
public:
    explicit OneAdapterNetwork(const HardwareAddress& address) : address_(address) {}
    int ReadParameters(NetworkParameters& parameters) const override {
        parameters.hostName = "classroom-pc";
        return 0;
    }
    int ReadAdapters(std::vector<NetworkAdapter>& adapters) const override {
        NetworkAdapter adapter;
        adapter.name = "eth0";
        adapter.type = kAdapterEthernet;
        adapter.hardwareAddress.assign(address_.begin(), address_.end());
        adapter.addresses = {{"192.168.0.10", "255.255.255.0"}};
        adapter.gateways = {"192.168.0.1"};
        adapters = {adapter};
        return 0;
    }

private:
    HardwareAddress address_;
};

class RecordingPowerOff : public PowerOff {
public:
    PowerOffResult ShutDownPc() override {
        ++calls;
        if (refusal.isEmpty() || (refusals >= 0 && calls > refusals)) return {true, {}};
        return {false, refusal};
    }
    int calls = 0;
    QString refusal;   // empty: accepted
    int refusals = -1; // with a refusal: how many calls are refused before one is accepted; -1 all
};

// zep-console-sim with its agent side on a free loopback port, driven through its standard input.
class SimulatorProcess {
public:
    ~SimulatorProcess() {
        if (process_) process_->Write("quit\n"); // then ended and waited for by its destructor
    }

    bool Start(const QStringList& arguments) {
        std::vector<std::string> all{"--agent-port", "0"};
        for (const QString& argument : arguments) all.push_back(argument.toStdString());
        process_ = std::make_unique<ChildProcess>(BinDir() + "/zep-console-sim", all);
        for (int lines = 0; lines < 2; ++lines) {
            const QString line = QString::fromStdString(process_->ReadLine());
            const qsizetype at = line.indexOf("agent side on udp 127.0.0.1:");
            if (at >= 0) {
                port_ = static_cast<uint16_t>(line.mid(line.lastIndexOf(':') + 1).trimmed().toUInt());
                return port_ != 0;
            }
        }
        ADD_FAILURE() << "zep-console-sim did not start from " << BinDir();
        return false;
    }

    uint16_t Port() const { return port_; }

    void Command(const char* line) { process_->Write(std::string(line) + "\n"); }

    // "agent status": searches, polls, countdown frames, last countdown seconds.
    std::array<int, 4> Status() {
        Command("agent status");
        const QStringList words = QString::fromStdString(process_->ReadLine()).split(' ', Qt::SkipEmptyParts);
        if (words.size() < 9) return {-1, -1, -1, -1};
        return {words[2].toInt(), words[4].toInt(), words[6].toInt(), words[8].toInt()};
    }

private:
    std::unique_ptr<ChildProcess> process_;
    uint16_t port_ = 0;
};

} // namespace zep::test
