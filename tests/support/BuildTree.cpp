/*
 * Gives the compiled-in source root and named folders of the running test program's build.
 */
#include "support/BuildTree.h"

#include <system_error>

namespace zep::test {

std::filesystem::path SourceFolder() {
    return ZEP_SOURCE_DIR;
}

std::filesystem::path BuildFolder(const char* name) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // <build>/tests/program loses two levels, leaving <build>.
    return (program.parent_path().parent_path() / name).lexically_normal();
}

} // namespace zep::test
