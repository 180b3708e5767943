/*
 * Sets up a libudev netlink monitor filtered to the tty subsystem and hands its descriptor to the
 * owner's event loop; DrainEvents then logs and releases every waiting device event. Open chooses
 * the udev source only when the daemon's control socket exists, and any failure in the setup
 * releases what was made, so Fd reports -1 afterwards.
 */
#include "transport/SerialPortMonitor.h"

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

SerialPortMonitor::~SerialPortMonitor() {
    Close();
}

bool SerialPortMonitor::Open() {
    // Closing first lets Open be called again without keeping a context or monitor from an earlier
    // call.
    Close();
    context_ = udev_new();
    if (context_ == nullptr) return false;
    source_ = UdevDaemonRuns() ? "udev" : "kernel";
    monitor_ = udev_monitor_new_from_netlink(context_, source_.c_str());
    if (monitor_ == nullptr ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
        DebugLog(true, "SerialPortMonitor: no %s device events\n", source_.c_str());
        // Close also releases the context made above, leaving both pointers null.
        Close();
        return false;
    }
    DebugLog(true, "SerialPortMonitor: watching tty devices (%s events)\n", source_.c_str());
    return true;
}

void SerialPortMonitor::Close() {
    // The pointers are nulled after release, so a second Close, or the destructor after a failed
    // Open, does nothing more.
    if (monitor_ != nullptr) udev_monitor_unref(monitor_);
    if (context_ != nullptr) udev_unref(context_);
    monitor_ = nullptr;
    context_ = nullptr;
}

int SerialPortMonitor::Fd() const {
    return monitor_ != nullptr ? udev_monitor_get_fd(monitor_) : -1;
}

int SerialPortMonitor::DrainEvents() {
    if (monitor_ == nullptr) return 0;
    int count = 0;
    // The monitor's socket is non-blocking: receiving stops when nothing is left.
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        const char* action = udev_device_get_action(device);
        const char* name = udev_device_get_sysname(device);
        DebugLog(true, "SerialPortMonitor: %s %s\n", action ? action : "?", name ? name : "?");
        // Each received device holds a reference that is dropped here; every event is counted, and
        // the tty filter set in Open decides which events arrive.
        udev_device_unref(device);
        ++count;
    }
    return count;
}

} // namespace zep
