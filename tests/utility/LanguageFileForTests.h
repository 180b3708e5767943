#pragma once
// Where a test finds a language file: the one beside the built program (ZEP_BIN_DIR), else the one
// in the source tree.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zep::testing_support {

inline std::string LanguageFile(const std::string& language) {
    const char* binDir = std::getenv("ZEP_BIN_DIR");
    if (binDir != nullptr && *binDir != '\0') {
        std::string path = std::string(binDir) + "/language/utility/" + language + ".ini";
        if (std::filesystem::exists(path)) return path;
    }
    const std::filesystem::path source = std::filesystem::path(ZEP_SOURCE_DIR) / "resources/language/utility";
    return (source / (language + ".ini")).lexically_normal().string();
}

} // namespace zep::testing_support
