#pragma once
// Makes one of the language files installed beside the test programs (ZEP_BIN_DIR/language/utility)
// the current one, as choosing a language in the utility does.

#include "utility/Language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zep::test {

inline void UseInstalledLanguage(const std::string& name) {
    const char* bin = std::getenv("ZEP_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    SetCurrentLanguageFile(QString::fromStdString(
        (std::filesystem::path(bin) / "language" / "utility" / (name + ".ini")).string()));
}

} // namespace zep::test
