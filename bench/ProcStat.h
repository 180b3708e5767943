#pragma once
// CPU time from Linux's /proc stat files, for the benchmarks that measure a process or a thread.

#include <fstream>
#include <sstream>
#include <string>

namespace zep::bench {

// Clock ticks of user and system time (fields 14 and 15) in a /proc/.../stat file; 0 when it cannot
// be read. The fields are counted after the command name in parentheses, which may hold blanks.
inline unsigned long long CpuTicksOf(const std::string& statFile) {
    std::ifstream stat(statFile);
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 > line.size()) return 0;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) utime = std::stoull(field);
        if (index == 15) return utime + std::stoull(field);
    }
    return 0;
}

} // namespace zep::bench
