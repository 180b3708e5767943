/*
 * Watches the kernel's tty devices through libudev, taking events from the udev daemon when its
 * control socket exists and raw kernel events otherwise. Open builds the context and monitor and
 * must succeed before Fd gives a descriptor the caller can poll; DrainEvents then logs and counts
 * what arrived without keeping any device. Close can run again at any time, since it nulls both
 * handles.
 */
#include "transport/PortMonitor.h"

#include "common/DebugLog.h"

#include <libudev.h>

#include <sys/stat.h>

namespace zep {
namespace {

// The udev daemon leaves its control socket here while it runs.
bool UdevDaemonRuns() {
    struct stat info {};
    return ::stat("/run/udev/control", &info) == 0;
}

} // namespace

CPortMonitor::~CPortMonitor() {
    Close();
}

bool CPortMonitor::Open() {
    // Reopening first drops any monitor and context left from an earlier Open.
    Close();
    context_ = udev_new();
    if (context_ == nullptr) return false;
    source_ = UdevDaemonRuns() ? "udev" : "kernel";
    monitor_ = udev_monitor_new_from_netlink(context_, source_.c_str());
    if (monitor_ == nullptr ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
        DebugLog(true, "CPortMonitor: no %s device events\n", source_.c_str());
        Close();
        return false;
    }
    DebugLog(true, "CPortMonitor: watching tty devices (%s events)\n", source_.c_str());
    return true;
}

void CPortMonitor::Close() {
    if (monitor_ != nullptr) udev_monitor_unref(monitor_);
    if (context_ != nullptr) udev_unref(context_);
    monitor_ = nullptr;
    context_ = nullptr;
}

int CPortMonitor::Fd() const {
    return monitor_ != nullptr ? udev_monitor_get_fd(monitor_) : -1;
}

int CPortMonitor::DrainEvents() {
    // Returns 0 when Open has not succeeded, so callers need not check first.
    if (monitor_ == nullptr) return 0;
    int count = 0;
    // The monitor's socket is non-blocking: receiving stops when nothing is left.
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        const char* action = udev_device_get_action(device);
        const char* name = udev_device_get_sysname(device);
        DebugLog(true, "CPortMonitor: %s %s\n", action ? action : "?", name ? name : "?");
        udev_device_unref(device);
        ++count;
    }
    return count;
}

} // namespace zep
