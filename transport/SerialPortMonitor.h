#pragma once
// Tells when serial devices come and go: a libudev monitor on the tty subsystem. It owns a file
// descriptor that becomes readable when something happened; the owner watches it in its own event
// loop (the utility with a QSocketNotifier on the window thread) and calls DrainEvents, then looks
// at the port list again. No thread of its own.

#include <string>

struct udev;
struct udev_monitor;

namespace zep {

class SerialPortMonitor {
public:
    SerialPortMonitor() = default;
    ~SerialPortMonitor();
    SerialPortMonitor(const SerialPortMonitor&) = delete;
    SerialPortMonitor& operator=(const SerialPortMonitor&) = delete;

    // Starts listening. The events come from the udev daemon, which announces a device once its
    // node exists; where no daemon runs (containers, minimal systems) they come from the kernel.
    // False when neither can be had.
    bool Open();
    void Close();

    // Readable when events are waiting; -1 while closed.
    int Fd() const;
    // "udev" or "kernel": where the events come from.
    const std::string& Source() const { return source_; }

    // Takes every waiting event; returns how many concerned tty devices.
    int DrainEvents();

private:
    udev* context_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    std::string source_;
};

} // namespace zep
