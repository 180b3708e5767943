#pragma once
// The network adapter survey: lists the PC's network adapters into records and writes a full,
// human-readable description of the network set-up to the debug log. The utility fills its
// Wake-on-LAN adapter list with it; the agent checks that the adapter the console wakes is its own.

#include <cstdint>
#include <string>
#include <vector>

namespace zep {

constexpr int kMaxAdapterRecords = 10;
constexpr size_t kAdapterDescriptionMax = 259;
constexpr size_t kAdapterAddressTextMax = 15;

struct AdapterRecord {
    std::string description;
    uint8_t hardwareAddress[8] = {}; // the first six are the MAC address
    bool dhcpEnabled = false;
    std::string ipAddress;  // the last address listed for the adapter
    std::string subnetMask; // its mask
    std::string gateway;    // the first default gateway
};

// What the platform reports: the survey's input. The fields follow the IP configuration the text
// describes; those without a meaning on this platform stay empty or zero (see SystemNetworkSource).
struct NetworkParameters {
    std::string hostName;
    std::vector<std::string> dnsServers;
    unsigned nodeType = 0; // NetBIOS node type: 1, 2, 4 or 8; anything else prints an empty line
    std::string scopeId;
    bool ipRouting = false;
    bool winsProxy = false;
    bool netbiosUsesDns = false;
};

// Adapter types as the text names them.
enum AdapterType : unsigned {
    kAdapterOther = 1,
    kAdapterEthernet = 6,
    kAdapterTokenRing = 9,
    kAdapterFddi = 15,
    kAdapterPpp = 23,
    kAdapterLoopback = 24,
    kAdapterSlip = 28,
};

struct NetworkAdapter {
    struct IpAddress {
        std::string address;
        std::string mask;
    };
    std::string name;
    std::string description;
    unsigned type = kAdapterOther;
    std::vector<uint8_t> hardwareAddress; // at most 8 bytes
    bool dhcpEnabled = false;
    std::vector<IpAddress> addresses;  // at least one ("0.0.0.0" when it has none)
    std::vector<std::string> gateways; // at least one ("0.0.0.0" when it has none)
    std::string dhcpServer;
    std::string primaryWins;
    std::string secondaryWins;
};

// Where the survey reads from. Each query returns 0 or an error code (errno style).
class NetworkSource {
public:
    virtual ~NetworkSource() = default;
    virtual int ReadParameters(NetworkParameters& parameters) const = 0;
    virtual int ReadAdapters(std::vector<NetworkAdapter>& adapters) const = 0;
};

// This machine, from gethostname, /etc/resolv.conf, getifaddrs, /sys/class/net and /proc/net/route.
class SystemNetworkSource : public NetworkSource {
public:
    int ReadParameters(NetworkParameters& parameters) const override;
    int ReadAdapters(std::vector<NetworkAdapter>& adapters) const override;
};

// Surveys the source: with records (room for kMaxAdapterRecords) fills at most that many and stops
// there; without, describes every adapter. Returns the number of adapters visited, or -1 when a
// query failed (the text gathered so far is then not logged; callers treat -1 as no adapters).
int SurveyNetworkAdapters(const NetworkSource& source, AdapterRecord* records);
// The same on this machine.
int SurveyNetworkAdapters(AdapterRecord* records);

} // namespace zep
