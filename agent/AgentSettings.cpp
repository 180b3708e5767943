/*
 * Reads the DEFAULT section of KAVRO-WOL.ini into an AgentSettings, adding one sentence for each
 * problem that keeps the agent from running and one for each value it changed. ReadAgentSettings
 * returns early with a problem when the path is empty or is not a regular file. Otherwise it reads
 * numbers through ReadNumber and addresses through ReadAddress, then clamps or drops out-of-range
 * values. It sets configured only when both addresses parse and WOL_PORT is a usable port.
 */
#include "agent/AgentSettings.h"

#include "common/DataPaths.h"
#include "common/IniFile.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace zep {
namespace {

constexpr const char* kSection = "DEFAULT";

// Private-profile integers: leading digits count, anything unreadable is the default. Values beyond
// what a long holds saturate, so they are clamped like any other out-of-range value.
long long ReadNumber(const IniFile& file, const char* key, long long defaultValue) {
    // At most 64 characters are read. strtoll takes the leading digits, so "30s" gives 30, while
    // "abc" leaves end at the start of the text and gives the default.
    const std::string text = file.ReadString(kSection, key, "", 64);
    if (text.empty()) return defaultValue;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str()) return defaultValue;
    return value;
}

// Each failed address adds exactly one problem, with one wording for an empty key and another for
// unparsable text.
bool ReadAddress(const IniFile& file, const char* key, HardwareAddress& address,
                 std::vector<std::string>& problems) {
    const std::string text = file.ReadString(kSection, key, "", 255);
    if (ParseHaid(text, address)) return true;
    problems.push_back(text.empty()
                           ? std::string(key) + " is empty"
                           : std::string(key) + " \"" + text +
                                 "\" is not a hardware address (six hexadecimal bytes separated by ':')");
    return false;
}

} // namespace

std::string AgentSettingsPath() {
    const std::string folder = DataFolder();
    return folder.empty() ? std::string() : folder + "KAVRO-WOL.ini";
}

AgentSettings ReadAgentSettings(const std::string& path) {
    AgentSettings settings;
    if (path.empty()) {
        settings.problems.push_back(
            "the data folder is unknown (neither ZEP_DATA_ROOT, XDG_DATA_HOME nor HOME is set)");
        return settings;
    }
    // The error_code overloads keep filesystem failures from throwing, so a failed check just
    // counts as not a regular file.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) {
        const std::filesystem::file_status status = std::filesystem::status(path, ignored);
        const char* why = status.type() == std::filesystem::file_type::directory ? " is a folder, not a file"
                          : std::filesystem::exists(status)                      ? " is not a file"
                                                                                 : " does not exist";
        settings.problems.push_back("the settings file " + path + why);
        return settings;
    }
    const IniFile file(path);
    const long long offTime = ReadNumber(file, "OFF_TIME", 10);
    // OFF_TIME=0 becomes 1 and OFF_TIME=300 becomes 255, each adding a correction. A missing key
    // gives 10, which is in range, so no correction is added.
    settings.offTime = static_cast<int>(std::clamp<long long>(offTime, kMinOffTime, kMaxOffTime));
    if (settings.offTime != offTime) {
        settings.corrections.push_back("OFF_TIME " + std::to_string(offTime) + " is outside " +
                                       std::to_string(kMinOffTime) + ".." + std::to_string(kMaxOffTime) +
                                       " seconds: " + std::to_string(settings.offTime) + " is used");
    }
    const long long wolPort = ReadNumber(file, "WOL_PORT", 0);
    // Any value outside 1..65535 becomes 0. The problem below keeps the raw value, so it can tell
    // a zero or missing key apart from a value like 70000.
    settings.wolPort = wolPort > 0 && wolPort <= 65535 ? static_cast<int>(wolPort) : 0;
    const bool sysValid = ReadAddress(file, "SYS_HAID", settings.sysHaid, settings.problems);
    const bool wolValid = ReadAddress(file, "WOL_HAID", settings.wolHaid, settings.problems);
    if (settings.wolPort == 0) {
        settings.problems.push_back(wolPort == 0
                                        ? "WOL_PORT is 0 or missing (wake-on-LAN is off for this PC)"
                                        : "WOL_PORT " + std::to_string(wolPort) + " is not a port number");
    }
    settings.runProg = file.ReadString(kSection, "RUN_PROG", "", 1024);
    settings.runHwnd = file.ReadString(kSection, "RUN_HWND", "", 255);
    settings.target.host = file.ReadString(kSection, "TARGET_ADDR", settings.target.host, 255);
    const long long port = ReadNumber(file, "TARGET_PORT", settings.target.port);
    // An unusable TARGET_PORT quietly keeps the AgentTarget default and plays no part in
    // configured.
    settings.target.port = port > 0 && port <= 65535 ? static_cast<uint32_t>(port) : settings.target.port;
    settings.configured = sysValid && wolValid && settings.wolPort != 0;
    return settings;
}

} // namespace zep
