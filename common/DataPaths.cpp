/*
 * Derives the data and resource folders from environment variables and the program's folder, with
 * trailing slashes trimmed so results join with "/". DataRoot feeds DataFolder, which feeds
 * ProtocolFolder; ProtocolFolder creates its folder through MakeDirectoryPath, while
 * ShippedProtocolFolder, built on ResourceFolder, only checks for one.
 */
#include "common/DataPaths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

// The installed resource folder seen from the installed program folder; the build passes the
// value its install rules use (GNUInstallDirs), this is the FHS layout they give by default.
#ifndef ZEP_RESOURCE_FOLDER_FROM_PROGRAM_FOLDER
#define ZEP_RESOURCE_FOLDER_FROM_PROGRAM_FOLDER "../share/zep"
#endif

namespace zep {
namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string WithoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

} // namespace

std::string DataRoot() {
    // ZEP_DATA_ROOT is taken even when relative; only XDG_DATA_HOME must be absolute.
    if (std::string root = Environment("ZEP_DATA_ROOT"); !root.empty()) return WithoutTrailingSeparators(root);
    // XDG: a relative XDG_DATA_HOME is invalid and must be ignored.
    if (std::string xdg = Environment("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/') {
        return WithoutTrailingSeparators(xdg);
    }
    if (std::string home = Environment("HOME"); !home.empty()) {
        return WithoutTrailingSeparators(home) + "/.local/share";
    }
    return {};
}

std::string DataFolder() {
    std::string root = DataRoot();
    if (root.empty()) return {};
    // DataRoot keeps a root of "/", so this check gives "/VELMOR/", not "//VELMOR/".
    if (root.back() != '/') root += '/';
    return root + "VELMOR/";
}

bool MakeDirectoryPath(const std::string& path) {
    if (path.empty()) return false;
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // Success is judged by is_directory afterwards, since create_directories returns false when
    // nothing new was made.
    return std::filesystem::is_directory(path, error);
}

std::string ResourceFolder(const std::string& programFolder) {
    const std::string folder = WithoutTrailingSeparators(programFolder);
    if (folder.empty()) return folder;
    const std::filesystem::path installed =
        (std::filesystem::path(folder) / ZEP_RESOURCE_FOLDER_FROM_PROGRAM_FOLDER).lexically_normal();
    std::error_code error;
    if (std::filesystem::is_directory(installed, error)) return WithoutTrailingSeparators(installed.string());
    return folder;
}

std::string ProtocolFolder() {
    const std::string data = DataFolder();
    if (data.empty()) return {};
    const std::string folder = data + "protocol";
    // The result is not checked: the path is returned even when it could not be made.
    MakeDirectoryPath(folder);
    return folder;
}

std::string ShippedProtocolFolder(const std::string& programFolder) {
    const std::string resources = ResourceFolder(programFolder);
    if (resources.empty()) return {};
    const std::string folder = resources + "/protocol";
    std::error_code error;
    return std::filesystem::is_directory(folder, error) ? folder : std::string();
}

} // namespace zep
