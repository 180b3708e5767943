/*
 * Holds the text helpers the commands share. TakeOption pulls one option out of the argument list
 * so only positional arguments remain; TakeLanguage and TakeFile build on it. WhyRefused turns a
 * ConfigReadResult into a sentence, and ReadConfigurationImage and FileOverConsole lay a
 * configuration file over a settings image for comparison. TranslatorFor and SettingJson render a
 * setting's value in the chosen language.
 */
#include "cli/SettingsText.h"

#include "common/DataPaths.h"
#include "common/LanguageFile.h"
#include "protocol/ConfigFile.h"
#include "protocol/schema/Schema.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace zep::cli {
namespace {

// Takes the first match, in either the "--name=value" or the "--name value" form, and erases its
// one or two entries: {"x", "--lang", "German"} becomes {"x"} with value "German". Later
// occurrences stay in the list. When the option is absent, value and found are left as they were,
// so callers preset a default. The result is false only when the name is last and has no value.
bool TakeOption(Arguments& arguments, const std::string& name, std::string& value, bool& found, const char* command) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // rfind at position 0 tests for a prefix: "--lang=German" matches and yields "German".
        if (argument.rfind(name + "=", 0) == 0) {
            value = argument.substr(name.size() + 1);
            arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(i));
            found = true;
            break;
        }
        if (argument == name) {
            if (i + 1 >= arguments.size()) {
                std::fprintf(stderr, "zep-cli %s: %s needs a value\n", command, name.c_str());
                return false;
            }
            value = arguments[i + 1];
            arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(i),
                            arguments.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            found = true;
            break;
        }
    }
    return true;
}

// Where the utility's language files are, wherever zep-cli runs from (a build or an installation).
std::string LanguageFile(const std::string& language) {
    return LanguageFileIn(ResourceFolder(RunningProgramFolder()), language);
}

std::string FaultText(HexRecordFault fault) {
    switch (fault) {
    case HexRecordFault::NotARecord: return "not a record";
    case HexRecordFault::WrongLength: return "wrong length";
    case HexRecordFault::BadChecksum: return "bad checksum";
    case HexRecordFault::TooLong: return "line too long";
    case HexRecordFault::AfterEndRecord: return "a record after the end record";
    case HexRecordFault::None: break;
    }
    // HexRecordFault::None, and any value outside the switch, end here.
    return "damaged";
}

} // namespace

// For NotAFile and Unreadable the file system is asked again, to tell a folder from a device and a
// missing file from an unreadable one. Applied yields only the quoted name.
std::string WhyRefused(const std::string& file, const ConfigReadResult& read) {
    const std::string quoted = "\"" + file + "\"";
    switch (read.status) {
    case ConfigReadStatus::WrongDevice:
        return quoted + " was saved from another device (its first line does not name the connected unit)";
    case ConfigReadStatus::Damaged:
        return quoted + " is damaged: line " + std::to_string(read.badLine) + ", " + FaultText(read.fault) + ": \"" +
               read.badText + "\"";
    case ConfigReadStatus::NoSettings:
        return quoted + " holds no settings (no data record for an address of the console's settings)";
    case ConfigReadStatus::NoEndRecord: return quoted + " ends before its end record: it was cut short";
    case ConfigReadStatus::TooLarge:
        // Integer division rounds the limit down to whole kB.
        return quoted + " is too large for a configuration file (more than " +
               std::to_string(kMaxConfigFileBytes / 1024) + " kB)";
    case ConfigReadStatus::NotAFile: {
        std::error_code error;
        if (std::filesystem::is_directory(file, error)) return quoted + " is a folder, not a configuration file";
        return quoted + " is not a regular file (a device, a pipe or a socket)";
    }
    case ConfigReadStatus::OtherUnitKind: {
        char kinds[96];
        std::snprintf(kinds, sizeof kinds, "unit kind 0x%02X, the console is 0x%02X", read.fileUnitKind,
                      read.consoleUnitKind);
        return quoted + " holds the settings of another kind of unit (" + kinds + ")";
    }
    case ConfigReadStatus::Unreadable: {
        std::error_code error;
        if (!std::filesystem::exists(file, error)) return quoted + " does not exist";
        return "cannot read " + quoted;
    }
    case ConfigReadStatus::Applied: break;
    }
    return quoted;
}

bool TakeLanguage(Arguments& arguments, std::string& language, const char* command) {
    bool found = false;
    // After the command or, as a global option, before it.
    language = Options().lang.empty() ? "English" : Options().lang;
    if (!TakeOption(arguments, "--lang", language, found, command)) return false;
    // Only the name of a file in the language folder: no paths.
    const bool plainName = !language.empty() && language.find('/') == std::string::npos && language != "." &&
                           language != "..";
    std::error_code error;
    if (!plainName || !std::filesystem::is_regular_file(LanguageFile(language), error)) {
        // The hint passes "*" as the language, so it names the folder's file pattern.
        std::fprintf(stderr, "zep-cli %s: there is no language \"%s\" (see %s)\n", command, language.c_str(),
                     LanguageFile("*").c_str());
        return false;
    }
    return true;
}

bool TakeFile(Arguments& arguments, std::string& file, const char* command) {
    bool found = false;
    file.clear();
    if (!TakeOption(arguments, "--file", file, found, command)) return false;
    // "--file=" with nothing after it is refused. A missing --file returns true with file empty.
    if (found && file.empty()) {
        std::fprintf(stderr, "zep-cli %s: --file needs a file name\n", command);
        return false;
    }
    return true;
}

schema::Translate TranslatorFor(const std::string& language) {
    const std::string file = LanguageFile(language);
    // The lambda holds the path by value and looks up each key with ReadLanguageText on that path.
    return [file](std::string_view key) { return ReadLanguageText(file, key); };
}

nlohmann::json SettingJson(const uint8_t* image, schema::FieldRef ref, const schema::Translate& translate) {
    nlohmann::json setting = {{"name", schema::FullName(ref)}, {"value", schema::Format(image, ref)}};
    // value_name is added only for numeric settings whose current number has a name; otherwise the
    // object holds just name and value.
    if (ref->IsNumeric()) {
        const std::string name = schema::NameOfValue(ref, schema::GetNumber(image, ref), translate);
        if (!name.empty()) setting["value_name"] = name;
    }
    return setting;
}

bool ReadConfigurationImage(const std::string& path, std::string_view unitName, SettingsImage& image,
                            std::string& message) {
    const ConfigReadResult read = ApplyConfigurationFile(path, unitName, &image);
    if (read.status == ConfigReadStatus::Applied) return true;
    message = WhyRefused(path, read);
    return false;
}

bool FileOverConsole(const std::string& path, ConsoleFunctions& function, SettingsImage& console,
                     SettingsImage& compared, std::string& message, std::string& note) {
    // The console's image is copied, so the comparison never writes into the connection's own
    // image.
    std::copy_n(function.GetSettingsImage(), console.size(), console.begin());
    compared = console;
    // The first try requires the connected unit's name. On refusal, compared is reset so the retry
    // starts from the console's values, and the file is read again with no unit name required. If
    // the retry fails too, message holds the second refusal.
    if (ReadConfigurationImage(path, FirstUnitNameUtf8(*function.GetLinkInfo()), compared, message)) return true;
    note = message + "; compared all the same";
    compared = console;
    return ReadConfigurationImage(path, "", compared, message);
}

} // namespace zep::cli
