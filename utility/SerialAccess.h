#pragma once
// Whether this user may open a serial device. On Debian the devices belong to the group "dialout";
// a user outside it gets EACCES, the most common first-use failure, and is told how to fix it.

#include <string>

namespace zep {

struct SerialAccess {
    bool denied = false;
    std::string group; // the device's group, which the user must join ("dialout")
};

// access(2) on the device for reading and writing; denied only for a permission refusal.
SerialAccess CheckSerialAccess(const std::string& devicePath);

} // namespace zep
