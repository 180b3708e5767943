// The names of the page pictures that follow an export, beside the configuration file
// (gui_integration has an export through the main form that writes them).

#include "utility/PageScreenshots.h"

#include <gtest/gtest.h>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

TEST(PageScreenshotNames, CutTheFileNameAtItsLastDot) {
    struct Case {
        const char* path;
        const char* base;
    } cases[] = {
        {"/srv/VELMOR/room1.cfg", "/srv/VELMOR/room1"},
        {"/srv/VELMOR/room1.2024.cfg", "/srv/VELMOR/room1.2024"},
        {"/srv/site.v2/room1", "/srv/site.v2/room1"}, // a dot in a folder name only
        {"/srv/site.v2/room1.cfg", "/srv/site.v2/room1"},
        {"/srv/VELMOR/.cfg", "/srv/VELMOR/.cfg"}, // cutting would leave no name
        {"room1.cfg", "room1"},
    };
    for (const Case& c : cases) EXPECT_EQ(ScreenshotBaseName(c.path), QString(c.base)) << c.path;
    EXPECT_EQ(ScreenshotFileName("/srv/room1", 1), "/srv/room1 (01).png");
    EXPECT_EQ(ScreenshotFileName("/srv/room1", 18), "/srv/room1 (18).png");
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
