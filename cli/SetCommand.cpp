// zep-cli set: changes one setting and writes exactly what the utility's page writes for it (the
// setting's block write, other bits of its bytes as the console holds them), then waits for the
// console's answer. A bad name or value is refused before anything is sent, and so is a setting the
// console does not have.

#include "cli/CliCommand.h"
#include "cli/ConsoleConnection.h"
#include "cli/SettingsText.h"
#include "cli/StatusLine.h"

#include "protocol/ConsoleFunctions.h"
#include "protocol/schema/Availability.h"
#include "protocol/schema/FieldWrite.h"
#include "protocol/schema/Schema.h"

#include <cstdio>

namespace zep::cli {
namespace {

constexpr uint32_t kSetWriteTimeoutMs = 1000;

int RunSet(const Arguments& given) {
    Arguments arguments = given;
    std::string language;
    if (!TakeLanguage(arguments, language, "set")) return kExitUsage;
    if (arguments.size() != 2) {
        std::fprintf(stderr, "zep-cli set: give a setting's name and its new value (see zep-cli show)\n");
        return kExitUsage;
    }
    const std::string& name = arguments[0];
    const std::string& text = arguments[1];
    const schema::FieldRef setting = schema::Find(name);
    if (!setting) {
        std::fprintf(stderr, "zep-cli set: there is no setting \"%s\" (see zep-cli show)\n", name.c_str());
        return kExitUsage;
    }
    const schema::Translate translate = TranslatorFor(language);
    std::string error;
    SettingsImage scratch{};
    if (!schema::Parse(scratch.data(), setting, text, error, translate)) {
        std::fprintf(stderr, "zep-cli set: %s: \"%s\" %s; nothing was sent\n", name.c_str(), text.c_str(), error.c_str());
        return kExitUsage;
    }

    ConsoleConnection connection;
    StatusLine status;
    if (const int result = ConnectForCommand("set", connection, status); result != kExitOk) return result;
    ConsoleFunctions& function = connection.Function();
    // A setting this console's model, firmware or unit does not have is refused as the page hides
    // or disables it.
    if (const std::string lacking = schema::WhyUnavailable(setting, function.Facts()); !lacking.empty()) {
        connection.Close();
        std::fprintf(stderr, "zep-cli set: %s %s; nothing was sent\n", name.c_str(), lacking.c_str());
        return kExitUsage;
    }
    uint8_t* image = function.GetSettingsImage();
    schema::Parse(image, setting, text, error, translate);
    const schema::BlockWrite write = schema::WriteOf(setting);
    const bool taken = connection.SendAndWait(
        [&] { return schema::SendBlockWrite(function, write, kSetWriteTimeoutMs); },
        kWriteWait);
    const std::string shown = schema::ShownValue(image, setting, translate);
    connection.Close();
    if (!taken) {
        std::fprintf(stderr, "zep-cli set: the console did not take the write of %zu bytes at 0x%04X\n", write.length,
                     write.address);
        return kExitIncomplete;
    }
    std::printf("%s  %s\n", name.c_str(), shown.c_str());
    return kExitOk;
}

} // namespace

ZEP_CLI_COMMAND(set, "set NAME VALUE",
                "Change one setting on the console (a number, a value's name, a text, an address, HH:MM)", RunSet);

} // namespace zep::cli
