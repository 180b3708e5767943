// zep-cli diff: the console's settings against a configuration file, setting by setting. Exits 0 when
// they are the same and 1 when they differ.

#include "cli/CliCommand.h"
#include "cli/ConsoleConnection.h"
#include "cli/SettingsText.h"
#include "cli/StatusLine.h"

#include "protocol/ConfigFile.h"
#include "protocol/schema/Schema.h"

#include <algorithm>
#include <cstdio>

namespace zep::cli {
namespace {

constexpr int kExitDifferent = 1;

// The file is read first, and a file that cannot be read ends with kExitUsage before any
// connection is made. After connecting, FileOverConsole fills the console and compared images, and
// their differences are listed by full field name, either as JSON or as aligned text.
int RunDiff(const Arguments& given) {
    Arguments arguments = given;
    std::string language;
    // TakeLanguage removes the language option from this copy, so only the file name should
    // remain.
    if (!TakeLanguage(arguments, language, "diff")) return kExitUsage;
    if (arguments.size() != 1 || arguments[0].empty()) {
        std::fprintf(stderr, "zep-cli diff: give the configuration file to compare with (see --help)\n");
        return kExitUsage;
    }
    const std::string& file = arguments[0];
    // A file that cannot be used is refused before connecting.
    SettingsImage fromFile{};
    std::string message;
    if (!ReadConfigurationImage(file, "", fromFile, message)) {
        std::fprintf(stderr, "zep-cli diff: %s\n", message.c_str());
        return kExitUsage;
    }

    ConsoleConnection connection;
    StatusLine status;
    if (const int result = ConnectForCommand("diff", connection, status); result != kExitOk) return result;
    SettingsImage console{};
    SettingsImage compared{};
    std::string note;
    const bool usable = FileOverConsole(file, connection.Function(), console, compared, message, note);
    // The connection is closed before anything is printed, because the comparison needs only the
    // two images.
    connection.Close();
    if (!note.empty()) std::fprintf(stderr, "zep-cli diff: note: %s\n", note.c_str());
    if (!usable) {
        std::fprintf(stderr, "zep-cli diff: %s\n", message.c_str());
        return kExitUsage;
    }

    const schema::Translate translate = TranslatorFor(language);
    // An empty result means the settings are the same.
    const std::vector<schema::FieldRef> differing = schema::Differences(console.data(), compared.data());
    if (Options().json) {
        nlohmann::json list = nlohmann::json::array();
        for (const schema::FieldRef ref : differing) {
            list.push_back({{"name", schema::FullName(ref)},
                            {"console", SettingJson(console.data(), ref, translate)},
                            {"file", SettingJson(compared.data(), ref, translate)}});
        }
        std::printf("%s\n", nlohmann::json{{"same", differing.empty()}, {"differences", list}}.dump().c_str());
        return differing.empty() ? kExitOk : kExitDifferent;
    }
    // Names are padded to the longest differing name so the values line up.
    size_t width = 0;
    for (const schema::FieldRef ref : differing) width = std::max(width, schema::FullName(ref).size());
    for (const schema::FieldRef ref : differing) {
        std::printf("%-*s  console %s, file %s\n", static_cast<int>(width), schema::FullName(ref).c_str(),
                    schema::ShownValue(console.data(), ref, translate).c_str(),
                    schema::ShownValue(compared.data(), ref, translate).c_str());
    }
    if (differing.empty()) {
        std::printf("the console's settings are the same as in %s\n", file.c_str());
        return kExitOk;
    }
    // The exit for differences is 1, the same value as kExitFailed, as the --help text for exit
    // code 1 says.
    return kExitDifferent;
}

} // namespace

ZEP_CLI_COMMAND(diff, "diff FILE",
                "Compare the console's settings with a configuration file (exit 1 when they differ)", RunDiff);

} // namespace zep::cli
