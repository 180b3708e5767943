#pragma once
// What the settings and file commands share: the language value names are shown in, the line `show`
// prints for a setting, and configuration files read into a settings image or refused with a reason.

#include "cli/CliCommand.h"

#include "protocol/ConfigFile.h"
#include "protocol/ConsoleFunctions.h"
#include "protocol/LinkInformation.h"
#include "protocol/schema/FieldCodec.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace zep::cli {

// Takes "--lang NAME" (or "--lang=NAME") out of the arguments; else the global --lang, else
// "English". False, with the reason on standard error, when the value is missing or names no
// language file.
bool TakeLanguage(Arguments& arguments, std::string& language, const char* command);

// Takes "--file FILE" (or "--file=FILE") out of the arguments; empty when there is none.
bool TakeFile(Arguments& arguments, std::string& file, const char* command);

// Value names in a language of the utility's language folder.
schema::Translate TranslatorFor(const std::string& language);

// A setting in JSON: {"name", "value", "value_name" where the value has one}.
nlohmann::json SettingJson(const uint8_t* image, schema::FieldRef ref, const schema::Translate& translate);

// Why a configuration file cannot be used, naming the file and, for a damaged one, its first bad line.
std::string WhyRefused(const std::string& file, const ConfigReadResult& read);

// Lays a configuration file's settings over an image (bytes the file does not hold are kept). The
// header must name `unitName` (empty: any unit). False with the reason in `message` when the file
// cannot be used.
bool ReadConfigurationImage(const std::string& path, std::string_view unitName, SettingsImage& image,
                            std::string& message);

// The console's settings and, in `compared`, the same with a configuration file laid over them (what
// the file does not hold stays the console's). A file of another console compares all the same, room
// against room: `note` then says so. False with the reason in `message` when the file cannot be used.
bool FileOverConsole(const std::string& path, ConsoleFunctions& function, SettingsImage& console,
                     SettingsImage& compared, std::string& message, std::string& note);

} // namespace zep::cli
