#include "agent/AgentSettings.h"

#include "common/DataPaths.h"
#include "common/IniFile.h"

#include <cstdlib>

namespace zep {
namespace {

constexpr const char* kSection = "DEFAULT";

// Private-profile integers: leading digits count, anything unreadable is the default.
int ReadInt(const CIniFile& file, const char* key, int defaultValue) {
    const std::string text = file.ReadString(kSection, key, "", 64);
    if (text.empty()) return defaultValue;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str()) return defaultValue;
    return static_cast<int>(value);
}

} // namespace

std::string AgentSettingsPath() {
    const std::string folder = DataFolder();
    return folder.empty() ? std::string() : folder + "KAVRO-WOL.ini";
}

AgentSettings ReadAgentSettings(const std::string& path) {
    AgentSettings settings;
    if (path.empty()) return settings;
    const CIniFile file(path);
    settings.offTime = ReadInt(file, "OFF_TIME", 10);
    settings.wolPort = ReadInt(file, "WOL_PORT", 0);
    const bool sysValid = ParseHaid(file.ReadString(kSection, "SYS_HAID", "", 255), settings.sysHaid);
    const bool wolValid = ParseHaid(file.ReadString(kSection, "WOL_HAID", "", 255), settings.wolHaid);
    settings.runProg = file.ReadString(kSection, "RUN_PROG", "", 1024);
    settings.runHwnd = file.ReadString(kSection, "RUN_HWND", "", 255);
    settings.target.host = file.ReadString(kSection, "TARGET_ADDR", settings.target.host, 255);
    const int port = ReadInt(file, "TARGET_PORT", static_cast<int>(settings.target.port));
    settings.target.port = port > 0 ? static_cast<uint32_t>(port) : settings.target.port;
    settings.configured = sysValid && wolValid && settings.wolPort != 0;
    return settings;
}

} // namespace zep
