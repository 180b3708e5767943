#include "common/CommandLineOption.h"

#include <gtest/gtest.h>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

struct OptionCase {
    std::vector<std::string> arguments; // after the program name
    std::string name;
    std::string expected;
};

void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << c.name << " in";
    for (const std::string& argument : c.arguments) *os << ' ' << argument;
}

class CommandLineOptionTest : public testing::TestWithParam<OptionCase> {};

TEST_P(CommandLineOptionTest, LooksTheOptionUp) {
    const OptionCase& c = GetParam();
    std::vector<std::string> arguments{"zep"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    SetCommandLineArguments(arguments);
    EXPECT_EQ(GetCommandLineOption(c.name), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineOptionTest,
    testing::Values(
        OptionCase{{"/debug"}, "/debug", "/debug"},
        OptionCase{{"/DeBuG"}, "/debug", "/debug"},           // any mix of case
        OptionCase{{"/debugger"}, "/debug", ""},              // longer than the option: no match
        OptionCase{{"x", "/debug"}, "/debug", "/debug"},      // not necessarily the first argument
        OptionCase{{}, "/debug", ""},
        OptionCase{{"/IP=Console.Local:7000"}, "/ip=", "Console.Local:7000"}, // value in its own case
        OptionCase{{"xyz/ip=10.0.0.5"}, "/ip=", "10.0.0.5"},  // found anywhere inside an argument
        OptionCase{{"/ip=1.2.3.4", "/ip=5.6.7.8"}, "/ip=", "1.2.3.4"}, // the first one wins
        OptionCase{{"/ip="}, "/ip=", ""},
        OptionCase{{"zep"}, "/ip=", ""},
        OptionCase{{"/debug"}, "", ""}));

TEST(CommandLineOption, TheProgramNameIsNeverAnOption) {
    SetCommandLineArguments({"/debug"});
    EXPECT_EQ(GetCommandLineOption("/debug"), "");
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
