/*
 * Finds the first argument the utility cannot use by handing the shared check a predicate for the
 * options only this program takes; kUtilityUsage is the text shown with such an error.
 */
#include "utility/CommandLine.h"

#include "common/CommandLineOption.h"

#include <algorithm>
#include <cctype>

namespace zep {

const char* const kUtilityUsage =
    "Usage: zep [/ip=HOST[:PORT] | /port=SERIAL | /port=COMn] [/debug]\n"
    "  /ip=HOST[:PORT], --ip=HOST[:PORT]  connect to the console at that address at once\n"
    "  /port=SERIAL, --port=SERIAL        connect at once over serial, searching every port\n"
    "  /port=COMn, --port=COMn            connect at once over that serial port (COM1 ... COM255)\n"
    "  /debug, --debug                    write the debug log to standard error\n"
    "  --screenshot=FILE                  once connected (or after 30 s), save the window\n"
    "                                     as a PNG, disconnect and end (exit 1 when it cannot be saved)\n"
    "  --screenshots=DIR                  the same with a picture of every settings page,\n"
    "                                     \"DIR/zep (01).png\" to \"DIR/zep (18).png\"\n"
    "  --version                          print the version\n"
    "A second start brings the running utility to the front instead, and hands it the /ip= address.\n"
    "Exit codes: 0 closed (or handed to the running utility); 1 no desktop to run in (no DISPLAY or\n"
    "WAYLAND_DISPLAY), or a picture that could not be saved; 2 wrong command line.\n";

std::string FirstUnknownArgument(const std::vector<std::string>& arguments) {
    // The address and port options are matched in an upper-cased copy, anywhere in the argument,
    // so "/Ip=host" or "x--port=COM3" passes; the screenshot options must start the argument and
    // are matched case-sensitively.
    return zep::FirstUnknownArgument(arguments, [](const std::string& argument) {
        std::string upper = argument;
        // Each byte is cast to unsigned char before std::toupper, since passing a negative char
        // value would be undefined behaviour.
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        return upper.find("/IP=") != std::string::npos || upper.find("--IP=") != std::string::npos ||
               upper.find("/PORT=") != std::string::npos || upper.find("--PORT=") != std::string::npos ||
               argument.starts_with("--screenshot=") || argument.starts_with("--screenshots=");
    });
}

} // namespace zep
