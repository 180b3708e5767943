#pragma once
// The agent's autostart entry: an XDG autostart file "KavroWOL-Agent.desktop" whose Exec names this
// program, escaped as desktop entries require, so any install path gives a valid entry. An entry
// naming the same path in other letter case counts as present; one naming another path, or this one
// without the escapes, is rewritten.

#include <string>

namespace zep {

// $XDG_CONFIG_HOME/autostart, else $HOME/.config/autostart; empty when neither is known.
std::string AutostartFolder();

// Makes sure the entry in folder starts programPath. True when it already did or was written.
bool EnsureAutostart(const std::string& programPath, const std::string& folder);

// The program an autostart file starts (the first argument of its Exec, escapes undone), empty when
// there is none.
std::string AutostartProgram(const std::string& desktopFilePath);

constexpr const char* kAutostartFileName = "KavroWOL-Agent.desktop";

} // namespace zep
