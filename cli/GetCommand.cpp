// zep-cli get: one setting's value, for scripts.

#include "cli/CliCommand.h"
#include "cli/ConsoleConnection.h"
#include "cli/SettingsText.h"
#include "cli/StatusLine.h"

#include "protocol/schema/Schema.h"

#include <cstdio>

namespace zep::cli {
namespace {

// RunGet checks the name against the schema before connecting, so a wrong name or a bad --lang
// costs no connection. If connecting fails, the code ConnectForCommand returned is passed on
// unchanged.
int RunGet(const Arguments& given) {
    // The list is copied because TakeLanguage erases the --lang option from the list it is given.
    Arguments arguments = given;
    std::string language;
    if (!TakeLanguage(arguments, language, "get")) return kExitUsage;
    if (arguments.size() != 1) {
        std::fprintf(stderr, "zep-cli get: give one setting's name (see zep-cli show)\n");
        return kExitUsage;
    }
    const schema::FieldRef setting = schema::Find(arguments[0]);
    if (!setting) {
        std::fprintf(stderr, "zep-cli get: there is no setting \"%s\" (see zep-cli show)\n", arguments[0].c_str());
        return kExitUsage;
    }
    ConsoleConnection connection;
    StatusLine status;
    if (const int result = ConnectForCommand("get", connection, status); result != kExitOk) return result;
    // The value comes from the settings image ConsoleFunctions holds once connected; no request is
    // sent here for this one setting.
    const uint8_t* image = connection.Function().GetSettingsImage();
    const schema::Translate translate = TranslatorFor(language);
    // With the global json option, SettingJson's object is printed on one line; otherwise only the
    // shown value is printed.
    if (Options().json) std::printf("%s\n", SettingJson(image, setting, translate).dump().c_str());
    else std::printf("%s\n", schema::ShownValue(image, setting, translate).c_str());
    connection.Close();
    return kExitOk;
}

} // namespace

ZEP_CLI_COMMAND(get, "get NAME", "Print one setting's value", RunGet);

} // namespace zep::cli
