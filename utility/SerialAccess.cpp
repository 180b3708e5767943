/*
 * Tests read-write access to a serial device and, when permission is refused, reports the group
 * the user must join.
 */
#include "utility/SerialAccess.h"

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zep {

SerialAccess CheckSerialAccess(const std::string& devicePath) {
    SerialAccess result;
    if (devicePath.empty() || ::access(devicePath.c_str(), R_OK | W_OK) == 0 || errno != EACCES)
        return result;
    result.denied = true;
    result.group = "dialout";
    struct stat info {};
    if (::stat(devicePath.c_str(), &info) == 0) {
        // Falls back to "dialout" when the device or its group cannot be looked up.
        if (const group* owner = ::getgrgid(info.st_gid); owner != nullptr && owner->gr_name != nullptr)
            result.group = owner->gr_name;
    }
    return result;
}

} // namespace zep
