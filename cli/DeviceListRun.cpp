/*
 * Runs one zep-cli command against every console of a device list by starting this same executable
 * once per console as a child program, with at most a given number running at a time.
 * RunOnDeviceList checks the options, reads the list and builds one Console record per entry with
 * its own arguments, and for export a unique file in the chosen folder. It then has one child
 * check the shared arguments before any console is contacted. RunAll starts the children, polls
 * their output and error streams, shows each console's latest error line as its status and reaps
 * them, while ProgressTable only reads the same vector. The results are printed either as one JSON
 * object per line or as a table with a count.
 */
#include "cli/DeviceListRun.h"

#include "cli/ArgumentCheck.h"
#include "common/ChildProgram.h"

#include "common/DeviceList.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <poll.h>
#include <set>
#include <unistd.h>

namespace zep::cli {
namespace {

// Used when --jobs is not given; RunOnDeviceList refuses any --jobs value outside 1 to kMaxJobs.
constexpr int kDefaultJobs = 8;
constexpr int kMaxJobs = 256;
// The commands that make sense on many consoles.
const std::set<std::string> kListCommands{"info", "show", "diff", "export", "import", "flash"};

// One line of the device list and everything about its run: arguments built before RunAll, the
// child started in RunAll, and the status text ProgressTable draws. RunAll skips a console whose
// exitCode is set when it polls and reaps.
struct Console {
    DeviceListEntry entry;
    std::vector<std::string> arguments; // of its zep-cli
    std::string file;                   // export: where its settings go
    std::unique_ptr<ChildProgram> program;
    std::string problem; // why its line of the list cannot be worked on; no zep-cli is started then
    // Replaced by the child's latest error line while it works and by ResultText once it ends.
    std::string status = "waiting";
    // Empty until the child is reaped or the console is settled without one: a problem line gets
    // kExitUsage, and a child that cannot start gets 1.
    std::optional<int> exitCode;
};

// The last complete line of what a child wrote to standard error, without "zep-cli COMMAND: ".
std::string LastLine(const std::string& text, const std::string& command) {
    // Trailing newlines are skipped so a final line ended by a newline still counts; text that is
    // empty or holds only newlines gives an empty string.
    size_t end = text.find_last_not_of("\r\n");
    if (end == std::string::npos) return {};
    size_t start = text.find_last_of("\r\n", end);
    // Example: for "a\nzep-cli diff: x\n", end points at x and start at the newline after a, so
    // the line is "zep-cli diff: x" before the prefix is taken off.
    std::string line = text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
    const std::string prefix = "zep-cli " + command + ": ";
    // rfind at position 0 is a starts-with test; a line without the prefix is returned whole.
    if (line.rfind(prefix, 0) == 0) line.erase(0, prefix.size());
    return line;
}

// On a terminal: one line a console, rewritten in place while they work.
class ProgressTable {
public:
    // Holds a reference, so the vector must outlive the table and keep its size while the table is
    // used; RunAll keeps both in one scope. Whether stderr is a terminal is decided once, here.
    explicit ProgressTable(const std::vector<Console>& consoles) : consoles_(consoles), terminal_(isatty(STDERR_FILENO)) {}

    void Draw() {
        if (!terminal_) return;
        // Moves the cursor up over the rows drawn last time so this draw overwrites them; the row
        // count stays the same because the vector is not resized.
        if (drawn_ > 0) std::fprintf(stderr, "\033[%zuA", drawn_);
        for (const Console& console : consoles_) {
            // Columns are padded and cut to 12, 12 and 21 characters; the trailing \033[K clears
            // whatever a longer earlier status left at the end of the row.
            std::fprintf(stderr, "\r%-12.12s %-12.12s %-21.21s %s\033[K\n", console.entry.site.c_str(),
                         console.entry.room.c_str(), console.entry.address.c_str(), console.status.c_str());
        }
        drawn_ = consoles_.size();
        std::fflush(stderr);
    }
    // Without a terminal: a line when a console is done.
    void Done(const Console& console) {
        // On a terminal the redrawn table already shows the final status, so nothing more is
        // printed.
        if (terminal_) return;
        std::fprintf(stderr, "%s/%s (%s): %s\n", console.entry.site.c_str(), console.entry.room.c_str(),
                     console.entry.address.c_str(), console.status.c_str());
        std::fflush(stderr);
    }

private:
    const std::vector<Console>& consoles_;
    bool terminal_;
    size_t drawn_ = 0;
};

// A problem line is reported first because it has no child. With exit 0, an export also names its
// file. Otherwise the child's last error line says why, and a missing exit code shows as -1.
std::string ResultText(const Console& console, const std::string& command) {
    if (!console.problem.empty()) return "failed: " + console.problem;
    if (console.exitCode == 0) return console.file.empty() ? "ok" : "ok, " + console.file;
    const std::string why = LastLine(console.program ? console.program->errors : std::string(), command);
    return "failed (exit " + std::to_string(console.exitCode.value_or(-1)) + ")" + (why.empty() ? "" : ": " + why);
}

// The path of the running executable, so each child is this same zep-cli; on Linux /proc/self/exe
// links to it. A failure is not reported and gives an empty path.
std::string SelfPath() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

// Runs the command line once with only its arguments checked (cli/ArgumentCheck.h). kExitOk when
// they pass; otherwise the child has said what is wrong, which goes to standard error once, and its
// exit code is returned.
int CheckArguments(const std::vector<std::string>& commandLine) {
    ChildProgram check;
    if (!check.Start(SelfPath(), commandLine, {std::string(kArgumentsOnlyVariable) + "=1"})) {
        std::fprintf(stderr, "zep-cli: could not start zep-cli\n");
        return kExitFailed;
    }
    const int code = check.Finish();
    // kExitOk is accepted as well as kExitArgumentsAccepted, so a child that simply ends normally
    // also passes the check.
    if (code == kExitArgumentsAccepted || code == kExitOk) return kExitOk;
    std::fputs(check.errors.c_str(), stderr);
    // Code 0 was handled above, so a code that is not positive here is negative and becomes
    // kExitFailed; the caller never sees success from a failed check.
    return code > 0 ? code : kExitFailed;
}

// Runs until every console has an exit code or poll fails. Each pass starts consoles in list order
// until jobs children run, polls the live children's streams for up to 200 ms, reads what is ready
// and reaps those that ended; running counts started children not yet reaped.
void RunAll(std::vector<Console>& consoles, int jobs, const std::string& command) {
    const std::string self = SelfPath();
    ProgressTable table(consoles);
    size_t next = 0;
    size_t running = 0;
    table.Draw();
    while (next < consoles.size() || running > 0) {
        while (running < static_cast<size_t>(jobs) && next < consoles.size()) {
            Console& console = consoles[next++];
            // A console with a problem counts as finished at once and takes no job slot.
            if (!console.problem.empty()) {
                console.exitCode = kExitUsage;
                console.status = ResultText(console, command);
                table.Done(console);
                continue;
            }
            console.program = std::make_unique<ChildProgram>();
            if (console.program->Start(self, console.arguments, {"ZEP_CLI_PROGRESS_STEP=5"})) {
                console.status = "connecting";
                // Only started children count against jobs; a failed start is settled with exit
                // code 1, and the loop moves on to the next console.
                ++running;
            } else {
                console.exitCode = 1;
                console.status = "could not start zep-cli";
                table.Done(console);
            }
        }
        std::vector<pollfd> watched;
        // owners runs parallel to watched, so index i of poll's results maps back to its console
        // and stream.
        std::vector<std::pair<Console*, bool>> owners; // console, and whether the fd is its error stream
        for (Console& console : consoles) {
            // Consoles not yet started, or already reaped, have nothing to watch.
            if (!console.program || console.exitCode) continue;
            for (const bool errors : {false, true}) {
                const int fd = errors ? console.program->ErrFd() : console.program->OutFd();
                // A negative fd means that stream is no longer open, so it is left out.
                if (fd < 0) continue;
                watched.push_back({fd, POLLIN, 0});
                owners.emplace_back(&console, errors);
            }
        }
        // A poll interrupted by a signal just repeats the pass; any other poll failure leaves the
        // loop, and unreaped consoles keep an empty exit code.
        if (!watched.empty() && poll(watched.data(), watched.size(), 200) < 0 && errno != EINTR) break;
        // With no fd, poll would not wait, so this sleep keeps the loop from spinning while
        // children are still to be reaped.
        if (watched.empty()) usleep(20'000); // streams closed, waiting for the exit
        for (size_t i = 0; i < watched.size(); ++i) {
            // POLLHUP and POLLERR also lead to a read, so a stream the child has closed is still
            // read.
            if (!(watched[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            auto [console, errors] = owners[i];
            if (errors) {
                console->program->ReadErr();
                // The status follows the child's newest complete error line; an empty line keeps
                // the previous status.
                const std::string line = LastLine(console->program->errors, command);
                if (!line.empty()) console->status = line;
            } else {
                console->program->ReadOut();
            }
        }
        for (Console& console : consoles) {
            if (!console.program || console.exitCode) continue;
            // Reap gives a value only once the child has ended, which frees a job slot for the
            // next pass.
            if (const std::optional<int> code = console.program->Reap()) {
                console.exitCode = code;
                console.status = ResultText(console, command);
                --running;
                table.Done(console);
            }
        }
        // Redrawn on every pass, that is about every 200 ms plus the time the reads take.
        table.Draw();
    }
}

// One JSON object per console; exit is -1 when no exit code was recorded. For commands that speak
// JSON, the child's standard output is parsed without throwing, and output that does not parse
// becomes null.
nlohmann::json ConsoleJson(const Console& console, const std::string& command) {
    nlohmann::json result = {{"site", console.entry.site},
                             {"room", console.entry.room},
                             {"address", console.entry.address},
                             {"command", command},
                             {"exit", console.exitCode.value_or(-1)},
                             {"ok", console.exitCode == 0}};
    if (!console.file.empty()) result["file"] = console.file;
    const std::string output = console.program ? console.program->output : std::string();
    if (SpeaksJson(command)) {
        result["result"] = nlohmann::json::parse(output, nullptr, false);
        if (result["result"].is_discarded()) result["result"] = nullptr;
    }
    // A problem with the list line takes precedence over the child's error text; consoles that
    // succeeded get no message.
    if (!console.problem.empty()) result["message"] = console.problem;
    else if (console.exitCode != 0)
        result["message"] = LastLine(console.program ? console.program->errors : std::string(), command);
    return result;
}

} // namespace

// ConsoleFileStem makes the stem and only the extension is added here, so a suffix that
// RunOnDeviceList adds for duplicates ends up in the room part, before .cfg.
std::string ExportFileName(const std::string& site, const std::string& room) {
    return ConsoleFileStem(site, room) + ".cfg";
}

int RunOnDeviceList(const std::string& command, const Arguments& arguments) {
    const GlobalOptions& options = Options();
    if (options.list.empty()) {
        std::fprintf(stderr, "zep-cli: --jobs works with --list FILE (see --help)\n");
        return kExitUsage;
    }
    // Each console's address comes from its line in the list, so --ip or --port would conflict
    // with it.
    if (!options.ip.empty() || !options.port.empty()) {
        std::fprintf(stderr, "zep-cli: --list takes the addresses from the list; leave out --ip and --port\n");
        return kExitUsage;
    }
    int jobs = kDefaultJobs;
    if (!options.jobs.empty()) {
        char* end = nullptr;
        const long value = std::strtol(options.jobs.c_str(), &end, 10);
        // end must reach the end of the string, so values such as "8x" or "4.5" are refused; an
        // empty value never gets here.
        if (*end != '\0' || value < 1 || value > kMaxJobs) {
            std::fprintf(stderr, "zep-cli: --jobs takes a number from 1 to %d\n", kMaxJobs);
            return kExitUsage;
        }
        jobs = static_cast<int>(value);
    }
    // The command must be in kListCommands and also known to FindCommand.
    if (!kListCommands.count(command) || FindCommand(command) == nullptr) {
        std::fprintf(stderr, "zep-cli: %s does not work with --list (info, show, diff, export, import, flash do)\n",
                     command.c_str());
        return kExitUsage;
    }
    std::vector<DeviceListEntry> entries;
    if (std::string problem; !ReadDeviceListFile(options.list, entries, problem)) {
        std::fprintf(stderr, "zep-cli: %s\n", problem.c_str());
        return kExitUsage;
    }
    if (entries.empty()) {
        std::fprintf(stderr, "zep-cli: the device list \"%s\" names no console (a heading line, then "
                             "site,room,address[:port] lines)\n", options.list.c_str());
        return kExitUsage;
    }

    std::filesystem::path exportFolder;
    // For export the one argument is a folder rather than a file; each console gets its own file
    // inside it.
    if (command == "export") {
        if (arguments.size() != 1 || arguments[0].empty()) {
            std::fprintf(stderr, "zep-cli export: with --list, give the folder the files go to\n");
            return kExitUsage;
        }
        exportFolder = arguments[0];
        std::error_code error;
        // The error is ignored because the is_directory check that follows decides, so a folder
        // that already exists also passes.
        std::filesystem::create_directories(exportFolder, error);
        if (!std::filesystem::is_directory(exportFolder)) {
            std::fprintf(stderr, "zep-cli export: cannot make the folder \"%s\"\n", arguments[0].c_str());
            return kExitUsage;
        }
    }

    // What every console's zep-cli gets after its address.
    std::vector<std::string> shared;
    // --json is passed on only to commands that speak JSON, since only their output is parsed
    // later.
    if (options.json && SpeaksJson(command)) shared.push_back("--json");
    if (!options.lang.empty()) shared.insert(shared.end(), {"--lang", options.lang});
    // The order for each child is --ip ADDRESS, then --json and --lang when given, then the
    // command, then its own arguments.
    shared.push_back(command);

    std::vector<Console> consoles;
    std::set<std::string> names;
    for (const DeviceListEntry& entry : entries) {
        Console console;
        console.entry = entry;
        // A line without an address still gets a Console so it shows up in the results; RunAll
        // settles it with kExitUsage without starting a child.
        if (entry.address.empty()) {
            console.problem =
                "line " + std::to_string(entry.line) + " of the list gives no address (site,room,address[:port])";
        }
        console.arguments = {"--ip", entry.address};
        console.arguments.insert(console.arguments.end(), shared.begin(), shared.end());
        if (command == "export") {
            // Two consoles of the same site and room still get a file each.
            std::string name = ExportFileName(entry.site, entry.room);
            // insert returns false for a name already taken, so the room gets the suffix -2, -3
            // and so on; two lines with the same site and room give the stem for the room, then
            // the stem for the room with -2.
            for (int n = 2; !names.insert(name).second; ++n)
                name = ExportFileName(entry.site, entry.room + "-" + std::to_string(n));
            console.file = (exportFolder / name).string();
            console.arguments.push_back(console.file);
        } else {
            // For the other commands the user's arguments follow unchanged.
            console.arguments.insert(console.arguments.end(), arguments.begin(), arguments.end());
        }
        consoles.push_back(std::move(console));
    }

    // What is wrong with the command's arguments is wrong for every console: said once.
    const Arguments& first = consoles.front().arguments;
    // Dropping the first two elements removes --ip and its address, so the check runs the shared
    // part and the command's arguments without contacting a console.
    if (const int checked = CheckArguments(Arguments(first.begin() + 2, first.end())); checked != kExitOk)
        return checked;

    RunAll(consoles, jobs, command);

    bool allOk = true;
    // A console whose exitCode is empty counts as failed too, since an empty optional does not
    // equal 0.
    for (const Console& console : consoles) allOk = allOk && console.exitCode == 0;
    if (options.json) {
        // With --json only JSON lines go to stdout, one per console in list order, with no table.
        for (const Console& console : consoles) std::printf("%s\n", ConsoleJson(console, command).dump().c_str());
        return allOk ? kExitOk : kExitFailed;
    }
    if (SpeaksJson(command)) {
        for (const Console& console : consoles) {
            // Without --json, each successful child of a JSON-speaking command has its output
            // printed under a heading before the table.
            if (console.exitCode != 0 || !console.program) continue;
            std::printf("== %s / %s (%s)\n%s\n", console.entry.site.c_str(), console.entry.room.c_str(),
                        console.entry.address.c_str(), console.program->output.c_str());
        }
    }
    std::printf("%-12s %-12s %-21s %s\n", "SITE", "ROOM", "ADDRESS", "RESULT");
    for (const Console& console : consoles) {
        std::printf("%-12s %-12s %-21s %s\n", console.entry.site.c_str(), console.entry.room.c_str(),
                    console.entry.address.c_str(), ResultText(console, command).c_str());
    }
    // Counts every console whose exit is not 0, including those that never got an exit code.
    const auto failed = std::count_if(consoles.begin(), consoles.end(), [](const Console& c) { return c.exitCode != 0; });
    std::printf("%zu of %zu consoles: %s\n", consoles.size() - static_cast<size_t>(failed), consoles.size(),
                failed == 0 ? "done" : "done; the others failed");
    return allOk ? kExitOk : kExitFailed;
}

} // namespace zep::cli
