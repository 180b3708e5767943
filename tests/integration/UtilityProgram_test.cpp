// zep itself, started as an installer starts it: connected at once with /ip=, and ended by a signal
// or by closing, always with a goodbye to the console it had read.

#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

using namespace std::chrono_literals;

// Rereads the whole file every 50 ms, so text the simulator appends between polls is still found;
// it gives false only once the timeout has passed without a match.
bool WaitForText(const std::string& path, const std::string& text, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (testing_support::ReadFile(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

class UtilityProgramTest : public testing::TestWithParam<int> {};

TEST_P(UtilityProgramTest, ASignalEndsItWithAGoodbyeToTheConsole) {
    testing_support::TempFolder folder;
    const std::string log = folder.File("console.log");
    ChildProcess simulator("zep-console-sim", {"--log", log});
    const std::string first = simulator.ReadLine();
    const std::string address = first.substr(first.rfind(' ') + 1);
    // rfind with position 0 is a starts-with check: the simulator must listen on loopback.
    ASSERT_EQ(address.rfind("127.0.0.1:", 0), 0u) << first;

    // Overwrite flag 1: these variables stay set in the test process for the tests after it, and
    // each child started later inherits them.
    setenv("ZEP_DATA_ROOT", folder.File("data").c_str(), 1);
    // Its own runtime folder (mkdtemp made it 0700): the utility's single-instance endpoint lives there.
    setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    // The offscreen platform lets the utility build its window with no display present.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ChildProcess utility("zep", {"/ip=" + address});
    // Connected: the read-all ended with the end marker and the identification after it.
    ASSERT_TRUE(WaitForText(log, "rx   FA 11 0A 00 08", 30s)) << utility.Err();
    ASSERT_TRUE(WaitForText(log, "tx   FA 11 82", 10s));
    std::this_thread::sleep_for(300ms);

    // The utility must exit 0 on the signal and still say goodbye, which the simulator's log shows
    // within five seconds.
    utility.Signal(GetParam());
    EXPECT_EQ(utility.Wait(), 0) << utility.Err();
    EXPECT_TRUE(WaitForText(log, "rx   FA 11 50 00 61 FB", 5s)) << "goodbye";
}

TEST(UtilityProgram, AnUnknownOptionIsAnsweredWithTheUsageAndExitCodeTwo) {
    ChildProcess utility("zep", {"/ip=127.0.0.1", "--frobnicate"});
    EXPECT_EQ(utility.Wait(), 2);
    EXPECT_NE(utility.Err().find("unknown option \"--frobnicate\""), std::string::npos) << utility.Err();
    EXPECT_NE(utility.Err().find("Usage: zep"), std::string::npos);
}

TEST(UtilityProgram, WithoutADesktopItSaysSoAndEndsWithOne) {
    // Each display variable is removed so the utility finds no desktop; only the ones that were
    // set are saved and put back at the end, and the checks use EXPECT rather than ASSERT so the
    // restoring loop is always reached.
    std::vector<std::pair<const char*, std::string>> saved;
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
        unsetenv(name);
    }
    ChildProcess utility("zep", {});
    EXPECT_EQ(utility.Wait(), 1);
    EXPECT_NE(utility.Err().find("zep: no desktop to run in"), std::string::npos) << utility.Err();
    for (const auto& [name, value] : saved) setenv(name, value.c_str(), 1);
}

TEST(UtilityProgram, ASecondStartBringsTheFirstToTheFrontAndEnds) {
    testing_support::TempFolder folder;
    setenv("ZEP_DATA_ROOT", folder.File("data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ChildProcess first("zep", {"/debug"});
    // The single-instance endpoint lies in the XDG_RUNTIME_DIR set above; the loop waits up to 20
    // s for the first instance to create it.
    const std::string endpoint = folder.File("VELMOR.ZEP UTILITY");
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!std::filesystem::exists(endpoint) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(std::filesystem::exists(endpoint)) << "the first one listens";

    // With the first one listening, a second start with no arguments only asks it to come forward
    // and ends with 0.
    ChildProcess second("zep", {});
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_NE(second.Out().find("already running; its window was brought to the front"), std::string::npos)
        << second.Out() << second.Err();

    // The first may still be building its window when the request comes: it answers once it runs.
    EXPECT_TRUE(first.WaitForError("SHOW: the window comes to the front")) << first.Err();

    // Started with an address, the second hands it over (nothing answers there: loopback, no console).
    ChildProcess third("zep", {"/ip=127.0.0.1:9"});
    // The address is handed to the first instance, so this start also ends with 0 without
    // connecting itself.
    EXPECT_EQ(third.Wait(), 0);
    EXPECT_NE(third.Out().find("already running; the address went to its window"), std::string::npos)
        << third.Out() << third.Err();
    EXPECT_TRUE(first.WaitForError("a second start asks for the console at 127.0.0.1:9")) << first.Err();
    // On SIGTERM the first instance exits 0 and removes its endpoint.
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_FALSE(std::filesystem::exists(endpoint)) << "the socket goes with it";
}

// The picture's folder does not exist under the temporary folder, so saving fails and the utility
// must end with 1.
TEST(UtilityProgram, AScreenshotThatCannotBeSavedEndsWithExitCodeOne) {
    testing_support::TempFolder folder;
    ChildProcess simulator("zep-console-sim", {});
    const std::string first = simulator.ReadLine();
    const std::string address = first.substr(first.rfind(' ') + 1);
    setenv("ZEP_DATA_ROOT", folder.File("data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ChildProcess utility("zep", {"/ip=" + address, "--screenshot=" + folder.File("no/such/folder/zep.png")});
    EXPECT_EQ(utility.Wait(), 1) << utility.Out() << utility.Err();
    EXPECT_NE(utility.Out().find("could not save"), std::string::npos) << utility.Out();
}

// The name generator turns the signal number into a readable test name; since only the two listed
// values are passed, any value that is not SIGTERM is named SIGINT.
INSTANTIATE_TEST_SUITE_P(Signals, UtilityProgramTest, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& signal) {
                             return signal.param == SIGTERM ? std::string("SIGTERM") : std::string("SIGINT");
                         });

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
