// zep-cli's answers to a command line that cannot work: each is named at once with exit code 2,
// before anything is sent, instead of ending in "no console answered".

#include "support/ChildProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

// One refused command line: its arguments, the serial port map to set for the run, and the text
// that must appear on standard error; the name also names the generated test.
struct ArgumentCase {
    const char* name;
    std::vector<std::string> arguments; // {file} and {folder} stand for a plain file and a folder
    std::string portMap;                // ZEP_SERIAL_PORT_MAP for the run; empty: unset
    std::string message;                // on standard error, placeholders likewise
};
// gtest prints a failing parameter with PrintTo, so failures show the case's name instead of the
// struct's raw bytes.
void PrintTo(const ArgumentCase& c, std::ostream* out) { *out << c.name; }

// Each case gets a folder and a plain file to point at, and the serial environment variables set
// for that case only.
class CliArguments : public testing::TestWithParam<ArgumentCase> {
protected:
    void SetUp() override {
        // The process id keeps concurrent runs of the suite apart; every case of one run uses the
        // same folder, which SetUp creates and TearDown removes.
        folder = std::filesystem::path(testing::TempDir()) / ("zep-cli-arguments-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        file = folder / "settings.cfg";
        // The file holds text, so "{file}" points zep-cli at a regular file that exists but is not
        // a serial device.
        std::ofstream(file) << "not a serial line\n";
        // Never the machine's own serial ports.
        ::setenv("ZEP_SERIAL_PORTS_MAPPED_ONLY", "1", 1);
        // An empty portMap leaves ZEP_SERIAL_PORT_MAP unset; when set, its placeholders are
        // filled, so a case can map a COMn name onto the temporary file.
        if (!GetParam().portMap.empty()) ::setenv("ZEP_SERIAL_PORT_MAP", Fill(GetParam().portMap).c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("ZEP_SERIAL_PORT_MAP");
        ::unsetenv("ZEP_SERIAL_PORTS_MAPPED_ONLY");
        // The variables are unset before the folder goes, so no later case inherits this case's
        // map; remove_all takes the file with the folder.
        std::filesystem::remove_all(folder);
    }
    // Replaces each placeholder by its path; the search resumes after the inserted value, so a
    // path that itself contains a placeholder's text is not replaced again. For example
    // "{folder}/missing.cfg" becomes the folder's path followed by "/missing.cfg".
    std::string Fill(std::string text) const {
        for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{file}", file.string()},
                                          std::pair<std::string, std::string>{"{folder}", folder.string()}}) {
            for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
                text.replace(at, mark.size(), value);
        }
        return text;
    }

    std::filesystem::path folder;
    std::filesystem::path file;
};

// Every case must end with exit code 2, name its problem on standard error and print nothing on
// standard output.
TEST_P(CliArguments, AreRefusedWithExitTwoNamingTheProblem) {
    std::vector<std::string> arguments;
    // Placeholders are filled in each argument before the child starts, the same way as in the
    // expected message.
    for (const std::string& argument : GetParam().arguments) arguments.push_back(Fill(argument));
    ChildProcess cli("zep-cli", arguments);
    // Standard error goes into the failure message, so a wrong exit code shows what zep-cli said
    // instead.
    EXPECT_EQ(cli.Wait(), 2) << cli.Err();
    // HasSubstr lets a case give only the leading part of a message, as "the port \"65536\" of"
    // does.
    EXPECT_THAT(cli.Err(), testing::HasSubstr(Fill(GetParam().message)));
    EXPECT_EQ(cli.Out(), "");
}

// The name generator uses each case's name, so names must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, CliArguments,
    testing::Values(
        ArgumentCase{"emptyAddress", {"--ip", "", "info"}, "", "zep-cli: --ip needs the console's address"},
        ArgumentCase{"ipWithoutValue", {"--ip"}, "", "zep-cli: --ip needs the console's address"},
        ArgumentCase{"emptyPortOption", {"--port=", "info"}, "", "zep-cli: --port needs a serial port"},
        ArgumentCase{"portZero", {"--ip", "127.0.0.1:0", "info"}, "",
                     "the port \"0\" of \"127.0.0.1:0\" is not a number from 1 to 65535"},
        ArgumentCase{"portAbove65535", {"--ip=127.0.0.1:65536", "info"}, "", "the port \"65536\" of"},
        ArgumentCase{"portWithASign", {"--ip", "127.0.0.1:+80", "export", "x.cfg"}, "", "the port \"+80\" of"},
        ArgumentCase{"negativePort", {"--ip", "127.0.0.1:-1", "factory-reset"}, "", "the port \"-1\" of"},
        ArgumentCase{"emptyPort", {"--ip", "127.0.0.1:", "info"}, "", "the port \"\" of \"127.0.0.1:\""},
        ArgumentCase{"noHost", {"--ip", ":65535", "info"}, "", "\":65535\" names no host"},
        ArgumentCase{"unresolvableHost", {"--ip", "no-such-console.invalid", "info"}, "",
                     "the host \"no-such-console.invalid\" of \"no-such-console.invalid\" does not resolve"},
        ArgumentCase{"devNull", {"--port", "/dev/null", "info"}, "", "/dev/null is not a serial device"},
        ArgumentCase{"aPlainFile", {"--port", "{file}", "info"}, "", "{file} is not a serial device"},
        ArgumentCase{"aFolder", {"--port", "{folder}", "info"}, "", "{folder} is a folder, not a serial device"},
        ArgumentCase{"unmappedComPort", {"--port", "COM200", "info"}, "", "COM200 is not mapped to a device"},
        ArgumentCase{"comPortOnNoDevice", {"--port", "COM9", "info"}, "COM9=/dev/zep-no-such-device",
                     "cannot use COM9 (/dev/zep-no-such-device): No such file or directory"},
        ArgumentCase{"comPortOnAFile", {"--port", "COM9", "info"}, "COM9={file}", "COM9 ({file}) is not a serial device"},
        ArgumentCase{"malformedPortMap", {"--port", "SERIAL", "info"}, "COM7=/dev/null;COM0=/dev/x;;serial",
                     "ZEP_SERIAL_PORT_MAP holds \"COM0=/dev/x\", \"serial\", which are not of the form COMn=DEVICE"},
        ArgumentCase{"ipAndPort", {"--ip", "127.0.0.1", "--port", "SERIAL", "info"}, "",
                     "give the console's address with --ip HOST[:PORT] or its serial port with --port"},
        ArgumentCase{"decodeWithoutBytes", {"decode"}, "", "zep-cli decode: give the received bytes"},
        ArgumentCase{"showAMissingFile", {"show", "--file", "{folder}/missing.cfg"}, "",
                     "\"{folder}/missing.cfg\" does not exist"},
        ArgumentCase{"showAFolder", {"show", "--file", "{folder}"}, "", "\"{folder}\" is a folder"},
        ArgumentCase{"globalLanguageUnknown", {"--lang", "Klingon", "show", "--file", "{file}"}, "",
                     "zep-cli show: there is no language \"Klingon\""},
        ArgumentCase{"globalLanguageWithoutValue", {"--lang"}, "", "zep-cli: --lang needs a language"},
        // An export that cannot be saved is refused before the console is reached (nothing
        // answers at 127.0.0.1:9: had it been asked, the exit would be 3).
        ArgumentCase{"exportIntoAMissingFolder", {"--ip", "127.0.0.1:9", "export", "{folder}/no/such/x.cfg"}, "",
                     "the folder \"{folder}/no/such\" does not exist; the console was not read"},
        ArgumentCase{"exportOverAFolder", {"--ip", "127.0.0.1:9", "export", "{folder}"}, "",
                     "cannot save to \"{folder}\": \"{folder}\" is a folder"},
        ArgumentCase{"exportBelowAFile", {"--ip", "127.0.0.1:9", "export", "{file}/x.cfg"}, "",
                     "\"{file}\" is not a folder"},
        ArgumentCase{"exportToADevice", {"--ip", "127.0.0.1:9", "export", "/dev/null"}, "",
                     "\"/dev/null\" is not a file"},
        ArgumentCase{"listAFolder", {"--list", "{folder}", "info"}, "",
                     "zep-cli: \"{folder}\" is a folder, not a device list"}),
    [](const testing::TestParamInfo<ArgumentCase>& test) { return std::string(test.param.name); });

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
