// zep-cli info [FILE]: connects as the utility does, reads the whole settings memory and prints who
// the console is; with a configuration file (its newest backup, say), also how many settings differ
// from it, so one connection tells a building's overview all it shows of a console.

#include "cli/CliCommand.h"
#include "cli/ConsoleConnection.h"
#include "cli/SettingsText.h"
#include "cli/StatusLine.h"

#include "protocol/LinkInformation.h"
#include "protocol/schema/Schema.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <optional>
#include <string>

namespace zep::cli {
namespace {

// The unit names arrive as UTF-16; the terminal wants UTF-8.
std::string Utf8(const char16_t* text, size_t capacity) {
    // Reads at most capacity UTF-16 units and stops at the first zero, so a name that fills all 20
    // units needs no terminator.
    std::string out;
    for (size_t i = 0; i < capacity && text[i] != 0; ++i) {
        char32_t c = text[i];
        // A high surrogate followed by a low one becomes one code point, e.g. D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A lone surrogate is kept as it is and written
        // below as three bytes.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < capacity && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        // The byte count follows the range: below 0x80 one byte, below 0x800 two (0xE9 gives C3
        // A9), below 0x10000 three, else four (0x1F600 gives F0 9F 98 80).
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string Version(const uint8_t version[4]) {
    return std::to_string(version[0]) + "." + std::to_string(version[1]) + "." + std::to_string(version[2]) + "." +
           std::to_string(version[3]);
}

int RunInfo(const Arguments& arguments) {
    // An empty first argument is refused rather than being read as no file.
    if (arguments.size() > 1 || (arguments.size() == 1 && arguments[0].empty())) {
        std::fprintf(stderr, "zep-cli info: takes at most a configuration file to compare with (see --help)\n");
        return kExitUsage;
    }
    const std::string file = arguments.empty() ? std::string() : arguments[0];
    std::string message;
    // A file that cannot be used is refused before connecting.
    if (SettingsImage fromFile{}; !file.empty() && !ReadConfigurationImage(file, "", fromFile, message)) {
        std::fprintf(stderr, "zep-cli info: %s\n", message.c_str());
        return kExitUsage;
    }
    ConsoleConnection connection;
    StatusLine status;
    if (const int result = ConnectForCommand("info", connection, status); result != kExitOk) return result;
    // A second unit is identified right after the first; give its answer time to arrive.
    connection.WaitUntilIdle(std::chrono::seconds(5));
    std::optional<size_t> differing;
    if (!file.empty()) {
        SettingsImage console{};
        SettingsImage compared{};
        std::string note;
        // compared is the console's image with the file's records applied, so the differences
        // counted are the settings the file would change. note is set when the file only matched
        // once no unit name was required.
        if (!FileOverConsole(file, connection.Function(), console, compared, message, note)) {
            connection.Close();
            std::fprintf(stderr, "zep-cli info: %s\n", message.c_str());
            return kExitUsage;
        }
        if (!note.empty()) std::fprintf(stderr, "zep-cli info: note: %s\n", note.c_str());
        // differing stays empty without a file, so neither the JSON key nor the text line about
        // differences appears.
        differing = schema::Differences(console.data(), compared.data()).size();
    }

    ConsoleFunctions& function = connection.Function();
    const LinkInformation& info = *function.GetLinkInfo();
    const uint8_t* image = function.GetSettingsImage();
    const DeviceClock& clock = function.GetDeviceClock();
    // A month of 0 is taken as a clock that is not set: clockText stays empty, the JSON gets null
    // and the text shows "not set".
    char clockText[64] = "";
    if (clock.month != 0) {
        std::snprintf(clockText, sizeof clockText, "%04u-%02u-%02u %02u:%02u:%02u", clock.year, clock.month,
                      clock.day, clock.hour, clock.minute, clock.second);
    }
    // second_unit starts as null and is replaced only when a second name exists.
    // differences_from_file is added only when a file was given.
    if (Options().json) {
        nlohmann::json out = {{"unit_name", Utf8(info.name1, 20)},
                              {"firmware", Version(info.version1)},
                              {"unit_address", info.address},
                              {"model_code", function.ModelCode()},
                              {"model_byte", image[kImgModelByte]},
                              {"status_byte", info.status},
                              {"second_unit", nullptr},
                              {"clock", clock.month != 0 ? nlohmann::json(clockText) : nlohmann::json(nullptr)}};
        // A zero first character in name2 means no second unit is reported.
        if (info.name2[0] != 0)
            out["second_unit"] = {{"unit_name", Utf8(info.name2, 20)}, {"firmware", Version(info.version2)}};
        if (differing) out["differences_from_file"] = *differing;
        std::printf("%s\n", out.dump().c_str());
        connection.Close();
        return kExitOk;
    }
    std::printf("unit name:        %s\n", Utf8(info.name1, 20).c_str());
    std::printf("firmware version: %s\n", Version(info.version1).c_str());
    std::printf("unit address:     0x%02X\n", info.address);
    // The model code comes from ConsoleFunctions; the raw byte at kImgModelByte is shown beside
    // it.
    std::printf("model code:       %d (model byte 0x%02X)\n", function.ModelCode(), image[kImgModelByte]);
    std::printf("status byte:      0x%02X\n", info.status);
    if (info.name2[0] != 0) {
        std::printf("second unit:      %s\n", Utf8(info.name2, 20).c_str());
        std::printf("second firmware:  %s\n", Version(info.version2).c_str());
    }
    std::printf("console clock:    %s\n", clock.month != 0 ? clockText : "not set");
    if (differing) std::printf("differs from file: %zu settings (%s)\n", *differing, file.c_str());
    connection.Close();
    return kExitOk;
}

} // namespace

ZEP_CLI_COMMAND(info, "info [FILE]",
                "Connect, read all settings, print unit name, firmware, model, status (and how many differ from FILE)",
                RunInfo);

} // namespace zep::cli
