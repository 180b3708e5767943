// The utility's command line: what it knows, and what is a typing error to be told.

#include "utility/CommandLine.h"

#include <gtest/gtest.h>

#include <ostream>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

// One case: the arguments that follow the program name, and the argument expected to be reported
// first as unknown, or an empty string when every argument is known.
struct ArgumentsCase {
    std::vector<std::string> arguments; // after the program name
    const char* unknown;
};

// Lets gtest show a failing case as its arguments separated by spaces, instead of as the struct's
// raw bytes.
void PrintTo(const ArgumentsCase& c, std::ostream* os) {
    for (const std::string& argument : c.arguments)
        *os << argument << ' ';
}

class CommandLineTest : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(CommandLineTest, NamesTheFirstArgumentItDoesNotKnow) {
    // The program name goes first, as it does in argv, so the function sees a whole command line;
    // for example, {"/por=COM3"} becomes {"zep", "/por=COM3"} and "/por=COM3" is expected back.
    std::vector<std::string> arguments{"zep"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    EXPECT_EQ(FirstUnknownArgument(arguments), GetParam().unknown);
}

// Options are accepted after '/' or "--" in any letter case, and Qt's own "-platform" and
// "--style" take the next argument as their value. A stray value after /ip or /port is unknown,
// and so is a cut or lengthened name such as /por or /debugging. A value-taking option given
// without its value is also reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    testing::Values(ArgumentsCase{{}, ""}, ArgumentsCase{{"/ip=10.0.0.5", "/debug"}, ""},
                    ArgumentsCase{{"/IP=10.0.0.5:4000", "/DEBUG"}, ""},
                    ArgumentsCase{{"--ip=10.0.0.5", "--debug", "--screenshot=/tmp/a.png"}, ""},
                    ArgumentsCase{{"x/ip=10.0.0.5"}, ""}, // the address option is found anywhere
                    ArgumentsCase{{"/port=SERIAL", "/debug"}, ""}, ArgumentsCase{{"--port=COM3"}, ""},
                    ArgumentsCase{{"/PORT=com12"}, ""}, ArgumentsCase{{"/port=COM3", "COM4"}, "COM4"},
                    ArgumentsCase{{"/por=COM3"}, "/por=COM3"},
                    ArgumentsCase{{"-platform", "offscreen", "--style", "fusion", "-reverse"}, ""},
                    ArgumentsCase{{"/debugging"}, "/debugging"},
                    ArgumentsCase{{"--frobnicate"}, "--frobnicate"},
                    ArgumentsCase{{"/ip=10.0.0.5", "10.0.0.6"}, "10.0.0.6"},
                    ArgumentsCase{{"/i=10.0.0.5"}, "/i=10.0.0.5"}, ArgumentsCase{{"-platform"}, "-platform"},
                    ArgumentsCase{{"--screenshot"}, "--screenshot"}));

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
