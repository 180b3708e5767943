// zep-cli show: every named setting (or those a pattern matches) with its value and the value's
// name, read from the console or, with --file, from a configuration file without any console.

#include "cli/CliCommand.h"
#include "cli/ConsoleConnection.h"
#include "cli/SettingsText.h"
#include "cli/StatusLine.h"

#include "protocol/schema/Schema.h"

#include <algorithm>
#include <cstdio>

namespace zep::cli {
namespace {

// Works on a copy so that TakeLanguage and TakeFile can remove their options. At most one pattern
// may remain. Every refusal of the command line or of the file returns kExitUsage; a console that
// cannot be reached returns the connection's own result.
int RunShow(const Arguments& given) {
    Arguments arguments = given;
    std::string language;
    std::string file;
    if (!TakeLanguage(arguments, language, "show") || !TakeFile(arguments, file, "show")) return kExitUsage;
    // A second leftover, or a leftover that is an option, is refused. back() names the last one,
    // so `show a b` reports "b".
    if (arguments.size() > 1 || (arguments.size() == 1 && arguments[0].rfind("--", 0) == 0)) {
        std::fprintf(stderr, "zep-cli show: unexpected \"%s\" (see --help)\n", arguments.back().c_str());
        return kExitUsage;
    }
    // With no pattern, every setting is matched through "*".
    const std::vector<schema::FieldRef> settings = schema::Match(arguments.empty() ? "*" : arguments[0]);
    if (settings.empty()) {
        std::fprintf(stderr, "zep-cli show: no setting is named like \"%s\"\n", arguments[0].c_str());
        return kExitUsage;
    }

    SettingsImage fromFile{};
    // Points either at fromFile's bytes or at the console's settings image. Both stay in scope
    // until the printing below is done.
    const uint8_t* image = nullptr;
    ConsoleConnection connection;
    if (!file.empty()) {
        std::string message;
        // An empty unit name accepts a file of any console, because no console is asked which unit
        // it is.
        if (!ReadConfigurationImage(file, "", fromFile, message)) {
            std::fprintf(stderr, "zep-cli show: %s\n", message.c_str());
            return kExitUsage; // as diff and import refuse a file
        }
        image = fromFile.data();
    } else {
        StatusLine status;
        if (const int result = ConnectForCommand("show", connection, status); result != kExitOk) return result;
        image = connection.Function().GetSettingsImage();
    }

    const schema::Translate translate = TranslatorFor(language);
    if (Options().json) {
        nlohmann::json list = nlohmann::json::array();
        for (const schema::FieldRef ref : settings) list.push_back(SettingJson(image, ref, translate));
        std::printf("%s\n", nlohmann::json{{"settings", list}}.dump().c_str());
    } else {
        // Names are padded to the longest full name. With names of 5 and 12 characters, every
        // value starts after 14 characters (12 plus two spaces).
        size_t width = 0;
        for (const schema::FieldRef ref : settings) width = std::max(width, schema::FullName(ref).size());
        for (const schema::FieldRef ref : settings) {
            std::printf("%-*s  %s\n", static_cast<int>(width), schema::FullName(ref).c_str(),
                        schema::ShownValue(image, ref, translate).c_str());
        }
    }
    // Only a console connection needs closing; with --file none was made.
    if (file.empty()) connection.Close();
    return kExitOk;
}

} // namespace

ZEP_CLI_COMMAND(show, "show [PATTERN] [--file F]",
                "Show the named settings (all, or those matching a pattern such as \"sound.*\")", RunShow);

} // namespace zep::cli
