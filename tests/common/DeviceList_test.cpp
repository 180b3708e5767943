// The device list: which lines are consoles, what their fields hold, and which files are refused
// with a reason instead of read.

#include "common/DeviceList.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace zep {

void PrintTo(const DeviceListEntry& e, std::ostream* os) {
    *os << "{" << e.site << "|" << e.room << "|" << e.address << "| line " << e.line << "}";
}

namespace {
namespace ZEP_UNITY_ID {

using testing_support::TempFolder;
using testing_support::WriteFile;

struct ListCase {
    const char* name;
    std::string text;
    std::vector<DeviceListEntry> entries;
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class DeviceListParse : public testing::TestWithParam<ListCase> {};

TEST_P(DeviceListParse, GivesTheConsolesOfItsLines) {
    EXPECT_THAT(ParseDeviceList(GetParam().text), testing::ElementsAreArray(GetParam().entries));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DeviceListParse,
    testing::Values(
        ListCase{"headingOnly", "site,room,address\r\n", {}},
        ListCase{"plain", "h\r\nA,101,10.0.0.5:4000,note\r\nB,102,10.0.0.6\n", {{"A", "101", "10.0.0.5:4000", 2},
                                                                                 {"B", "102", "10.0.0.6", 3}}},
        // Blanks around a field are the spreadsheet's, not the console's.
        ListCase{"trimmed", "h\n  A , 1 0 1 ,\t10.0.0.5 \t\n", {{"A", "1 0 1", "10.0.0.5", 2}}},
        // A spreadsheet's empty rows, and lines of two fields or fewer, name no console.
        ListCase{"emptyRows", "h\n,,\n , ,\t\n,,,,\nA,101\n\nB,102,10.0.0.6\n", {{"B", "102", "10.0.0.6", 7}}},
        // A row with labels but no address is kept, with its line, to be reported.
        ListCase{"noAddress", "h\nA,101,\nB,102, \n", {{"A", "101", "", 2}, {"B", "102", "", 3}}},
        ListCase{"noHeadingLineEnd", "h", {}}),
    [](const testing::TestParamInfo<ListCase>& test) { return std::string(test.param.name); });

TEST(DeviceListFile, OnlyARegularFileIsRead) {
    TempFolder folder;
    WriteFile(folder.File("list.csv"), "h\nA,101,10.0.0.5\n");
    ASSERT_EQ(::mkfifo(folder.File("pipe").c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string problem; // empty: read
    };
    const std::vector<Case> cases{
        {folder.File("list.csv"), ""},
        {folder.path(), "\"" + folder.path() + "\" is a folder, not a device list"},
        {folder.File("pipe"), "is not a file"},
        {folder.File("missing.csv"), "cannot read the device list \"" + folder.File("missing.csv") + "\": No such file"},
    };
    for (const Case& c : cases) {
        std::vector<DeviceListEntry> entries;
        std::string problem;
        EXPECT_EQ(ReadDeviceListFile(c.path, entries, problem), c.problem.empty()) << c.path;
        if (c.problem.empty()) EXPECT_EQ(entries.size(), 1u);
        else EXPECT_THAT(problem, testing::HasSubstr(c.problem));
    }
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
