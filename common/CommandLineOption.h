#pragma once
// Looks options up among the program's arguments ("/ip=10.0.0.5", "/debug").

#include <functional>
#include <string>
#include <vector>

namespace zep {

// Remembers the program's arguments (argv[0] first). Without a call, the arguments are read from
// /proc/self/cmdline on first use.
void SetCommandLineArguments(int argc, const char* const* argv);
void SetCommandLineArguments(std::vector<std::string> arguments);

// A name ending in "=" is a valued option: the first argument that contains the name anywhere
// (upper-case comparison) yields the rest of that argument after the name, in its own case.
// Any other name is a plain option: an argument equal to it (upper-case comparison) yields the name.
// No match yields an empty text; callers test the length.
std::string GetCommandLineOption(const std::string& name);

// How many arguments from arguments[index] on one of Qt's own options takes, which QApplication
// takes off the command line (-platform NAME, --style NAME, -reverse ...; one dash or two): 2 for one
// with its value, 1 for a flag, 0 when arguments[index] is none (or its value is missing).
size_t QtOptionArguments(const std::vector<std::string>& arguments, size_t index);

// A program's own option in the forms it has always been given: "/debug", "--debug", any case.
bool IsDebugOption(const std::string& argument);

// The first argument after the program's name that is none of what every program takes (the debug
// option, --help, --version, one of Qt's options with its value) and none the program itself knows;
// "" when every argument is known.
std::string FirstUnknownArgument(const std::vector<std::string>& arguments,
                                 const std::function<bool(const std::string&)>& ownOption);

} // namespace zep
