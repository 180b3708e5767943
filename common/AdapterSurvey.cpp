/*
 * Gathers the host's network parameters and adapters from a NetworkSource and renders them as an
 * indented text report with dotted labels. It also copies a trimmed summary of each adapter into
 * AdapterRecord slots, then writes the report to the debug log. SystemNetworkSource fills the
 * inputs on Linux from gethostname, resolv.conf, getifaddrs, sysfs, procfs and DHCP lease files.
 * Another NetworkSource can be passed to SurveyNetworkAdapters instead. The report is built in one
 * string and logged only after both queries succeed.
 */
#include "common/AdapterSurvey.h"

#include "common/DebugLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if_arp.h>
#include <netpacket/packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

namespace zep {
namespace {

// Formats into a fixed 1024-byte piece. vsnprintf returns the untruncated length, so longer output
// is cut to 1023 characters; errors and empty output append nothing.
void Append(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& text, const char* format, ...) {
    char piece[1024];
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(piece, sizeof piece, format, arguments);
    va_end(arguments);
    if (written > 0) text.append(piece, std::min(static_cast<size_t>(written), sizeof piece - 1));
}

const char* YesNo(bool value) { return value ? "yes" : "no"; }

// Any value other than the four listed returns null, which DescribeParameters prints as an empty
// value.
const char* NodeTypeName(unsigned type) {
    switch (type) {
    case 1: return "Broadcast";
    case 2: return "Peer to peer";
    case 4: return "Mixed";
    case 8: return "Hybrid";
    default: return nullptr;
    }
}

// Each heading begins with a blank line that separates adapters; the adapter name and a colon
// follow it.
const char* AdapterHeading(unsigned type) {
    switch (type) {
    case kAdapterEthernet: return "\nEthernet adapter ";
    case kAdapterTokenRing: return "\nToken Ring adapter ";
    case kAdapterFddi: return "\nFDDI adapter ";
    case kAdapterPpp: return "\nPPP adapter ";
    case kAdapterLoopback: return "\nLoopback adapter ";
    case kAdapterSlip: return "\nSlip adapter ";
    default: return "\nOther adapter ";
    }
}

void DescribeParameters(std::string& text, const NetworkParameters& p) {
    Append(text, "\tHost Name . . . . . . . . . : \t%s\n", p.hostName.c_str());
    // The first DNS server sits on the labelled line, and each further one on a line of its own
    // indented by tabs. With no servers, the label gets an empty value.
    Append(text, "\tDNS Servers . . . . . . . . : \t%s\n", p.dnsServers.empty() ? "" : p.dnsServers[0].c_str());
    for (size_t i = 1; i < p.dnsServers.size(); ++i) Append(text, "\t\t\t\t%s\n", p.dnsServers[i].c_str());
    text += "\tNode Type . . . . . . . . . : ";
    const char* node = NodeTypeName(p.nodeType);
    text += node ? std::string(node) + "\n" : "\n";
    Append(text, "\tNetBIOS Scope ID. . . . . . : %s\n", p.scopeId.c_str());
    Append(text, "\tIP Routing Enabled. . . . . : %s\n", YesNo(p.ipRouting));
    Append(text, "\tWINS Proxy Enabled. . . . . : %s\n", YesNo(p.winsProxy));
    Append(text, "\tNetBIOS Resolution Uses DNS : %s\n", YesNo(p.netbiosUsesDns));
}

void DescribeAdapter(std::string& text, const NetworkAdapter& a) {
    text += AdapterHeading(a.type);
    Append(text, "%s:\n\n", a.name.c_str());
    Append(text, "\tDescription . . . . . . . . : %s\n", a.description.c_str());
    text += "\tPhysical Address. . . . . . : ";
    const size_t length = std::min<size_t>(a.hardwareAddress.size(), 8);
    // Bytes are written as two uppercase hex digits joined by dashes, such as 00-1A-2B-3C-4D-5E,
    // and are cut to eight bytes.
    for (size_t i = 0; i < length; ++i) Append(text, i + 1 < length ? "%.2X-" : "%.2X", a.hardwareAddress[i]);
    text += "\n"; // also after an empty address, so the next line stays a line of its own
    Append(text, "\tDHCP Enabled. . . . . . . . : %s\n", YesNo(a.dhcpEnabled));
    for (const auto& ip : a.addresses) {
        Append(text, "\tIP Address. . . . . . . . . : %s\n", ip.address.c_str());
        Append(text, "\tSubnet Mask . . . . . . . . : %s\n", ip.mask.c_str());
    }
    Append(text, "\tDefault Gateway . . . . . . : %s\n", a.gateways.empty() ? "" : a.gateways[0].c_str());
    // Further gateways are right-aligned in a 52-character field instead of following a label.
    for (size_t i = 1; i < a.gateways.size(); ++i) Append(text, "%52s\n", a.gateways[i].c_str());
    Append(text, "\tDHCP Server . . . . . . . . : %s\n", a.dhcpServer.c_str());
    Append(text, "\tPrimary WINS Server . . . . : %s\n", a.primaryWins.c_str());
    Append(text, "\tSecondary WINS Server . . . : %s\n", a.secondaryWins.c_str());
}

void FillRecord(AdapterRecord& record, const NetworkAdapter& a) {
    // The record is reset first, so an adapter with no addresses or gateways leaves those fields
    // empty instead of keeping a previous adapter's values.
    record = AdapterRecord{};
    // Text is cut to the constants' lengths. An address text keeps 15 characters, the length of
    // the longest dotted IPv4 address.
    record.description = a.description.substr(0, kAdapterDescriptionMax);
    std::copy_n(a.hardwareAddress.begin(), std::min<size_t>(a.hardwareAddress.size(), 8), record.hardwareAddress);
    record.dhcpEnabled = a.dhcpEnabled;
    if (!a.addresses.empty()) {
        // The last listed address is kept: with addresses A then B, the record holds B and B's
        // mask.
        record.ipAddress = a.addresses.back().address.substr(0, kAdapterAddressTextMax);
        record.subnetMask = a.addresses.back().mask.substr(0, kAdapterAddressTextMax);
    }
    if (!a.gateways.empty()) record.gateway = a.gateways.front().substr(0, kAdapterAddressTextMax);
}

// ---- this machine -------------------------------------------------------------------------------

std::string ReadFirstLine(const std::string& path) {
    // A file that cannot be opened yields an empty string, since getline on a failed stream leaves
    // line empty.
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

std::string Ipv4Text(const sockaddr* address) {
    if (address == nullptr || address->sa_family != AF_INET) return "0.0.0.0";
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(static_cast<const void*>(address))->sin_addr, text,
              sizeof text);
    return text;
}

// The link type of /sys/class/net/<name>/type mapped to the adapter types of the text.
unsigned AdapterTypeOf(unsigned short linkType) {
    switch (linkType) {
    case ARPHRD_ETHER: return kAdapterEthernet; // wired and wireless alike
    case ARPHRD_IEEE802_TR: return kAdapterTokenRing;
    case ARPHRD_FDDI: return kAdapterFddi;
    case ARPHRD_PPP: return kAdapterPpp;
    case ARPHRD_LOOPBACK: return kAdapterLoopback;
    case ARPHRD_SLIP: return kAdapterSlip;
    default: return kAdapterOther;
    }
}

// Default gateways by interface, from /proc/net/route (destination 0, gateway in network order hex).
std::map<std::string, std::vector<std::string>> DefaultGateways() {
    std::map<std::string, std::vector<std::string>> gateways;
    std::ifstream routes("/proc/net/route");
    std::string line;
    std::getline(routes, line); // heading
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway;
        // Only default routes (destination 00000000) count. Lines that do not split into three
        // fields are skipped.
        if (!(fields >> name >> destination >> gateway) || destination != "00000000") continue;
        in_addr address{};
        // The hex text is the address as the host read its network-order bytes, so the parsed
        // value goes straight into s_addr. On a little-endian host, 0101A8C0 becomes 192.168.1.1.
        address.s_addr = static_cast<in_addr_t>(std::stoul(gateway, nullptr, 16));
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &address, text, sizeof text);
        gateways[name].push_back(text);
    }
    return gateways;
}

// The closest meaning of "DHCP enabled" here: a DHCP client holds a lease for the interface
// (systemd-networkd or dhclient). The lease names the DHCP server where the client records it.
void ReadDhcpLease(NetworkAdapter& adapter, unsigned index) {
    // systemd-networkd names its lease file by interface index. The file's presence alone marks
    // DHCP, and a SERVER_ADDRESS line (its prefix is 15 characters) names the server; the last
    // such line wins.
    std::ifstream networkd("/run/systemd/netif/leases/" + std::to_string(index));
    if (networkd) {
        adapter.dhcpEnabled = true;
        std::string line;
        while (std::getline(networkd, line)) {
            if (line.rfind("SERVER_ADDRESS=", 0) == 0) adapter.dhcpServer = line.substr(15);
        }
        return;
    }
    // Otherwise a dhclient lease file named after the interface marks DHCP, and no server is
    // recorded.
    adapter.dhcpEnabled = std::ifstream("/var/lib/dhcp/dhclient." + adapter.name + ".leases").good();
}

// A readable description: the driver behind the interface where the kernel names one.
std::string DescriptionOf(const std::string& name) {
    char target[256] = {};
    const std::string link = "/sys/class/net/" + name + "/device/driver";
    // readlink does not terminate the text, so its returned length is used. One byte of the buffer
    // is held back.
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    // With no driver link, the description is just the interface name.
    if (n <= 0) return name;
    std::string driver(target, static_cast<size_t>(n));
    // Only the last path part, the driver name, is kept: a target ending in /e1000e for eth0 gives
    // "e1000e (eth0)". With no '/', npos + 1 is 0, so the whole target is kept.
    driver = driver.substr(driver.find_last_of('/') + 1);
    return driver + " (" + name + ")";
}

} // namespace

// Fields with no equivalent on this platform: the NetBIOS node type (0: an empty line), scope id
// and WINS servers stay empty, WINS proxy and NetBIOS-over-DNS are "no". IP routing is the kernel's
// IPv4 forwarding switch.
int SystemNetworkSource::ReadParameters(NetworkParameters& parameters) const {
    parameters = NetworkParameters{};
    char host[256] = {};
    // Only a failed host name query returns an error (errno). A missing resolv.conf or ip_forward
    // file just leaves no DNS servers, or routing off.
    if (gethostname(host, sizeof host - 1) != 0) return errno;
    parameters.hostName = host;
    std::ifstream resolv("/etc/resolv.conf");
    std::string line;
    while (std::getline(resolv, line)) {
        std::istringstream fields(line);
        std::string keyword, server;
        // Only lines whose first word is nameserver count, each giving its second word. Comments
        // and other keywords are skipped.
        if (fields >> keyword >> server && keyword == "nameserver") parameters.dnsServers.push_back(server);
    }
    parameters.ipRouting = ReadFirstLine("/proc/sys/net/ipv4/ip_forward") == "1";
    return 0;
}

// Like the platform's adapter list this leaves out the loopback interface; every other interface
// with a link-layer address is listed in the kernel's order, IPv4 addresses only.
int SystemNetworkSource::ReadAdapters(std::vector<NetworkAdapter>& adapters) const {
    adapters.clear();
    ifaddrs* list = nullptr;
    // getifaddrs lists an interface once per address family. Each AF_PACKET entry becomes one
    // adapter, and the inner loop gathers that interface's AF_INET entries by name.
    if (getifaddrs(&list) != 0) return errno;
    const auto gateways = DefaultGateways();
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET) continue;
        if (entry->ifa_flags & IFF_LOOPBACK) continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(static_cast<const void*>(entry->ifa_addr));
        NetworkAdapter adapter;
        adapter.name = entry->ifa_name;
        adapter.description = DescriptionOf(adapter.name);
        adapter.type = AdapterTypeOf(link->sll_hatype);
        // The length is capped at eight bytes, the size of sll_addr and of the record's field.
        adapter.hardwareAddress.assign(link->sll_addr, link->sll_addr + std::min<size_t>(link->sll_halen, 8));
        ReadDhcpLease(adapter, static_cast<unsigned>(link->sll_ifindex));
        for (ifaddrs* ip = list; ip != nullptr; ip = ip->ifa_next) {
            if (ip->ifa_addr == nullptr || ip->ifa_addr->sa_family != AF_INET || adapter.name != ip->ifa_name) continue;
            adapter.addresses.push_back({Ipv4Text(ip->ifa_addr), Ipv4Text(ip->ifa_netmask)});
        }
        if (adapter.addresses.empty()) adapter.addresses.push_back({"0.0.0.0", "0.0.0.0"});
        const auto found = gateways.find(adapter.name);
        adapter.gateways = found != gateways.end() ? found->second : std::vector<std::string>{"0.0.0.0"};
        adapters.push_back(std::move(adapter));
    }
    // Freed only after both loops, because every string has been copied out of the list by then.
    freeifaddrs(list);
    return 0;
}

int SurveyNetworkAdapters(const NetworkSource& source, AdapterRecord* records) {
    NetworkParameters parameters;
    // A failed query ends the survey before anything is logged or any record is filled; the
    // adapter query below does the same.
    if (source.ReadParameters(parameters) != 0) {
        DebugLog(true, "GetNetworkParams sizing failed with error\n");
        return -1;
    }
    std::string text;
    DescribeParameters(text, parameters);

    std::vector<NetworkAdapter> adapters;
    if (const int error = source.ReadAdapters(adapters); error != 0) {
        DebugLog(true, "GetAdaptersInfo sizing failed with error %d\n", error);
        return -1;
    }
    int visited = 0;
    for (const NetworkAdapter& adapter : adapters) {
        // With records, the walk stops at kMaxAdapterRecords: 12 adapters give 10 described and 10
        // returned. Without records, all 12 are described and 12 is returned.
        if (records != nullptr && visited == kMaxAdapterRecords) break;
        DescribeAdapter(text, adapter);
        if (records != nullptr) FillRecord(records[visited], adapter);
        ++visited;
    }
    DebugLog(true, "%s", text.c_str());
    return visited;
}

int SurveyNetworkAdapters(AdapterRecord* records) { return SurveyNetworkAdapters(SystemNetworkSource(), records); }

} // namespace zep
