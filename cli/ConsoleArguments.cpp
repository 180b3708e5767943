/*
 * Checks the text of --ip and --port before any link is opened, and on failure writes a message
 * for the user. CheckConsoleAddress splits the port off at the last colon, checks that it is a
 * number in range, and resolves the host to IPv4. SerialPortNumber first rejects a malformed
 * ZEP_SERIAL_PORT_MAP. It then turns SERIAL, COMn or a device path into a port number, opening the
 * device once to confirm it is a terminal line. A device path that has no COM number yet is
 * recorded through AddPortMapping under the highest free number.
 */
#include "cli/ConsoleArguments.h"

#include "transport/PortList.h"
#include "transport/SerialConsoleLink.h"
#include "transport/UdpConsoleLink.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zep::cli {
namespace {

// A 65535 port has five digits, so longer text is rejected before strtoul can read it; "99999"
// still passes here and fails the range check.
constexpr size_t kMaxPortDigits = 5;

// True when the path is a terminal line: a character device that answers as a tty. "/dev/null",
// files and folders are not.
bool CheckSerialDevice(const std::string& path, const std::string& shownAs, std::string& message) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        message = "cannot use " + shownAs + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        message = shownAs + " is a folder, not a serial device";
        return false;
    }
    if (!S_ISCHR(info.st_mode)) {
        message = shownAs + " is not a serial device";
        return false;
    }
    // The device is opened non-blocking and without becoming the controlling terminal, so the
    // check neither waits on the line nor takes it over; the descriptor is closed again right
    // after isatty.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        message = "cannot use " + shownAs + ": " + std::strerror(errno);
        return false;
    }
    const bool terminal = ::isatty(fd) != 0;
    ::close(fd);
    if (!terminal) message = shownAs + " is not a serial device";
    return terminal;
}

bool CheckPortMap(std::string& message) {
    const std::vector<std::string> malformed = MalformedPortMapEntries();
    if (malformed.empty()) return true;
    message = "ZEP_SERIAL_PORT_MAP holds ";
    // With two bad entries, "a" and "b", the message reads: ZEP_SERIAL_PORT_MAP holds "a", "b",
    // which are not of the form COMn=DEVICE (n from 1 to 255).
    for (size_t i = 0; i < malformed.size(); ++i) message += (i > 0 ? ", " : "") + Quoted(malformed[i]);
    message += malformed.size() > 1 ? ", which are" : ", which is";
    message += " not of the form COMn=DEVICE (n from 1 to 255)";
    return false;
}

} // namespace

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

bool CheckConsoleAddress(const std::string& text, std::string& message) {
    if (text.empty()) {
        message = "--ip needs the console's address (HOST[:PORT])";
        return false;
    }
    const size_t colon = text.rfind(':');
    const std::string host = text.substr(0, colon);
    if (host.empty()) {
        message = Quoted(text) + " names no host (expected HOST[:PORT])";
        return false;
    }
    if (colon != std::string::npos) {
        const std::string port = text.substr(colon + 1);
        const bool digits = !port.empty() && port.size() <= kMaxPortDigits &&
                            port.find_first_not_of("0123456789") == std::string::npos;
        // Port text that is not all digits, or is too long, becomes 0 and so fails the range check
        // below with the same message.
        const unsigned long number = digits ? std::strtoul(port.c_str(), nullptr, 10) : 0;
        if (number < 1 || number > UdpConsoleLink::kDefaultPort) {
            message = "the port " + Quoted(port) + " of " + Quoted(text) + " is not a number from 1 to 65535";
            return false;
        }
    }
    in_addr address{};
    if (!ResolveIPv4(host, address)) {
        message = "the host " + Quoted(host) + " of " + Quoted(text) + " does not resolve to an IPv4 address";
        return false;
    }
    return true;
}

int SerialPortNumber(const std::string& port, std::string& message) {
    // A malformed port map is reported before the port text is looked at, so even SERIAL fails
    // while the map holds bad entries.
    if (!CheckPortMap(message)) return 0;
    if (strcasecmp(port.c_str(), "SERIAL") == 0) return SerialConsoleLink::kSearchAllPorts;
    // The COM prefix is matched regardless of case, and only when something follows it; a bare
    // "COM" falls through to the path check and is rejected there.
    if (port.size() > 3 && strncasecmp(port.c_str(), "COM", 3) == 0) {
        const std::string digits = port.substr(3);
        // At most three digits are read; "COM0", "COM256" and "COMx" (a non-number becomes 0) all
        // fail the range check.
        const bool isNumber = digits.size() <= 3 && digits.find_first_not_of("0123456789") == std::string::npos;
        const long number = isNumber ? std::strtol(digits.c_str(), nullptr, 10) : 0;
        if (number < kFirstPortNumber || number > kLastPortNumber) {
            message = Quoted(port) + " is no serial port (COM1 to COM255)";
            return 0;
        }
        const std::string path = DevicePathForPort(static_cast<int>(number));
        if (path.empty()) {
            message = port + " is not mapped to a device (ZEP_SERIAL_PORT_MAP=" + port + "=/dev/...)";
            return 0;
        }
        if (!CheckSerialDevice(path, port + " (" + path + ")", message)) return 0;
        return static_cast<int>(number);
    }
    // Anything that is not SERIAL or COMn must be an absolute device path.
    if (port.empty() || port[0] != '/') {
        message = Quoted(port) + " is no serial port (expected COMn, a device path or SERIAL)";
        return 0;
    }
    if (!CheckSerialDevice(port, port, message)) return 0;
    // A path that already has a number keeps it, so the same device gets the same number on every
    // call.
    if (const int known = PortNumberForDevice(port); known != 0) return known;
    // Otherwise the search runs down from the last port number, and the path is mapped to the
    // highest number that has no device; the map then answers for it on later lookups.
    for (int number = kLastPortNumber; number >= kFirstPortNumber; --number) {
        if (DevicePathForPort(number).empty()) {
            AddPortMapping(number, port);
            return number;
        }
    }
    message = "no free port number for " + port;
    return 0;
}

} // namespace zep::cli
