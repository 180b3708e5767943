/*
 * Edits the settings memory and device record the simulated console reports from: the factory
 * network block, the addresses in use, light outputs, door locks, and the status and fault bytes
 * that standard-input commands change. The Set functions write through
 * SimulatedConsole::SetDeviceRecordByte and return the unsolicited reply codes that announce each
 * change. RunStatusCommand parses a line and passes those codes on. Functions taking
 * DeviceRecordBytes edit a record the caller owns and send nothing.
 */
#include "simulator/ReportedState.h"

#include "simulator/ConsoleMemory.h"
#include "simulator/SimulatedConsole.h"

#include <algorithm>
#include <cstdio>

namespace zep::sim {
namespace {

// Keeps this record type the same size as the console's own record.
static_assert(std::tuple_size_v<DeviceRecordBytes> == SimulatedConsole::kDeviceRecordSize);

// Settings memory: the network block.
constexpr uint32_t kMacAddress = 0x010;
constexpr uint32_t kNetworkFlags = 0x016; // bit 0 address automatic (DHCP), bit 1 DNS servers automatic
constexpr uint32_t kAddresses = 0x017;    // address, gateway, subnet mask (4 bytes each) ...
// The 12 address bytes from 0x017 end here.
constexpr uint32_t kDnsServers = 0x023;   // ... then the two DNS servers

// Device record positions (image offset 850 + index).
constexpr size_t kRecModule = 0;         // bit 7: the extension module is at fault
constexpr size_t kRecMonitoring = 23;    // reply 0x84
constexpr size_t kRecDoorFaults = record::kDoors + 1; // bits 0/1 fault of door 1/2, bits 2/3 its kind
constexpr size_t kRecLightFaults = record::kLights + 1; // record 0 byte 1
// Twenty bytes, 48 through 67: twelve of addresses, then eight of DNS servers.
constexpr size_t kRecInUse = 48;         // address, gateway, subnet mask, DNS 1, DNS 2 in use

// What the simulated network's DHCP server hands out.
constexpr std::array<uint8_t, 12> kLeasedAddresses{192, 168, 10, 57, 192, 168, 10, 1, 255, 255, 255, 0};
constexpr std::array<uint8_t, 8> kLeasedDnsServers{192, 168, 10, 1, 192, 168, 10, 2};

uint8_t WithBit(uint8_t byte, int bit, bool set) {
    return static_cast<uint8_t>(set ? byte | (1u << bit) : byte & ~(1u << bit));
}

bool ParseHexByte(const std::string& text, uint8_t& value) {
    unsigned parsed = 0;
    char tail = 0;
    // sscanf returns 2 when any character follows the digits, so "1F" passes and "1F!" or "1G"
    // fail; values above 0xFF fail too, leaving `value` unchanged.
    if (std::sscanf(text.c_str(), "%x%c", &parsed, &tail) != 1 || parsed > 0xFF) return false;
    value = static_cast<uint8_t>(parsed);
    return true;
}

} // namespace

void SetFactoryNetwork(ConsoleMemory& memory, const std::array<uint8_t, 6>& mac) {
    memory.Write(kMacAddress, mac.data(), mac.size());
    // 0x03 sets both automatic bits, address and DNS servers.
    const uint8_t automatic = 0x03;
    memory.Write(kNetworkFlags, &automatic, 1);
}

void FillAddressesInUse(DeviceRecordBytes& record, const ConsoleMemory& memory) {
    const uint8_t flags = memory.Read(kNetworkFlags, 1).front();
    const std::vector<uint8_t> addresses = memory.Read(kAddresses, kLeasedAddresses.size());
    const std::vector<uint8_t> dns = memory.Read(kDnsServers, kLeasedDnsServers.size());
    auto at = record.begin() + kRecInUse;
    // Each half follows its own flag; e.g. flags 0x01 puts the leased address, gateway and mask at
    // 48-59 and the stored DNS servers at 60-67.
    at = (flags & 0x01) ? std::copy(kLeasedAddresses.begin(), kLeasedAddresses.end(), at)
                        : std::copy(addresses.begin(), addresses.end(), at);
    if (flags & 0x02) std::copy(kLeasedDnsServers.begin(), kLeasedDnsServers.end(), at);
    else std::copy(dns.begin(), dns.end(), at);
}

bool SwitchOutput(DeviceRecordBytes& record, uint8_t number, uint8_t value) {
    if (number < 1 || number > 8) return false;
    // Number 3 writes byte kLights + 6; only the low six bits are kept.
    record[record::kLights + 2u * number] = value & 0x3F; // six outputs per box
    return true;
}

void SetDoorLocks(DeviceRecordBytes& record, uint8_t mask, uint8_t state) {
    for (int door = 0; door < 2; ++door) {
        // Doors outside the mask keep their byte; e.g. mask 0x03 with state 0x01 locks door 1 and
        // opens door 2.
        if (!(mask & (1u << door))) continue;
        uint8_t& byte = record[record::kDoors + 2 + 2u * static_cast<size_t>(door)];
        byte = WithBit(byte, 1, state & (1u << door));
    }
}

std::vector<uint8_t> SetMonitoringStatus(SimulatedConsole& console, uint8_t status) {
    console.SetDeviceRecordByte(kRecMonitoring, status);
    return {0x84};
}

std::vector<uint8_t> SetDoorFault(SimulatedConsole& console, int door, DoorFault fault) {
    // Any door number other than 2 is treated as door 1.
    const int bit = door == 2 ? 1 : 0;
    uint8_t byte = console.DeviceRecord()[kRecDoorFaults];
    byte = WithBit(byte, bit, fault != DoorFault::None);
    // The kind bit is set only for a communication-pack fault, so an interlock-unit fault shows as
    // the fault bit alone.
    byte = WithBit(byte, bit + 2, fault == DoorFault::CommunicationPack);
    console.SetDeviceRecordByte(kRecDoorFaults, byte);
    return {0x89, 0x81};
}

std::vector<uint8_t> SetLightFaults(SimulatedConsole& console, uint8_t faults) {
    console.SetDeviceRecordByte(kRecLightFaults, faults);
    return {0x88, 0x81};
}

std::vector<uint8_t> SetModuleFault(SimulatedConsole& console, bool fault) {
    // Byte 0 lies within the 16 bytes of reply 0x81, so that reply alone announces it.
    console.SetDeviceRecordByte(kRecModule, WithBit(console.DeviceRecord()[kRecModule], 7, fault));
    return {0x81};
}

StatusCommand RunStatusCommand(SimulatedConsole& console, const std::string& line) {
    StatusCommand result;
    char word[32] = {};
    char value[32] = {};
    char extra[32] = {};
    // At most three words of 31 characters are read; an empty line gives EOF, which leaves the
    // command unrecognised.
    const int words = std::sscanf(line.c_str(), "%31s %31s %31s", word, value, extra);
    const std::string command = words >= 1 ? word : "";
    uint8_t byte = 0;
    if (command == "monitor" || command == "light-fault") {
        result.recognised = true;
        // A third word makes the count 3 and is refused.
        if (words != 2 || !ParseHexByte(value, byte)) {
            result.error = command + " takes one hexadecimal byte (00-FF)";
        } else {
            result.replies = command == "monitor" ? SetMonitoringStatus(console, byte) : SetLightFaults(console, byte);
        }
    } else if (command == "door-fault") {
        result.recognised = true;
        const std::string door = value;
        const std::string kind = extra;
        // A fourth word is never read, so it is not refused.
        if (words != 3 || (door != "1" && door != "2") || (kind != "comm" && kind != "unit" && kind != "none")) {
            result.error = "door-fault takes a door (1 or 2) and comm, unit or none";
        } else {
            const DoorFault fault = kind == "comm"   ? DoorFault::CommunicationPack
                                    : kind == "unit" ? DoorFault::InterlockUnit
                                                     : DoorFault::None;
            result.replies = SetDoorFault(console, door == "2" ? 2 : 1, fault);
        }
    } else if (command == "module-fault") {
        result.recognised = true;
        const std::string state = value;
        if (words != 2 || (state != "on" && state != "off")) {
            result.error = "module-fault takes on or off";
        } else {
            result.replies = SetModuleFault(console, state == "on");
        }
    }
    return result;
}

} // namespace zep::sim
