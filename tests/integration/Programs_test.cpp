// zep-console-sim and zep-cli as users run them.

#include "support/ChildProcess.h"
#include "support/LoopbackPeer.h"

#include <gtest/gtest.h>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

// Starts the simulator and returns the address from its first line.
std::string StartSimulator(ChildProcess& simulator) {
    // The simulator's first stdout line announces its address.
    const std::string first = simulator.ReadLine();
    const std::string prefix = "zep-console-sim listening on udp ";
    // rfind with position 0 is a starts-with test.
    EXPECT_EQ(first.rfind(prefix, 0), 0u) << first;
    return first.substr(prefix.size());
}

TEST(Programs, InfoReadsTheSimulatedConsoleAndSaysGoodbye) {
    ChildProcess simulator("zep-console-sim", {"--name", "LAB-7", "--firmware", "2.4.0.1", "--model", "84",
                                               "--status", "3C", "--log", "-"});
    const std::string address = StartSimulator(simulator);
    // The simulator listens only on the loopback address.
    ASSERT_EQ(address.rfind("127.0.0.1:", 0), 0u);

    ChildProcess info("zep-cli", {"--ip", address, "info"});
    ASSERT_EQ(info.Wait(), 0) << info.Err();
    // The fields are column-aligned, and each one is matched with its padding and line end.
    EXPECT_NE(info.Out().find("unit name:        LAB-7\n"), std::string::npos) << info.Out();
    EXPECT_NE(info.Out().find("firmware version: 2.4.0.1\n"), std::string::npos);
    EXPECT_NE(info.Out().find("model code:       36 (model byte 0x84)\n"), std::string::npos);
    EXPECT_NE(info.Out().find("status byte:      0x3C\n"), std::string::npos);
    // Progress goes to stderr, which keeps stdout for the answer.
    EXPECT_NE(info.Err().find("reading settings 100%"), std::string::npos) << info.Err();

    // Writing quit to its input ends the simulator with 0. With --log - its frame log is on
    // stderr, where the goodbye frame is looked for.
    simulator.Write("quit\n");
    EXPECT_EQ(simulator.Wait(), 0);
    EXPECT_NE(simulator.Err().find("rx   FA 11 50 00 61 FB"), std::string::npos) << "goodbye";
}

TEST(Programs, InfoWithoutAConsoleSaysSoAndExitsWithThree) {
    LoopbackPeer silent; // holds the port so nothing else answers there
    ChildProcess info("zep-cli", {"--ip", "127.0.0.1:" + std::to_string(silent.Port()), "info"});
    EXPECT_EQ(info.Wait(), 3);
    EXPECT_NE(info.Err().find("no console answered"), std::string::npos) << info.Err();
    // The peer received at least one datagram, so the CLI tried before reporting that no console
    // answered.
    EXPECT_TRUE(silent.Receive()); // it did say hello
}

TEST(Programs, InfoAgainstAConsoleThatFallsSilentMidReadSaysSoAndExitsWithThree) {
    ChildProcess simulator("zep-console-sim", {"--silent-after", "20"}); // hello, identify, 18 blocks
    const std::string address = StartSimulator(simulator);
    ChildProcess info("zep-cli", {"--ip", address, "info"});
    EXPECT_EQ(info.Wait(), 3);
    EXPECT_NE(info.Err().find("stopped answering"), std::string::npos) << info.Err();
}

TEST(Programs, InfoNeedsAnAddress) {
    ChildProcess info("zep-cli", {"info"});
    // Without --ip the command is a usage error, exit 2, and the message names --ip.
    EXPECT_EQ(info.Wait(), 2);
    EXPECT_NE(info.Err().find("--ip"), std::string::npos);
}

TEST(Programs, SimulatorRefusesBadOptionsAtStartNamingThem) {
    // TempDir is used as an existing folder for the --state case.
    const std::string folder = ::testing::TempDir();
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"--firmware", "2.0"}, "bad value \"2.0\" for --firmware"},
        {{"--port", "70000"}, "bad value \"70000\" for --port"},
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{"--frobnicate", "7"}, "unknown option --frobnicate"},
        {{"--name"}, "--name needs a value"},
        {{"--pty", "--baud", "1234"}, "--baud takes 9600, 19200, 38400, 57600 or 115200, not \"1234\""},
        {{"--pty", "--baud", "230400"}, "--baud takes 9600"}, // a rate the utility never tries
        {{"--state", folder}, "--state " + folder + " is a folder, not a file"},
        {{"--state", "/dev/null"}, "--state /dev/null is a device or pipe, not a file"},
        {{"--state", folder + "/no/such/folder/state.txt"}, "cannot write"},
    };
    for (const Case& c : cases) {
        ChildProcess simulator("zep-console-sim", c.arguments);
        // Every bad option ends with exit 2 before the simulator starts.
        EXPECT_EQ(simulator.Wait(), 2) << c.message;
        EXPECT_NE(simulator.Err().find(c.message), std::string::npos) << simulator.Err();
        // Nothing on stdout: the listening line was never printed.
        EXPECT_EQ(simulator.Out(), "") << "it never listened: " << c.message;
    }
    ChildProcess help("zep-console-sim", {"--help"});
    EXPECT_EQ(help.Wait(), 0);
    EXPECT_NE(help.Out().find("--drop-every"), std::string::npos);
}

TEST(Programs, SimulatorKeepsItsMemoryInTheStateFile) {
    // The process id keeps the state file apart from other runs at the same time.
    const std::string path = ::testing::TempDir() + "zep-sim-state-" + std::to_string(getpid()) + ".txt";
    {
        std::FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        // A state line gives a hex address, a colon, and the bytes stored from there.
        std::fputs("0300: 11 22 33\n", file);
        std::fclose(file);
    }
    ChildProcess simulator("zep-console-sim", {"--state", path});
    const std::string address = StartSimulator(simulator);
    // The port is everything after the last colon of the address.
    const auto port = static_cast<uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
    LoopbackPeer utility;
    utility.SendTo(port, {0xFA, 0x11, 0x0A, 0x00, 0x03, 0x00, 0x00, 0x03, 0x00, 0x21, 0xFB}); // read 3 at 0x300
    const auto reply = utility.Receive();
    // The reply must be 14 bytes; bytes 9 to 11 hold the three bytes that were read.
    ASSERT_TRUE(reply && reply->size() == 14);
    EXPECT_EQ(std::vector<uint8_t>(reply->begin() + 9, reply->begin() + 12), (std::vector<uint8_t>{0x11, 0x22, 0x33}));
    utility.SendTo(port, {0xFA, 0x11, 0x0B, 0x10, 0x03, 0x00, 0x00, 0x01, 0x00, 0xAB, 0x5B, 0xFB}); // 0xAB at 0x310
    // The write's reply is awaited, so the write is applied before quit.
    ASSERT_TRUE(utility.Receive());
    simulator.Write("quit\n");
    // Ending with quit leaves the simulator's memory in the state file.
    ASSERT_EQ(simulator.Wait(), 0);
    std::FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    char line[128] = {};
    std::string text;
    while (std::fgets(line, sizeof line, file)) text += line;
    std::fclose(file);
    // The rows come back longer than they were written: 0300 has a 00 after 11 22 33, and 0310
    // holds AB followed by 00.
    EXPECT_NE(text.find("0300: 11 22 33 00"), std::string::npos) << text;
    EXPECT_NE(text.find("0310: AB 00"), std::string::npos) << text;
    // The state file is deleted so it does not stay in the temporary folder.
    std::remove(path.c_str());
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
