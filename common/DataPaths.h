#pragma once
// Where the programs keep their data: "VELMOR/" under the data root, shared by the utility and the
// agent (the agent's settings file, extracted firmware, downloads, the remembered language); and
// where an installed program finds the read-only files that a build puts beside it.

#include <string>

namespace zep {

// The data root: $ZEP_DATA_ROOT when set (tests point it at a temporary folder), else the XDG data
// home ($XDG_DATA_HOME, else $HOME/.local/share). Empty when none of them is known.
std::string DataRoot();

// DataRoot() + "/VELMOR/", always ending in "/"; empty when the data root is unknown.
std::string DataFolder();

// DataFolder() + "protocol": where projector and external-protocol files are kept, made when it is
// missing; empty when the data root is unknown.
std::string ProtocolFolder();

// Creates every folder along path. Folders that already exist are fine; returns whether the whole
// path exists as a folder afterwards.
bool MakeDirectoryPath(const std::string& path);

// The folder of the read-only files that belong to the program in programFolder (language files):
// "<prefix>/share/zep" when the program is installed in "<prefix>/bin" and that folder exists (so
// a package unpacked under another root works too), else the program folder itself, where a build
// puts them. Never ends in "/".
std::string ResourceFolder(const std::string& programFolder);

// ResourceFolder(programFolder) + "/protocol": the read-only projector and external-protocol files
// shipped with the program ("<prefix>/share/zep/protocol" installed, resources/protocol copied
// beside the program in a build), found beside ProtocolFolder(), the user's own. Empty when there is
// no such folder; nothing is made.
std::string ShippedProtocolFolder(const std::string& programFolder);

} // namespace zep
