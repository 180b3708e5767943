#pragma once
// The checks of --ip and --port before anything is opened, so that a mistyped address or port is
// named at once instead of ending, a minute later, in "no console answered".

#include <string>

namespace zep::cli {

// "HOST[:PORT]": a host that resolves, and a port from 1 to 65535 when one is given. False with
// `message` naming the problem.
bool CheckConsoleAddress(const std::string& text, std::string& message);

// The port number of --port: SerialConsoleLink::kSearchAllPorts for SERIAL, the number of COMn, or the
// number a device path is known by (a free one is mapped to it when it has none). 0 with `message`
// when the text names no serial device, the device is no serial line, or ZEP_SERIAL_PORT_MAP holds
// entries that cannot be read.
int SerialPortNumber(const std::string& port, std::string& message);

// The text in double quotes, as the messages show what the user gave.
std::string Quoted(const std::string& text);

} // namespace zep::cli
