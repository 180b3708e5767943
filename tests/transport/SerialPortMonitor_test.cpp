// The device monitor on a real system: a tty device event reaches the monitor's descriptor. The
// event is made by asking the kernel to announce a "change" of an existing serial line, which
// needs the right to write its uevent file; elsewhere the test is skipped.

#include "transport/SerialPortMonitor.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

// The uevent file of the first serial line whose announcement this process may ask for.
std::string WritableTtyUevent() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/tty", error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("ttyS") && !name.starts_with("ttyUSB") && !name.starts_with("ttyACM")) continue;
        const std::string uevent = entry.path().string() + "/uevent";
        if (::access(uevent.c_str(), W_OK) == 0) return uevent;
    }
    return {};
}

TEST(SerialPortMonitorTest, ATtyEventWakesTheMonitor) {
    SerialPortMonitor monitor;
    if (!monitor.Open()) GTEST_SKIP() << "no device events on this machine";
    ASSERT_GE(monitor.Fd(), 0);
    const std::string uevent = WritableTtyUevent();
    if (uevent.empty()) GTEST_SKIP() << "no serial line whose events this user may ask for";
    monitor.DrainEvents();
    std::ofstream(uevent) << "change";
    int events = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (events == 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd entry{monitor.Fd(), POLLIN, 0};
        if (::poll(&entry, 1, 100) > 0) events += monitor.DrainEvents();
    }
    EXPECT_GT(events, 0) << "events from " << monitor.Source();
    monitor.Close();
    EXPECT_EQ(monitor.Fd(), -1);
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
