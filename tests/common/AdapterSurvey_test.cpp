/*
 * Tests SurveyNetworkAdapters against FakeNetwork, which hands back preset parameters, adapters
 * and error codes, so the formatting, limits and failures do not depend on the host. SetUp turns
 * the debug log on and captures it in `log`, and each test checks both that text and the
 * AdapterRecord array. The array holds at most kMaxAdapterRecords entries, and passing nullptr
 * skips it. The last test runs the overload that takes no source against the real machine.
 */
#include "common/AdapterSurvey.h"

#include "common/DebugLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using testing::HasSubstr;
using testing::Not;

// Synthetic adapters, so the edge cases do not depend on the machine running the tests.
class FakeNetwork : public NetworkSource {
public:
    int ReadParameters(NetworkParameters& p) const override {
        p = parameters;
        return parametersError;
    }
    int ReadAdapters(std::vector<NetworkAdapter>& a) const override {
        a = adapters;
        return adaptersError;
    }
    // Host name, two DNS servers, node type 8 (logged as Hybrid), an empty scope ID and three
    // flags that appear in the log as routing no, WINS proxy no and DNS resolution yes.
    NetworkParameters parameters{"classroom-pc", {"10.0.0.1", "10.0.0.2"}, 8, "", false, false, true};
    std::vector<NetworkAdapter> adapters;
    // A nonzero value makes the matching read fail, and the survey then returns -1.
    int parametersError = 0;
    int adaptersError = 0;
};

// n goes into the name, the description, the last hardware byte and the last IPv4 octet, so the
// adapters can be told apart: Adapter(3) is eth3, "nic 3", 00-1A-2B-3C-4D-03 and 192.168.0.3.
NetworkAdapter Adapter(int n) {
    NetworkAdapter a;
    a.name = "eth" + std::to_string(n);
    a.description = "nic " + std::to_string(n);
    a.type = kAdapterEthernet;
    a.hardwareAddress = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, static_cast<uint8_t>(n)};
    a.addresses = {{"192.168.0." + std::to_string(n), "255.255.255.0"}};
    a.gateways = {"192.168.0.254"};
    return a;
}

class AdapterSurveyTest : public testing::Test {
protected:
    void SetUp() override {
        SetDebugLogEnabled(true);
        // Every log line lands in `log`, and TearDown removes the sink and disables logging so
        // later tests do not keep collecting.
        SetDebugLogSink([this](std::string_view text) { log += text; });
    }
    void TearDown() override {
        SetDebugLogSink({});
        SetDebugLogEnabled(false);
    }
    FakeNetwork network;
    std::string log;
};

TEST_F(AdapterSurveyTest, DescribesTheNetworkAndFillsTheRecords) {
    NetworkAdapter a = Adapter(1);
    a.description = "Intel(R) Ethernet";
    a.dhcpEnabled = true;
    a.addresses = {{"10.1.2.3", "255.0.0.0"}, {"192.168.7.9", "255.255.255.0"}};
    a.gateways = {"10.0.0.254", "10.0.0.253"};
    a.dhcpServer = "10.0.0.1";
    network.adapters = {a};
    AdapterRecord records[kMaxAdapterRecords];

    ASSERT_EQ(SurveyNetworkAdapters(network, records), 1);

    EXPECT_THAT(log, HasSubstr("\tHost Name . . . . . . . . . : \tclassroom-pc\n"
                               "\tDNS Servers . . . . . . . . : \t10.0.0.1\n"
                               "\t\t\t\t10.0.0.2\n"
                               "\tNode Type . . . . . . . . . : Hybrid\n"
                               "\tNetBIOS Scope ID. . . . . . : \n"
                               "\tIP Routing Enabled. . . . . : no\n"
                               "\tWINS Proxy Enabled. . . . . : no\n"
                               "\tNetBIOS Resolution Uses DNS : yes\n"
                               "\nEthernet adapter eth1:\n\n"
                               "\tDescription . . . . . . . . : Intel(R) Ethernet\n"
                               "\tPhysical Address. . . . . . : 00-1A-2B-3C-4D-01\n"
                               "\tDHCP Enabled. . . . . . . . : yes\n"
                               "\tIP Address. . . . . . . . . : 10.1.2.3\n"
                               "\tSubnet Mask . . . . . . . . : 255.0.0.0\n"
                               "\tIP Address. . . . . . . . . : 192.168.7.9\n"
                               "\tSubnet Mask . . . . . . . . : 255.255.255.0\n"
                               "\tDefault Gateway . . . . . . : 10.0.0.254\n"
                               "                                          10.0.0.253\n"
                               "\tDHCP Server . . . . . . . . : 10.0.0.1\n"));
    // The first character being '<' shows that each write starts with the time prefix and not with
    // the survey text.
    EXPECT_EQ(log.front(), '<') << "written with the time prefix";
    const AdapterRecord& r = records[0];
    EXPECT_EQ(r.description, "Intel(R) Ethernet");
    EXPECT_EQ(r.hardwareAddress[5], 0x01);
    EXPECT_TRUE(r.dhcpEnabled);
    EXPECT_EQ(r.ipAddress, "192.168.7.9") << "the last address listed";
    EXPECT_EQ(r.subnetMask, "255.255.255.0");
    EXPECT_EQ(r.gateway, "10.0.0.254") << "the first gateway";
}

TEST_F(AdapterSurveyTest, FillsAtMostTenRecordsButDescribesAllWithoutThem) {
    for (int n = 1; n <= 12; ++n) network.adapters.push_back(Adapter(n));
    AdapterRecord records[kMaxAdapterRecords];
    // Given an array, the survey stops at ten: the tenth record is "nic 10", and eth11 and eth12
    // are neither logged nor counted.
    EXPECT_EQ(SurveyNetworkAdapters(network, records), 10);
    EXPECT_EQ(records[9].description, "nic 10");
    EXPECT_THAT(log, Not(HasSubstr("eth11:")));

    log.clear();
    // With no array there is no limit, so all 12 adapters are counted and logged.
    EXPECT_EQ(SurveyNetworkAdapters(network, nullptr), 12);
    EXPECT_THAT(log, HasSubstr("\nEthernet adapter eth12:\n"));
}

TEST_F(AdapterSurveyTest, NamesEachAdapterTypeAndNodeType) {
    network.parameters.nodeType = 3;
    const std::pair<unsigned, const char*> types[] = {
        {kAdapterTokenRing, "\nToken Ring adapter "}, {kAdapterFddi, "\nFDDI adapter "},
        {kAdapterPpp, "\nPPP adapter "},              {kAdapterLoopback, "\nLoopback adapter "},
        {kAdapterSlip, "\nSlip adapter "},            {71, "\nOther adapter "}};
    for (const auto& [type, heading] : types) {
        // The type value doubles as n, so the expected heading for 71, a type with no name of its
        // own, is "Other adapter eth71:".
        NetworkAdapter a = Adapter(static_cast<int>(type));
        a.type = type;
        network.adapters.push_back(a);
    }
    EXPECT_EQ(SurveyNetworkAdapters(network, nullptr), 6);
    // With node type 3 the Node Type line is left empty.
    EXPECT_THAT(log, HasSubstr("\tNode Type . . . . . . . . . : \n\tNetBIOS Scope ID"));
    for (const auto& [type, heading] : types) {
        EXPECT_THAT(log, HasSubstr(std::string(heading) + "eth" + std::to_string(type) + ":\n"));
    }
}

TEST_F(AdapterSurveyTest, FailedQueriesReturnMinusOneAndLogOnlyTheError) {
    network.adapters = {Adapter(1)};
    network.adaptersError = 12;
    AdapterRecord records[kMaxAdapterRecords];
    EXPECT_EQ(SurveyNetworkAdapters(network, records), -1);
    EXPECT_THAT(log, HasSubstr("GetAdaptersInfo sizing failed with error 12\n"));
    // The error is logged, but no host name is written once a query has failed.
    EXPECT_THAT(log, Not(HasSubstr("Host Name")));

    log.clear();
    network.parametersError = 1;
    EXPECT_EQ(SurveyNetworkAdapters(network, records), -1);
    // A failed parameters read is reported with no error number.
    EXPECT_THAT(log, HasSubstr("GetNetworkParams sizing failed with error\n"));
}

TEST_F(AdapterSurveyTest, ThisMachineListsItsAdaptersWithoutLoopback) {
    AdapterRecord records[kMaxAdapterRecords];
    const int count = SurveyNetworkAdapters(records);
    ASSERT_GE(count, 0);
    EXPECT_THAT(log, HasSubstr("\tHost Name . . . . . . . . . : \t"));
    // Whatever this machine has, the real survey never lists the loopback adapter "lo".
    EXPECT_THAT(log, Not(HasSubstr("\nLoopback adapter lo:")));
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
