#pragma once
// The language files the tests read: the ones installed beside the built programs
// (ZEP_BIN_DIR/language/utility), else the ones in the source tree.

#include "support/BuildTree.h"
#include "utility/Language.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zep::test {

// The path of the language file `name` ("English").
inline std::string LanguageFile(const std::string& name) {
    const char* binDir = std::getenv("ZEP_BIN_DIR");
    if (binDir != nullptr && *binDir != '\0') {
        const std::filesystem::path installed =
            std::filesystem::path(binDir) / "language" / "utility" / (name + ".ini");
        if (std::filesystem::exists(installed)) return installed.string();
    }
    const std::filesystem::path source = SourceFolder() / "resources/language/utility";
    return (source / (name + ".ini")).lexically_normal().string();
}

// Makes that file the current language, as choosing a language in the utility does.
inline void UseInstalledLanguage(const std::string& name) {
    SetCurrentLanguageFile(QString::fromStdString(LanguageFile(name)));
}

} // namespace zep::test
