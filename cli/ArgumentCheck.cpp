/*
 * Tells whether the environment marks this run as an argument check only; only the exact value "1"
 * counts.
 */
#include "cli/ArgumentCheck.h"

#include <cstdlib>
#include <cstring>

namespace zep::cli {

bool ArgumentsOnly() {
    const char* value = std::getenv(kArgumentsOnlyVariable);
    return value != nullptr && std::strcmp(value, "1") == 0;
}

} // namespace zep::cli
