#pragma once
// What the simulated console reports about its network and its extension module, and how that is
// changed: the addresses it uses (device record bytes 48-67), the monitoring status (reply 0x84),
// the door locks and light outputs it drives (replies 0x89 and 0x88), and faults injected on
// standard input so the utility's lamps can be seen to follow them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zep::sim {

class ConsoleMemory;
class SimulatedConsole;

using DeviceRecordBytes = std::array<uint8_t, 72>;

// The network settings a console leaves the factory with: its MAC, address and DNS servers
// obtained automatically.
void SetFactoryNetwork(ConsoleMemory& memory, const std::array<uint8_t, 6>& mac);

// The addresses the console uses now, in the device record: the stored ones where its settings say
// fixed, the ones its DHCP server gave it where they say automatic.
void FillAddressesInUse(DeviceRecordBytes& record, const ConsoleMemory& memory);

// Output request (0x53): output n (1-8) is light box n, whose states are byte 0 of light record n.
// False for a number that is no output.
bool SwitchOutput(DeviceRecordBytes& record, uint8_t number, uint8_t value);

// Door lock request (0x54): the doors in `mask` are locked where `state` has their bit, else opened.
// Door 1's state is bit 1 of byte 2 of the door record, door 2's bit 1 of byte 4 (set: locked).
void SetDoorLocks(DeviceRecordBytes& record, uint8_t mask, uint8_t state);

// A command of standard input that changes what the console reports:
//   monitor HEX                     the monitoring status byte (bit 0 web, bit 1 TCP connected)
//   door-fault 1|2 comm|unit|none   a door's fault: communication pack, interlock unit, or none
//   light-fault HEX                 the light fault bits (bit k: box k+1; FF: the light module)
//   module-fault on|off             the extension module's fault bit
// `replies` are the unsolicited replies that announce the change, to be sent in this order.
struct StatusCommand {
    bool recognised = false;
    std::vector<uint8_t> replies;
    std::string error; // the command was recognised but its value was not
};
StatusCommand RunStatusCommand(SimulatedConsole& console, const std::string& line);

// The faults of RunStatusCommand, for tests that drive the console directly.
enum class DoorFault { None, CommunicationPack, InterlockUnit };
std::vector<uint8_t> SetMonitoringStatus(SimulatedConsole& console, uint8_t status);
std::vector<uint8_t> SetDoorFault(SimulatedConsole& console, int door, DoorFault fault);
std::vector<uint8_t> SetLightFaults(SimulatedConsole& console, uint8_t faults);
std::vector<uint8_t> SetModuleFault(SimulatedConsole& console, bool fault);

} // namespace zep::sim
