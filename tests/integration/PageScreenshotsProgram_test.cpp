// zep --screenshots=DIR /ip=ADDR: connects to the console, leaves a picture of every settings page in
// DIR and ends, so a reviewer (or ./run demo) sees every page at once.

#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

TEST(PageScreenshotsProgram, LeavesEighteenPicturesAndEnds) {
    testing_support::TempFolder folder;
    ChildProcess simulator("zep-console-sim", {});
    const std::string first = simulator.ReadLine();
    const std::string address = first.substr(first.rfind(' ') + 1);
    ASSERT_EQ(address.rfind("127.0.0.1:", 0), 0u) << first;

    setenv("ZEP_DATA_ROOT", folder.File("data").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string pictures = folder.File("pages");
    ChildProcess utility("zep", {"--screenshots=" + pictures, "/ip=" + address});
    EXPECT_EQ(utility.Wait(), 0) << utility.Err();
    EXPECT_NE(utility.Out().find("saved 18 of 18 page pictures"), std::string::npos) << utility.Out();
    for (int number = 1; number <= 18; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "/zep (%02d).png", number);
        const std::string picture = testing_support::ReadFile(pictures + name);
        EXPECT_EQ(picture.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(pictures + "/zep (19).png"));
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
