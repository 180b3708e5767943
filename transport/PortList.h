#pragma once
// The machine's serial ports under the "COM%d" numbers the users know. Each serial device gets a
// stable number from its kernel name (ttyS0 is COM1, USB and ACM adapters lie above); a map in the
// environment variable ZEP_SERIAL_PORT_MAP ("COM7=/dev/pts/5;COM8=/dev/ttyUSB3") or set by the
// program gives any device path a number of its own, which is how a pseudo-terminal becomes a port.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zep {

constexpr int kFirstPortNumber = 1;
constexpr int kLastPortNumber = 255;

struct SerialPortEntry {
    int portNumber = 0;
    std::string devicePath;  // e.g. /dev/ttyUSB0
    std::string description; // e.g. "FT232R USB UART"
};

// The COM number of a kernel device name ("ttyS0" → 1, "ttyUSB2" → 35, "ttyACM0" → 65), or 0 when
// the name belongs to no known kind of serial device.
int PortNumberForKernelName(std::string_view kernelName);
// The inverse: "/dev/ttyS0" for 1, "" for a number no known kind of device uses.
std::string KernelDevicePathForPort(int portNumber);

// Parses "COM7=/dev/pts/5;COM8=..." (COM in any case, numbers 1..255). Malformed entries are
// skipped; when `malformed` is given they are added to it as written. Empty entries are no fault.
std::vector<SerialPortEntry> ParsePortMap(std::string_view text, std::vector<std::string>* malformed = nullptr);
// The entries of ZEP_SERIAL_PORT_MAP that ParsePortMap skips, as written (empty when it is unset).
std::vector<std::string> MalformedPortMapEntries();

// The map in force: what SetPortMap gave, else ZEP_SERIAL_PORT_MAP. An empty text clears a map set
// by the program (the environment's map applies again).
void SetPortMap(std::string_view text);
std::vector<SerialPortEntry> PortMap();
// Adds one mapping in front of the others (zep-cli --port DEVICE).
void AddPortMapping(int portNumber, std::string devicePath);

// Where the ports come from: libudev by default. Tests install their own source; with
// ZEP_SERIAL_PORTS_MAPPED_ONLY=1 only the mapped ports are listed, so a search never touches the
// machine's real ports. A source returns the count, or -1 when it cannot enumerate.
using PortSource = std::function<int(std::vector<SerialPortEntry>& list)>;
void SetPortSource(PortSource source); // an empty source restores libudev
int EnumerateUdevPorts(std::vector<SerialPortEntry>& list);

// The ports present, mapped ones included and taking precedence, sorted by port number (stable).
// Returns the count, or -1 when the ports cannot be enumerated (callers then offer 1..255). Remembers
// whether the set of port numbers differs from the previous enumeration.
int EnumeratePorts(std::vector<SerialPortEntry>& list);
// Whether the last enumeration found other port numbers than the one before it. The set counts, not
// the count: one adapter swapped for another between two looks is a change.
bool PortSetChanged();

// Device path to open for a port number: the map, then the enumerated ports, then the kernel name.
// Empty when the number names no device.
std::string DevicePathForPort(int portNumber);
// Port number of a device path (map, enumeration, kernel name), 0 when it has none.
int PortNumberForDevice(std::string_view devicePath);

// The port list of the main form without the widget: one item "COM%d" per port (1..255 when the
// ports cannot be enumerated), and which one to select.
struct PortComboItem {
    std::string text; // "COM%d"
    int portNumber = 0;
};
struct PortComboFill {
    std::vector<PortComboItem> items;
    int selectedIndex = -1; // into items; -1 only when there are none
    int selectedPort = 0;   // 0 when nothing is selected
};
// rememberedPort: the port number of the selection before the refresh (0 for none).
PortComboFill FillPortCombo(int rememberedPort);
// The same choice made over a given enumeration result (count -1 = enumeration failed).
PortComboFill FillPortComboFrom(int count, const std::vector<SerialPortEntry>& ports, int rememberedPort);

// The port numbers of the search, ascending: the enumerated ports, or 1..255 when enumeration fails.
std::vector<uint8_t> PortNumbers();

} // namespace zep
