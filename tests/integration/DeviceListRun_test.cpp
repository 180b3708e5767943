// zep-cli --list against a building of simulated consoles: every console gets the command, a console
// that does not answer is reported and holds up no other, --json gives one object a console, and the
// single-console commands speak JSON too.

#include "simulator/ConsoleFleet.h"
#include "support/ChildProcess.h"
#include "support/LoopbackPeer.h"

#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

using testing::HasSubstr;

// Each test gets its own empty folder and a fresh fleet of three simulated consoles, which the
// tests know as SIM-ROOM_01 to 03. framesSeen counts every frame any console logs, so a test can
// show that no console was contacted.
class DeviceListRun : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep the folder apart from other tests and
        // from other runs at the same time; TearDown removes it.
        dir = std::filesystem::temp_directory_path() /
              ("zep-list-" + std::to_string(getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        std::string error;
        // A fatal failure here stops gtest from running the test body, so no test runs against a
        // fleet that did not start.
        ASSERT_TRUE(fleet.Start({}, 3, 0, error)) << error;
        // The counter is std::atomic and is read only after the child process has ended.
        fleet.SetLog([this](const std::string&) { ++framesSeen; });
    }
    void TearDown() override {
        // The fleet is stopped before its folder is deleted.
        fleet.Stop();
        std::filesystem::remove_all(dir);
    }
    // The fleet's list, with more lines after it.
    std::string WriteList(const std::string& more = {}) {
        const std::string path = (dir / "consoles.csv").string();
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before its path reaches the CLI. Binary mode writes the text and its line ends
        // exactly as given.
        std::ofstream(path, std::ios::binary) << fleet.DeviceList() << more;
        return path;
    }
    struct Result {
        int exitCode;
        std::string out;
        std::string err;
    };
    // The child runs to its exit before its output is read, so out and err hold everything it
    // wrote.
    static Result Cli(const std::vector<std::string>& arguments) {
        ChildProcess cli("zep-cli", arguments);
        const int code = cli.Wait();
        return {code, cli.Out(), cli.Err()};
    }
    // Each non-empty line must be one complete JSON object; nlohmann::json::parse throws on a
    // malformed line, and that fails the test.
    static std::vector<nlohmann::json> JsonLines(const std::string& text) {
        std::vector<nlohmann::json> objects;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) objects.push_back(nlohmann::json::parse(line));
        return objects;
    }
    std::string Address(size_t index) const { return "127.0.0.1:" + std::to_string(fleet.FirstPort() + index); }

    std::filesystem::path dir;
    sim::ConsoleFleet fleet;
    std::atomic<int> framesSeen{0}; // by any console of the fleet
};

TEST_F(DeviceListRun, ADeadConsoleIsReportedAndTheOthersAreExported) {
    LoopbackPeer silent; // holds a port where nothing answers
    // A fourth row is added after the fleet's rows, and its address is a port where nothing
    // answers.
    const std::string list = WriteList("GONE,ROOM 99," + std::string("127.0.0.1:") + std::to_string(silent.Port()) + "\n");
    // With four jobs all four consoles can be handled together, and the silent one must not stop
    // the other three exports.
    const Result run = Cli({"--list", list, "--jobs", "4", "export", (dir / "out").string()});
    // The run as a whole ends with 1 when only some consoles fail, while the dead console's own
    // line reports its exit 3.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    for (const char* name : {"SIM-ROOM_01.cfg", "SIM-ROOM_02.cfg", "SIM-ROOM_03.cfg"}) {
        EXPECT_TRUE(std::filesystem::exists(dir / "out" / name)) << name;
    }
    // A console that failed leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "GONE-ROOM_99.cfg"));
    EXPECT_THAT(run.out, testing::ContainsRegex("GONE +ROOM 99 +127\\.0\\.0\\.1:[0-9]+ +failed \\(exit 3\\)"));
    // The summary counts the three that succeeded out of the four rows.
    EXPECT_THAT(run.out, HasSubstr("3 of 4 consoles"));
    // Each file is its own console's.
    std::ifstream first(dir / "out" / "SIM-ROOM_02.cfg");
    std::string header;
    std::getline(first, header);
    // The header of console 2's file names ZEP-SIM-02, which shows that the files were not written
    // under the wrong names.
    EXPECT_THAT(header, HasSubstr("ZEP-SIM-02"));
}

TEST_F(DeviceListRun, JsonGivesOneObjectAConsole) {
    LoopbackPeer silent;
    const std::string list = WriteList("GONE,ROOM 99,127.0.0.1:" + std::to_string(silent.Port()) + "\n");
    const Result run = Cli({"--list", list, "--json", "info"});
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<nlohmann::json> consoles = JsonLines(run.out);
    // There is one object for each row, in list order: indices 0 to 2 are the fleet and index 3 is
    // the silent row.
    ASSERT_EQ(consoles.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(consoles[i]["site"], "SIM");
        EXPECT_TRUE(consoles[i]["ok"].get<bool>());
        // Index i holds console i + 1, so the unit names run ZEP-SIM-01 to ZEP-SIM-03.
        EXPECT_EQ(consoles[i]["result"]["unit_name"], "ZEP-SIM-0" + std::to_string(i + 1));
    }
    EXPECT_FALSE(consoles[3]["ok"].get<bool>());
    // In list mode a failed object carries "exit" and "message". The single-console answer carries
    // "error" instead.
    EXPECT_EQ(consoles[3]["exit"], 3);
    EXPECT_THAT(consoles[3]["message"].get<std::string>(), HasSubstr("no console answered"));
}

TEST_F(DeviceListRun, SingleConsoleCommandsSpeakJson) {
    // With --ip the output is one JSON document, not one object per line.
    const Result info = Cli({"--ip", Address(0), "--json", "info"});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_EQ(nlohmann::json::parse(info.out)["unit_name"], "ZEP-SIM-01");

    const Result show = Cli({"--ip", Address(1), "--json", "show", "startup.amp_delay"});
    ASSERT_EQ(show.exitCode, 0) << show.err;
    // show answers with a "settings" array of name and value pairs, and the value is the string
    // "2", not a number.
    EXPECT_EQ(nlohmann::json::parse(show.out),
              (nlohmann::json{{"settings", {{{"name", "startup.amp_delay"}, {"value", "2"}}}}}));

    // Console 3 against console 1's file: their amplifier delays and addresses differ.
    const std::string file = (dir / "one.cfg").string();
    ASSERT_EQ(Cli({"--ip", Address(0), "export", file}).exitCode, 0);
    const Result diff = Cli({"--ip", Address(2), "--json", "diff", file});
    // diff ends with 1 when the console and the file differ.
    EXPECT_EQ(diff.exitCode, 1) << diff.err;
    const nlohmann::json compared = nlohmann::json::parse(diff.out);
    EXPECT_FALSE(compared["same"].get<bool>());
    std::vector<std::string> names;
    for (const nlohmann::json& difference : compared["differences"]) names.push_back(difference["name"]);
    // IsSupersetOf allows other settings to differ as well; only these two must be among them.
    EXPECT_THAT(names, testing::IsSupersetOf({"startup.amp_delay", "network.ip"}));

    // info with a file counts what diff lists, in the same one connection.
    const Result counted = Cli({"--ip", Address(2), "--json", "info", file});
    ASSERT_EQ(counted.exitCode, 0) << counted.err;
    // The count must match the names diff listed against the same file.
    EXPECT_EQ(nlohmann::json::parse(counted.out)["differences_from_file"], names.size());
    const Result same = Cli({"--ip", Address(0), "--json", "info", file});
    // Console 1 compared with its own export has no differences.
    EXPECT_EQ(nlohmann::json::parse(same.out)["differences_from_file"], 0);
}

TEST_F(DeviceListRun, NamesFromTheListNeverLeaveTheFolder) {
    const std::string list = (dir / "odd.csv").string();
    // A header row and one console row whose site "../up" and room "a/b c" hold path separators
    // and a space.
    std::ofstream(list, std::ios::binary) << "site,room,address\n../up,a/b c," << Address(0) << "\n";
    const Result run = Cli({"--list", list, "export", (dir / "out").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    // The expected name turns the slashes and the space into underscores and starts with an
    // underscore, so the row gives "_.._up-a_b_c.cfg" inside out/.
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "_.._up-a_b_c.cfg"));
    // Only the list and out/ are in the test folder, so no export landed one level above out/.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2); // odd.csv and out/
}

TEST_F(DeviceListRun, SingleConsoleCommandsSpeakJsonForGetAndForADeadConsole) {
    // --lang Korean changes only the value's name. The value itself stays "0".
    const Result get = Cli({"--ip", Address(0), "--json", "--lang", "Korean", "get", "startup.power_on_state"});
    ASSERT_EQ(get.exitCode, 0) << get.err;
    const nlohmann::json setting = nlohmann::json::parse(get.out);
    EXPECT_EQ(setting["name"], "startup.power_on_state");
    EXPECT_EQ(setting["value"], "0");
    EXPECT_EQ(setting["value_name"], "대기");

    LoopbackPeer silent;
    const std::string dead = "127.0.0.1:" + std::to_string(silent.Port());
    // Each command is run in turn against a port where nothing answers.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"info"}, {"get", "startup.amp_delay"}, {"show", "startup.*"}}) {
        std::vector<std::string> arguments{"--ip", dead, "--json"};
        arguments.insert(arguments.end(), command.begin(), command.end());
        const Result run = Cli(arguments);
        EXPECT_EQ(run.exitCode, 3) << command[0];
        // With exceptions turned off, output that is not JSON gives a discarded value instead of
        // throwing, so the assertion below can print the output.
        const nlohmann::json answer = nlohmann::json::parse(run.out, nullptr, false);
        ASSERT_FALSE(answer.is_discarded()) << command[0] << ": " << run.out;
        EXPECT_EQ(answer["exit"], 3) << command[0];
        EXPECT_THAT(answer["error"].get<std::string>(), HasSubstr("no console answered")) << command[0];
    }
}

// What is wrong with the command's arguments is wrong for every console: said once, exit 2, and
// no console is even asked.
TEST_F(DeviceListRun, ArgumentErrorsAreNamedOnceBeforeAnyConsole) {
    // The list names the live fleet, so any contact would show up in framesSeen.
    const std::string list = WriteList();
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"--list", list, "show", "startup.*", "extra"}, "unexpected \"extra\""},
        {{"--list", list, "show", "no.such.*"}, "no setting is named like"},
        {{"--list", list, "diff", (dir / "missing.cfg").string()}, "does not exist"},
        {{"--list", list, "--lang", "Klingon", "show"}, "there is no language \"Klingon\""},
        {{"--list", list, "info", "one.cfg", "two.cfg"}, "takes at most a configuration file"},
        {{"--list", list, "info", (dir / "missing.cfg").string()}, "does not exist"},
        {{"--list", list, "import"}, "give the configuration file"},
    };
    for (const Case& c : cases) {
        const Result run = Cli(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.message << "\n" << run.err;
        // An argument error prints nothing on stdout.
        EXPECT_EQ(run.out, "") << c.message;
        size_t said = 0;
        // Each match restarts the search one character later, so every occurrence in stderr is
        // counted.
        for (size_t at = run.err.find(c.message); at != std::string::npos; at = run.err.find(c.message, at + 1))
            ++said;
        // Exactly once, not once for each of the three consoles.
        EXPECT_EQ(said, 1u) << run.err;
    }
    // Across every case, no console logged a frame.
    EXPECT_EQ(framesSeen.load(), 0);
}

TEST_F(DeviceListRun, ALineWithoutAnAddressIsNamedAndEmptyRowsAreNoConsoles) {
    // Three rows are appended: one of bare commas, SIM/ROOM 09 with an empty address, and one of
    // spaces and commas.
    const std::string list = WriteList(",,\nSIM,ROOM 09,\n , , \n");
    const Result run = Cli({"--list", list, "--lang", "Korean", "show", "startup.power_on_state"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_THAT(run.out, testing::ContainsRegex("SIM +ROOM 09 +failed: line 6 of the list gives no address"));
    // Rows made only of commas and spaces are not consoles, so the total is four: the fleet and
    // ROOM 09.
    EXPECT_THAT(run.out, HasSubstr("3 of 4 consoles"));
    // The language option given before the command reaches every console's run.
    EXPECT_THAT(run.out, HasSubstr("startup.power_on_state  0 (대기)")) << "--lang before the command reaches each";
    // A row without an address is reported as a failed console, not with the single-console error
    // about --ip.
    EXPECT_THAT(run.err + run.out, testing::Not(HasSubstr("--ip needs")));
}

TEST_F(DeviceListRun, WrongUseIsAUsageError) {
    const std::string list = WriteList();
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // Conflicting options (--list with --ip, --jobs without --list or at 0), a command list mode
    // refuses, a list that is missing or is a folder, and export without a folder.
    const std::vector<Case> cases{
        {{"--list", list, "--ip", Address(0), "info"}, "leave out --ip"},
        {{"--list", list, "--jobs", "0", "info"}, "--jobs takes a number"},
        {{"--jobs", "2", "info"}, "--jobs works with --list"},
        {{"--list", list, "set", "startup.amp_delay", "3"}, "does not work with --list"},
        {{"--list", (dir / "missing.csv").string(), "info"}, "cannot read the device list"},
        {{"--list", dir.string(), "info"}, "is a folder, not a device list"},
        {{"--list", list, "export"}, "give the folder"},
    };
    for (const Case& c : cases) {
        const Result run = Cli(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.message;
        // These cases check only that the message appears, not how often.
        EXPECT_THAT(run.err, HasSubstr(c.message));
    }
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
