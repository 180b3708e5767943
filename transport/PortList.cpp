/*
 * Gives serial lines COM numbers and lists them. A kernel name's prefix and index make the number
 * (ttyS0 is COM1, ttyUSB2 is COM35). A map of "COMn=path" entries, set by the program or read from
 * ZEP_SERIAL_PORT_MAP, can override it. EnumeratePorts merges mapped entries with the devices a
 * port source or udev reports, and remembers the resulting numbers so PortSetChanged can tell
 * whether the set changed since the previous call. All shared settings sit in one function-local
 * state behind one mutex.
 */
#include "transport/PortList.h"

#include <dirent.h>
#include <libudev.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <strings.h>

namespace zep {
namespace {

// Kinds of serial device and the first COM number of each; 32 numbers per kind.
struct DeviceKind {
    std::string_view prefix;
    int firstPort;
};
// Each kind owns 32 consecutive numbers: ttyS 1–32, ttyUSB 33–64, ttyACM 65–96, ttyAMA 97–128.
constexpr std::array<DeviceKind, 4> kDeviceKinds{{
    {"ttyS", 1},     // on-board UARTs: ttyS0 is COM1
    {"ttyUSB", 33},  // USB serial adapters
    {"ttyACM", 65},  // USB modems and CDC-ACM devices
    {"ttyAMA", 97},  // ARM on-chip UARTs
}};
constexpr int kPortsPerKind = 32;
constexpr const char* kPortMapVariable = "ZEP_SERIAL_PORT_MAP";

// programMap, when set, replaces the environment's map entirely; lastNumbers and setChanged belong
// to EnumeratePorts.
struct PortListState {
    std::mutex lock;
    std::optional<std::vector<SerialPortEntry>> programMap; // set by SetPortMap / AddPortMapping
    PortSource source;
    std::vector<int> lastNumbers; // of the previous enumeration; {-1} when it failed
    bool setChanged = false;
};

PortListState& State() {
    static PortListState state;
    return state;
}

// The whole text must be a number: "12abc", "" and out-of-range values fail. from_chars accepts a
// leading minus, which callers range-check.
bool ParseNumber(std::string_view text, int& value) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool EnvironmentFlag(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && std::string_view(value) == "1";
}

std::string Property(udev_device* device, const char* name) {
    const char* value = udev_device_get_property_value(device, name);
    return value ? value : "";
}

// Prefers the database model name, then ID_MODEL with underscores as spaces ("USB_Serial" becomes
// "USB Serial"). After that comes a generic name for ttyS lines, and finally the kernel name.
std::string DescriptionOf(udev_device* device, std::string_view kernelName) {
    std::string description = Property(device, "ID_MODEL_FROM_DATABASE");
    if (description.empty()) {
        description = Property(device, "ID_MODEL");
        std::replace(description.begin(), description.end(), '_', ' ');
    }
    if (description.empty() && kernelName.starts_with("ttyS")) description = "Communications Port";
    if (description.empty()) description = std::string(kernelName);
    return description;
}

// A ttyS line the kernel registered without a UART behind it reports type 0 (unknown port).
bool IsPhantomUart(udev_device* device, std::string_view kernelName) {
    if (!kernelName.starts_with("ttyS")) return false;
    const char* type = udev_device_get_sysattr_value(device, "type");
    return type != nullptr && std::string_view(type) == "0";
}

// An installed source wins. Otherwise ZEP_SERIAL_PORTS_MAPPED_ONLY set to "1" reports no present
// ports, leaving only the map, and failing that udev is asked. A negative count means failure and
// empties the list.
std::vector<SerialPortEntry> ListPresentPorts(int& count) {
    std::vector<SerialPortEntry> ports;
    PortSource source;
    {
        std::lock_guard guard(State().lock);
        source = State().source;
    }
    if (source) {
        count = source(ports);
    } else if (EnvironmentFlag("ZEP_SERIAL_PORTS_MAPPED_ONLY")) {
        count = 0;
    } else {
        count = EnumerateUdevPorts(ports);
    }
    if (count < 0) ports.clear();
    return ports;
}

} // namespace

// The first matching prefix decides: "ttyUSB2" gives 33 + 2 = 35. "ttyS32" (index beyond 31),
// "ttyS-1", "ttySx" and any unknown prefix give 0.
int PortNumberForKernelName(std::string_view kernelName) {
    for (const DeviceKind& kind : kDeviceKinds) {
        if (!kernelName.starts_with(kind.prefix)) continue;
        int index = 0;
        if (!ParseNumber(kernelName.substr(kind.prefix.size()), index)) return 0;
        return index >= 0 && index < kPortsPerKind ? kind.firstPort + index : 0;
    }
    return 0;
}

// The inverse: 35 gives "/dev/ttyUSB2", and a number outside all four ranges gives an empty path.
std::string KernelDevicePathForPort(int portNumber) {
    for (const DeviceKind& kind : kDeviceKinds) {
        if (portNumber >= kind.firstPort && portNumber < kind.firstPort + kPortsPerKind)
            return "/dev/" + std::string(kind.prefix) + std::to_string(portNumber - kind.firstPort);
    }
    return "";
}

// Entries are split at ';' and empty ones are skipped. Each must be "COM" in any case, digits
// within the port range, '=' and a non-empty path. So "comN=/dev/ttyX;;junk" gives one entry with
// the path also as its description, and "junk" goes to malformed when a list is passed. Duplicates
// are kept in order.
std::vector<SerialPortEntry> ParsePortMap(std::string_view text, std::vector<std::string>* malformed) {
    std::vector<SerialPortEntry> entries;
    while (!text.empty()) {
        const size_t end = std::min(text.find(';'), text.size());
        const std::string_view entry = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (entry.empty()) continue;
        const size_t equals = entry.find('=');
        int number = 0;
        const bool wellFormed = equals != std::string_view::npos && equals >= 4 && equals + 1 < entry.size() &&
                                strncasecmp(entry.data(), "COM", 3) == 0 &&
                                ParseNumber(entry.substr(3, equals - 3), number) && number >= kFirstPortNumber &&
                                number <= kLastPortNumber;
        if (!wellFormed) {
            if (malformed != nullptr) malformed->emplace_back(entry);
            continue;
        }
        const std::string path(entry.substr(equals + 1));
        entries.push_back({number, path, path});
    }
    return entries;
}

std::vector<std::string> MalformedPortMapEntries() {
    std::vector<std::string> malformed;
    if (const char* text = std::getenv(kPortMapVariable)) ParsePortMap(text, &malformed);
    return malformed;
}

void SetPortMap(std::string_view text) {
    std::lock_guard guard(State().lock);
    if (text.empty())
        State().programMap.reset();
    else
        State().programMap = ParsePortMap(text);
}

// A program map, even one that parsed to nothing, hides the environment variable; otherwise the
// variable is parsed anew on each call.
std::vector<SerialPortEntry> PortMap() {
    {
        std::lock_guard guard(State().lock);
        if (State().programMap) return *State().programMap;
    }
    const char* text = std::getenv(kPortMapVariable);
    return text ? ParsePortMap(text) : std::vector<SerialPortEntry>{};
}

// The new mapping goes first, and EnumeratePorts keeps the first entry per number, so it overrides
// an earlier one for that number. The current map, possibly the environment's, becomes the program
// map.
void AddPortMapping(int portNumber, std::string devicePath) {
    std::vector<SerialPortEntry> map = PortMap();
    map.insert(map.begin(), {portNumber, devicePath, devicePath});
    std::lock_guard guard(State().lock);
    State().programMap = std::move(map);
}

void SetPortSource(PortSource source) {
    std::lock_guard guard(State().lock);
    State().source = std::move(source);
}

// Returns how many lines it appended, or -1 when udev or its fallback enumeration fails.
int EnumerateUdevPorts(std::vector<SerialPortEntry>& list) {
    const std::unique_ptr<udev, decltype(&udev_unref)> context(udev_new(), udev_unref);
    if (!context) return -1;
    // Only the tty devices a COM number stands for, by their kernel name. A machine has dozens of
    // virtual terminals and pseudo-terminals besides; udev's enumeration of the whole tty class
    // resolved every one of them and took most of the utility's start. The class folder lists the
    // names; udev is asked about the few that may be serial lines.
    std::vector<std::string> names;
    if (DIR* folder = opendir("/sys/class/tty")) {
        while (const dirent* entry = readdir(folder))
            if (PortNumberForKernelName(entry->d_name) != 0) names.emplace_back(entry->d_name);
        closedir(folder);
    } else {
        const std::unique_ptr<udev_enumerate, decltype(&udev_enumerate_unref)> enumeration(
            udev_enumerate_new(context.get()), udev_enumerate_unref);
        if (!enumeration || udev_enumerate_add_match_subsystem(enumeration.get(), "tty") < 0 ||
            udev_enumerate_scan_devices(enumeration.get()) < 0)
            return -1;
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration.get())) {
            const std::string_view syspath = udev_list_entry_get_name(entry);
            // When no '/' is found, npos + 1 wraps to 0, so the whole name is taken.
            const std::string_view name = syspath.substr(syspath.rfind('/') + 1);
            if (PortNumberForKernelName(name) != 0) names.emplace_back(name);
        }
    }
    // Sorted as text, so ttyS10 comes before ttyS2; EnumeratePorts orders by number later.
    std::sort(names.begin(), names.end());
    int count = 0;
    for (const std::string& name : names) {
        const std::unique_ptr<udev_device, decltype(&udev_device_unref)> device(
            udev_device_new_from_subsystem_sysname(context.get(), "tty", name.c_str()), udev_device_unref);
        if (!device) continue;
        const char* kernelName = udev_device_get_sysname(device.get());
        const char* node = udev_device_get_devnode(device.get());
        // Virtual terminals and consoles have no parent device; real serial lines do.
        if (!kernelName || !node || !udev_device_get_parent(device.get())) continue;
        const int number = PortNumberForKernelName(kernelName);
        if (number == 0 || IsPhantomUart(device.get(), kernelName)) continue;
        list.push_back({number, node, DescriptionOf(device.get(), kernelName)});
        ++count;
    }
    return count;
}

// Mapped entries come first, one per number. Present devices follow unless their number or path is
// already listed, and then the list is sorted by number. With COM33 mapped to a by-id path while
// ttyUSB0 and ttyS0 are present, the result is COM1 at /dev/ttyS0 and COM33 at the mapped path. On
// failure the list stays empty and the count negative.
int EnumeratePorts(std::vector<SerialPortEntry>& list) {
    int count = 0;
    std::vector<SerialPortEntry> present = ListPresentPorts(count);
    list.clear();
    if (count >= 0) {
        const std::vector<SerialPortEntry> map = PortMap();
        for (const SerialPortEntry& mapped : map) {
            const bool numberTaken = std::any_of(list.begin(), list.end(), [&](const SerialPortEntry& known) {
                return known.portNumber == mapped.portNumber;
            });
            if (!numberTaken) list.push_back(mapped);
        }
        // A mapped device keeps its mapped number; a mapped number hides the device that had it.
        for (SerialPortEntry& port : present) {
            const bool shadowed = std::any_of(list.begin(), list.end(), [&](const SerialPortEntry& known) {
                return known.portNumber == port.portNumber || known.devicePath == port.devicePath;
            });
            if (!shadowed) list.push_back(std::move(port));
        }
        std::stable_sort(list.begin(), list.end(), [](const SerialPortEntry& a, const SerialPortEntry& b) {
            return a.portNumber < b.portNumber;
        });
        count = static_cast<int>(list.size());
    }
    std::vector<int> numbers;
    // A failure is recorded as {-1}, so moving between failure and an empty set also counts as a
    // change. The first call compares with an empty list.
    if (count < 0) numbers.push_back(-1);
    for (const SerialPortEntry& port : list) numbers.push_back(port.portNumber);
    std::lock_guard guard(State().lock);
    State().setChanged = numbers != State().lastNumbers;
    State().lastNumbers = std::move(numbers);
    return count;
}

bool PortSetChanged() {
    std::lock_guard guard(State().lock);
    return State().setChanged;
}

// A port's number comes from its kernel name, so the kernel name alone says where a number is: a
// named port is opened directly, without walking every serial device of the machine first.
std::string DevicePathForPort(int portNumber) {
    for (const SerialPortEntry& mapped : PortMap())
        if (mapped.portNumber == portNumber) return mapped.devicePath;
    return KernelDevicePathForPort(portNumber);
}

// The map decides first. Otherwise only /dev paths are read by kernel name: "/dev/ttyACM1" gives
// 65 + 1 = 66.
int PortNumberForDevice(std::string_view devicePath) {
    for (const SerialPortEntry& mapped : PortMap())
        if (mapped.devicePath == devicePath) return mapped.portNumber;
    if (!devicePath.starts_with("/dev/")) return 0;
    return PortNumberForKernelName(devicePath.substr(5));
}

// A failed enumeration (negative count) offers every number in the port range. The remembered port
// is selected when listed, and 0 never matches; otherwise the first item is chosen. With no items
// the selection keeps its defaults.
PortComboFill FillPortComboFrom(int count, const std::vector<SerialPortEntry>& ports, int rememberedPort) {
    PortComboFill fill;
    const auto add = [&fill](int number) { fill.items.push_back({"COM" + std::to_string(number), number}); };
    if (count < 0) {
        for (int number = kFirstPortNumber; number <= kLastPortNumber; ++number) add(number);
    } else {
        for (const SerialPortEntry& port : ports) add(port.portNumber);
    }
    for (size_t i = 0; i < fill.items.size(); ++i) {
        if (rememberedPort != 0 && fill.items[i].portNumber == rememberedPort) {
            fill.selectedIndex = static_cast<int>(i);
            break;
        }
    }
    if (fill.selectedIndex < 0 && !fill.items.empty()) fill.selectedIndex = 0;
    if (fill.selectedIndex >= 0) fill.selectedPort = fill.items[static_cast<size_t>(fill.selectedIndex)].portNumber;
    return fill;
}

PortComboFill FillPortCombo(int rememberedPort) {
    std::vector<SerialPortEntry> ports;
    const int count = EnumeratePorts(ports);
    return FillPortComboFrom(count, ports, rememberedPort);
}

std::vector<uint8_t> PortNumbers() {
    std::vector<SerialPortEntry> ports;
    std::vector<uint8_t> numbers;
    // As in the combo, a failed enumeration yields every number in the port range rather than
    // none.
    if (EnumeratePorts(ports) < 0) {
        for (int number = kFirstPortNumber; number <= kLastPortNumber; ++number)
            numbers.push_back(static_cast<uint8_t>(number));
        return numbers;
    }
    for (const SerialPortEntry& port : ports) numbers.push_back(static_cast<uint8_t>(port.portNumber));
    return numbers;
}

} // namespace zep
