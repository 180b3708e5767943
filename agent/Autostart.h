#pragma once
// The agent's autostart entry: an XDG autostart file "KavroWOL-Agent.desktop" whose Exec names this
// program. An entry naming the same path in other letter case counts as present; one naming
// another path is rewritten.

#include <string>

namespace zep {

// $XDG_CONFIG_HOME/autostart, else $HOME/.config/autostart; empty when neither is known.
std::string AutostartFolder();

// Makes sure the entry in folder starts programPath. True when it already did or was written.
bool EnsureAutostart(const std::string& programPath, const std::string& folder);

// The program an autostart file starts (its Exec, unquoted), empty when there is none.
std::string AutostartProgram(const std::string& desktopFilePath);

constexpr const char* kAutostartFileName = "KavroWOL-Agent.desktop";

} // namespace zep
