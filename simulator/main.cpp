// zep-console-sim: a ZEP console without hardware, for installers and developers. It answers the
// utility's requests over UDP on 127.0.0.1 or on a pseudo-terminal (a serial line), keeps its settings
// memory (optionally in a state file), can send status replies of its own and can be told to misbehave.

#include "simulator/AgentPeer.h"
#include "simulator/ConsoleCommands.h"
#include "simulator/ConsoleFleet.h"
#include "simulator/ConsoleService.h"
#include "simulator/PtyConsoleServer.h"
#include "simulator/ReportedState.h"
#include "simulator/SimulatedConsole.h"
#include "simulator/UdpConsoleServer.h"
#include "transport/SerialConsoleLink.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace zep::sim;

// Self-pipe for SIGINT and SIGTERM: the handler writes one byte to the write end, and both main
// loops poll the read end, so a signal ends the loop without any other work inside the handler.
// main creates it before installing the handlers.
int signalPipe[2] = {-1, -1};

// write() may be called from a signal handler; its result is ignored because a pipe too full to
// take the byte already holds one for the loop to read.
void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
}

// The %s is filled with kConsoleCommandHelp, the list of the console's own commands accepted on
// standard input.
void PrintHelp() {
    std::printf(
        "Usage: zep-console-sim [OPTION]...\n"
        "A simulated ZEP console on UDP 127.0.0.1 or on a pseudo-terminal. The first line of output says\n"
        "where it listens:\n"
        "  zep-console-sim listening on udp 127.0.0.1:PORT\n"
        "  zep-console-sim listening on pty /dev/pts/N\n\n"
        "Console:\n"
        "  --port N              UDP port (0, the default, picks a free one)\n"
        "  --count N             N consoles (up to 99) on consecutive ports from --port, named NAME-01 ...,\n"
        "                        each with its own MAC and settings; the first line then ends in\n"
        "                        \" (N consoles on ports FIRST-LAST)\"\n"
        "  --device-list FILE    with --count: write their device list (site,room,address) to FILE\n"
        "  --pty                 serve a serial line instead: a pseudo-terminal whose device path the\n"
        "                        utility opens as its port (e.g. ZEP_SERIAL_PORT_MAP=COM7=/dev/pts/N)\n"
        "  --baud N              with --pty: answer only while the line runs at N baud (9600, 19200,\n"
        "                        38400, 57600 or 115200; default: at any rate)\n"
        "  --name TEXT           unit name (at most 20 bytes; default ZEP-SIM)\n"
        "  --firmware A.B.C.D    firmware version (default 2.3.9.3; below 2.0.0.0 allows no read-all)\n"
        "  --unit-byte HEX       settings byte at console address 0x000 (default 11)\n"
        "  --model HEX           model byte of the device record (default 01)\n"
        "  --status HEX          status byte of the device record (default 00)\n"
        "  --mac HAID            the console's MAC in its settings memory (default 00:1E:5A:00:00:01;\n"
        "                        one ending in FF:FF:FF gets a random suffix from the utility)\n"
        "  --second-unit         a second unit answers at address 0x12\n"
        "  --no-clock            clock replies say the console has no valid clock\n"
        "  --clock-fields Y,M,D,W,h,m,s  clock replies carry these seven bytes as they stand (year - 2000,\n"
        "                        month, day, day of week + 1, hour, minute, second; e.g. 26,3,1,1,25,0,0\n"
        "                        for hour 25) until the clock is set. RTC enable starts a clock that has\n"
        "                        none; RTC initialise resets it to 2000-01-01 00:00:00\n"
        "  --reject-firmware     answer the end of a firmware upload with failure\n"
        "  --reject-erases       with --reject-firmware: the refused upload leaves the settings at\n"
        "                        their factory values\n"
        "  --flash-repeat N      ask for every firmware block again N times before taking it\n"
        "  --flash-unaligned     once, ask for a firmware offset in the middle of the block just taken\n"
        "  --flash-silent-after N  answer only the first N firmware blocks, then nothing\n"
        "  --flash-ack-delay MS  acknowledge every firmware block MS milliseconds late\n"
        "  --flash-walk-back N   after every N firmware blocks taken, ask for offset 0 again (for ever)\n"
        "  --flash-silent-end    never answer the end of a firmware upload\n"
        "  --state FILE          load the settings memory from FILE (when it exists) and save it there\n"
        "                        at start, after every change and at exit\n"
        "  --log FILE            one line per frame (rx, tx, drop, skip) to FILE; '-' = standard error\n"
        "Unsolicited status replies (0x81 0x83 0x84 0x88 0x89 0xB0):\n"
        "  --unsolicited-every MS  send them in turn, one every MS milliseconds\n"
        "  on standard input:    'status 81' sends that reply now; 'quit' ends the simulator\n"
        "The console's state (system power, mode, projectors, motors, HDMI routing, channel levels):\n"
        "  the utility's operation requests change it, and every change is reported with 0x81 (and\n"
        "  0x83 for the levels). On standard input it is worked as from the console's own buttons:\n"
        "%s"
        "  --live MS             the console works itself: every MS milliseconds the next step of a\n"
        "                        lesson (power on, projectors, modes, HDMI, screen, microphone mute, ...)\n"
        "What the console reports, on standard input (each change is announced with its replies):\n"
        "  monitor HEX           monitoring status (bit 0 web, bit 1 TCP connected), then 0x84\n"
        "  door-fault 1|2 comm|unit|none   a door lock's fault, then 0x89 and 0x81\n"
        "  light-fault HEX       light fault bits (bit k: box k+1; FF: the light module), then 0x88, 0x81\n"
        "  module-fault on|off   the extension module's fault bit, then 0x81\n"
        "Faults:\n"
        "  --drop-every N        leave every Nth request unanswered\n"
        "  --garbage N           send N noise bytes in front of every reply\n"
        "  --delay MS            answer every request MS milliseconds late\n"
        "  --silent-after N      answer only the first N requests, then nothing at all\n"
        "Agent side (KAVRO-WOL), on a second UDP port; its own line follows the first:\n"
        "  zep-console-sim agent side on udp 127.0.0.1:PORT\n\n"
        "  --agent-port N        answer agents on this port (0 picks a free one)\n"
        "  --agent-console HAID  the console's hardware address (default 00:1E:5A:00:00:01)\n"
        "  --agent-pc HAID       the PC's hardware address the registration names\n"
        "  --agent-shutdown-after N  ask for the shut-down from the Nth poll on\n"
        "  on standard input:    'agent shutdown', 'agent cancel', 'agent silent', 'agent answer',\n"
        "                        'agent status' (prints searches, polls and countdown frames)\n"
        "  --help                this text\n\n"
        "Exit codes: 0 ended by 'quit', SIGINT or SIGTERM; 1 could not start; 2 wrong command line.\n",
        kConsoleCommandHelp);
}

// Succeeds only when the whole text is one number no larger than max. The value is written even on
// failure. Empty text is refused up front because strtoul would return 0 with end already at the
// terminator. A leading minus, which strtoul would negate and accept, is refused by the check on
// text[0]. Example: "1F" in base 16 gives 31; "1F " fails because end stops at the space.
bool ParseUnsigned(const std::string& text, int base, unsigned long max, unsigned long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoul(text.c_str(), &end, base);
    return errno == 0 && *end == '\0' && value <= max && text[0] != '-';
}

// N byte values (0-255) separated by `separator`: a firmware version "2.3.9.3", clock fields "26,3,1,1,25,0,0".
template <size_t N> bool ParseByteValues(const std::string& text, char separator, std::array<uint8_t, N>& values) {
    size_t start = 0;
    for (size_t i = 0; i < N; ++i) {
        // The first N-1 fields end at the next separator, the last runs to the end of the text.
        // Example with N = 4: "2.3.9" fails at the fourth field because no third '.' is found;
        // "2.3.9.3.1" fails because the last field "3.1" is not a number; "2..9.3" fails on the
        // empty second field.
        const size_t end = i + 1 < N ? text.find(separator, start) : text.size();
        unsigned long number = 0;
        if (end == std::string::npos || !ParseUnsigned(text.substr(start, end - start), 10, 255, number)) return false;
        values[i] = static_cast<uint8_t>(number);
        start = end + 1;
    }
    return true;
}

// The options that take a value (the others are flags).
constexpr const char* kValuedOptions[] = {
    "--port", "--baud", "--name", "--firmware", "--unit-byte", "--model", "--status", "--count", "--device-list",
    "--mac", "--clock-fields", "--state", "--log", "--unsolicited-every", "--live", "--drop-every", "--garbage",
    "--silent-after", "--delay", "--flash-repeat", "--flash-silent-after", "--flash-walk-back", "--flash-ack-delay",
    "--agent-port",
    "--agent-console", "--agent-pc", "--agent-shutdown-after"};

// A name that is neither one of the flags tested earlier in ParseOptions nor in this list is
// reported as an unknown option.
bool TakesValue(const std::string& name) {
    return std::find(std::begin(kValuedOptions), std::end(kValuedOptions), name) != std::end(kValuedOptions);
}

// The rates the utility's serial search tries: a line served at another rate would never be found.
bool IsSearchedBaudRate(unsigned long baud) {
    const auto& rates = zep::SerialConsoleLink::kSearchBaudRates;
    return std::find(rates.begin(), rates.end(), baud) != rates.end();
}

// Zero means "not given" for port (pick a free one), baud (answer at any rate) and the periodic
// intervals; count 1 is the single console; agent is set only by --agent-port.
struct Options {
    ConsoleConfig config;
    uint16_t port = 0;
    bool pty = false;
    unsigned long baud = 0;
    std::string stateFile;
    std::string logFile;
    unsigned long unsolicitedEveryMs = 0;
    unsigned long liveEveryMs = 0;
    bool agent = false;
    uint16_t agentPort = 0;
    AgentPeerConfig agentConfig;
    unsigned long count = 1;
    std::string deviceListFile;
};

// 0 = go on, otherwise the exit code.
int ParseOptions(int argc, char** argv, Options& options) {
    // Returns -1 after --help, which main turns into exit code 0. Flags are matched first; every
    // other option takes the next argument as its value whatever it looks like, so "--port --pty"
    // fails with a bad value for --port rather than setting --pty.
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            PrintHelp();
            return -1;
        }
        const auto flag = [&](const char* wanted) { return name == wanted; };
        if (flag("--pty")) {
            options.pty = true;
            continue;
        }
        if (flag("--second-unit")) {
            options.config.identity.secondUnit = true;
            continue;
        }
        if (flag("--no-clock")) {
            options.config.clockValid = false;
            continue;
        }
        if (flag("--reject-firmware")) {
            options.config.acceptFirmware = false;
            continue;
        }
        if (flag("--reject-erases")) {
            options.config.refusedFirmwareErasesSettings = true;
            continue;
        }
        if (flag("--flash-unaligned")) {
            options.config.flash.unaligned = true;
            continue;
        }
        if (flag("--flash-silent-end")) {
            options.config.flash.silentAtEnd = true;
            continue;
        }
        if (!TakesValue(name)) {
            std::fprintf(stderr, "zep-console-sim: unknown option %s (see --help)\n", name.c_str());
            return 2;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "zep-console-sim: %s needs a value (see --help)\n", name.c_str());
            return 2;
        }
        // The pre-increment consumes the value, so the loop's own increment moves to the next
        // option.
        const std::string value = argv[++i];
        unsigned long number = 0;
        bool ok = true;
        ConsoleIdentity& id = options.config.identity;
        FaultPlan& faults = options.config.faults;
        if (name == "--port") {
            ok = ParseUnsigned(value, 10, 65535, number);
            options.port = static_cast<uint16_t>(number);
        } else if (name == "--baud") {
            // The value goes straight into options.baud; the bound of 230400 only keeps the number
            // sane, the real check is against the rates the utility's serial search tries, with
            // its own message listing them.
            if (!ParseUnsigned(value, 10, 230400, options.baud) || !IsSearchedBaudRate(options.baud)) {
                std::fprintf(stderr, "zep-console-sim: --baud takes 9600, 19200, 38400, 57600 or 115200, not \"%s\"\n",
                             value.c_str());
                return 2;
            }
        } else if (name == "--name") {
            // The limit counts bytes of the string, so a name of multi-byte characters may hold
            // fewer than 20 characters; an empty name is refused.
            ok = !value.empty() && value.size() <= 20;
            id.unitName = value;
        } else if (name == "--firmware") {
            ok = ParseByteValues(value, '.', id.firmware);
        } else if (name == "--unit-byte" || name == "--model" || name == "--status") {
            // Hex without a prefix: "11" gives 0x11. The nested conditional picks which identity
            // byte receives it.
            ok = ParseUnsigned(value, 16, 0xFF, number);
            (name == "--unit-byte" ? id.unitByte : name == "--model" ? id.modelByte : id.statusByte) =
                static_cast<uint8_t>(number);
        } else if (name == "--count") {
            // One to 99 consoles; 0 is refused.
            ok = ParseUnsigned(value, 10, 99, options.count) && options.count > 0;
        } else if (name == "--device-list") {
            options.deviceListFile = value;
        } else if (name == "--mac") {
            ok = zep::ParseHaid(value, id.mac);
        } else if (name == "--clock-fields") {
            // emplace creates the clock fields before parsing; a bad value ends ParseOptions with
            // exit code 2, so partly filled fields are never used.
            ok = ParseByteValues(value, ',', options.config.clockFields.emplace());
        } else if (name == "--state") {
            options.stateFile = value;
        } else if (name == "--log") {
            options.logFile = value;
        } else if (name == "--unsolicited-every") {
            // Zero is refused: with a zero period the job would be due again on every pass of the
            // main loop and poll would never wait.
            ok = ParseUnsigned(value, 10, 3600000, options.unsolicitedEveryMs) && options.unsolicitedEveryMs > 0;
        } else if (name == "--live") {
            ok = ParseUnsigned(value, 10, 3600000, options.liveEveryMs) && options.liveEveryMs > 0;
        } else if (name == "--drop-every" || name == "--garbage" || name == "--silent-after") {
            ok = ParseUnsigned(value, 10, 1000000, number);
            (name == "--drop-every" ? faults.dropEveryNth : name == "--garbage" ? faults.garbageBytes
                                                                              : faults.silentAfter) =
                static_cast<uint32_t>(number);
        } else if (name == "--delay") {
            ok = ParseUnsigned(value, 10, 60000, number);
            faults.replyDelay = std::chrono::milliseconds(number);
        } else if (name == "--flash-repeat" || name == "--flash-silent-after" || name == "--flash-walk-back") {
            // The ternary chain picks which flash fault counter takes the number, which is bounded
            // at 1000000.
            ok = ParseUnsigned(value, 10, 1000000, number);
            (name == "--flash-repeat"         ? options.config.flash.repeatEachBlock
             : name == "--flash-silent-after" ? options.config.flash.silentAfterBlocks
                                              : options.config.flash.walkBackAfterBlocks) = static_cast<uint32_t>(number);
        } else if (name == "--flash-ack-delay") {
            ok = ParseUnsigned(value, 10, 60000, number);
            options.config.flash.ackDelay = std::chrono::milliseconds(number);
        } else if (name == "--agent-port") {
            ok = ParseUnsigned(value, 10, 65535, number);
            // Giving --agent-port at all turns the agent side on; port 0 lets it pick a free one.
            options.agent = true;
            options.agentPort = static_cast<uint16_t>(number);
        } else if (name == "--agent-console" || name == "--agent-pc") {
            ok = zep::ParseHaid(value, name == "--agent-console" ? options.agentConfig.consoleAddress
                                                                 : options.agentConfig.pcAddress);
        } else if (name == "--agent-shutdown-after") {
            ok = ParseUnsigned(value, 10, 1000000, number);
            options.agentConfig.shutDownAfterPolls = static_cast<uint32_t>(number);
        } else {
            std::fprintf(stderr, "zep-console-sim: unknown option %s (see --help)\n", name.c_str());
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "zep-console-sim: bad value \"%s\" for %s (see --help)\n", value.c_str(),
                         name.c_str());
            return 2;
        }
    }
    // The cross-checks run after every option is read, so their order on the command line does not
    // matter. A fleet serves UDP only, with no pseudo-terminal, agent port or state file.
    if (options.count > 1 && (options.pty || options.agent || !options.stateFile.empty())) {
        std::fprintf(stderr, "zep-console-sim: --count serves UDP only, without --pty, --agent-port, --state\n");
        return 2;
    }
    // A device list is written only for a fleet of at least two consoles.
    if (!options.deviceListFile.empty() && options.count < 2) {
        std::fprintf(stderr, "zep-console-sim: --device-list needs --count (see --help)\n");
        return 2;
    }
    // Checked after the loop, so --baud may come before --pty.
    if (options.baud != 0 && !options.pty) {
        std::fprintf(stderr, "zep-console-sim: --baud needs --pty (see --help)\n");
        return 2;
    }
    return 0;
}

void SaveState(const SimulatedConsole& console, const std::string& path) {
    // Without --state nothing is saved; a failed save is reported on standard error and the
    // simulator keeps running.
    if (path.empty()) return;
    std::string error;
    if (!console.Memory().Save(path, error)) std::fprintf(stderr, "zep-console-sim: %s\n", error.c_str());
}

// --state FILE: loaded when it exists, and saved at once, so that a folder or a file that cannot be
// written is named at start rather than at the first change. 0, or the exit code.
int OpenStateFile(SimulatedConsole& console, const std::string& path) {
    if (path.empty()) return 0;
    struct stat existing {};
    const bool exists = stat(path.c_str(), &existing) == 0;
    // A folder, device or pipe at the path is refused with exit code 2 before any load or save is
    // tried.
    if (exists && !S_ISREG(existing.st_mode)) {
        std::fprintf(stderr, "zep-console-sim: --state %s is %s, not a file (see --help)\n", path.c_str(),
                     S_ISDIR(existing.st_mode) ? "a folder" : "a device or pipe");
        return 2;
    }
    std::string error;
    // An existing file that fails to load exits with 1; a missing file keeps the memory as
    // configured.
    if (exists && !console.Memory().Load(path, error)) {
        std::fprintf(stderr, "zep-console-sim: %s\n", error.c_str());
        return 1;
    }
    // This first save writes either the loaded memory back or the configured one to a new file,
    // which is how an unwritable path shows up at start.
    if (!console.Memory().Save(path, error)) {
        std::fprintf(stderr, "zep-console-sim: --state %s: %s\n", path.c_str(), error.c_str());
        return 2;
    }
    return 0;
}

// "agent ..." commands; false when the line is not one.
bool HandleAgentCommand(const std::string& line, AgentPeer* agent) {
    // rfind at position 0 tests for the prefix; a bare "agent" without the space is not taken here
    // and falls through to the other handlers.
    if (line.rfind("agent ", 0) != 0) return false;
    const std::string command = line.substr(6);
    // The agent pointer is null when --agent-port was not given; the line is still consumed so no
    // other handler reports it.
    if (agent == nullptr) {
        std::fprintf(stderr, "zep-console-sim: the agent side is off (--agent-port)\n");
    } else if (command == "shutdown") {
        agent->RequestShutDown();
    } else if (command == "cancel") {
        agent->Cancel();
    } else if (command == "silent" || command == "answer") {
        agent->SetSilent(command == "silent");
    } else if (command == "status") {
        std::printf("agent searches %d polls %d countdowns %d last %d\n", agent->Searches(), agent->Polls(),
                    agent->CountdownFrames(), agent->LastCountdownSeconds());
        std::fflush(stdout);
    } else {
        std::fprintf(stderr, "zep-console-sim: agent commands are shutdown, cancel, silent, answer, status\n");
    }
    return true;
}

// Console commands ("power on", "mode 2", "state" ...): the console acts as on the utility's request
// and reports the change to whoever spoke to it last. False when the line is not one.
bool HandleConsoleCommand(const std::string& line, SimulatedConsole& console,
                          const std::function<bool(uint8_t)>& sendUnsolicited) {
    // "state" is answered before the command check and only prints the current state; it changes
    // nothing and sends no reply.
    if (line == "state") {
        std::printf("%s\n", DescribeState(console.State()).c_str());
        std::fflush(stdout);
        return true;
    }
    if (!IsConsoleCommand(line)) return false;
    std::string error;
    const std::optional<OperationRequest> request = ParseConsoleCommand(line, console.State(), error);
    if (!request) {
        std::fprintf(stderr, "zep-console-sim: %s (see --help)\n", error.c_str());
        return true;
    }
    // Before the utility has spoken the console has nobody to tell; its state changes all the same.
    for (const uint8_t code : console.Operate(request->code, request->payload)) sendUnsolicited(code);
    return true;
}

// Handles one line of standard input; false for "quit".
bool HandleCommand(const std::string& line, SimulatedConsole& console,
                   const std::function<bool(uint8_t)>& sendUnsolicited, AgentPeer* agent) {
    // The handlers are tried in turn: quit, agent commands, console commands, the reported-state
    // commands of RunStatusCommand, then "status HEX"; the first that recognises the line takes
    // it.
    unsigned code = 0;
    if (line == "quit") return false;
    if (HandleAgentCommand(line, agent)) return true;
    if (HandleConsoleCommand(line, console, sendUnsolicited)) return true;
    if (const StatusCommand status = RunStatusCommand(console, line); status.recognised) {
        if (!status.error.empty()) std::fprintf(stderr, "zep-console-sim: %s\n", status.error.c_str());
        for (const uint8_t reply : status.replies) sendUnsolicited(reply);
        return true;
    }
    // %x reads the code as hex, so "status 81" sends 0x81; sscanf ignores anything after the
    // number. A code outside kUnsolicitedCodes, such as 82, gets the list of valid ones.
    if (std::sscanf(line.c_str(), "status %x", &code) == 1) {
        bool known = false;
        for (uint8_t candidate : kUnsolicitedCodes) known = known || candidate == code;
        if (!known) {
            std::fprintf(stderr, "zep-console-sim: status codes are 81 83 84 88 89 B0\n");
        } else if (!sendUnsolicited(static_cast<uint8_t>(code))) {
            std::fprintf(stderr, "zep-console-sim: nobody has spoken to the console yet\n");
        }
    } else if (!line.empty()) {
        std::fprintf(stderr, "zep-console-sim: commands are 'status CODE', the console's own (see --help) and 'quit'\n");
    }
    return true;
}

// Something the main loop does every `every`: the unsolicited replies, the live console.
struct Periodic {
    std::chrono::milliseconds every;
    std::function<void()> run;
    // every is declared before due, so its value is already set when this initialiser runs; the
    // first run comes one period after the job is built, not at once.
    std::chrono::steady_clock::time_point due = std::chrono::steady_clock::now() + every;
};

// Milliseconds until the next periodic job is due (-1: none, wait for input).
int PollTimeout(const std::vector<Periodic>& jobs) {
    int timeout = -1;
    const auto now = std::chrono::steady_clock::now();
    for (const Periodic& job : jobs) {
        // Rounding up keeps a job 0.3 ms away at a 1 ms wait instead of 0, which would spin until
        // it is due; a job already overdue gives 0. Example: jobs due in 250.4 ms and 40 ms give
        // 40; no jobs give -1, so poll waits only for input or a signal.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(job.due - now).count();
        const int wait = static_cast<int>(std::max<decltype(left)>(left, 0));
        timeout = timeout < 0 ? wait : std::min(timeout, wait);
    }
    return timeout;
}

void RunDueJobs(std::vector<Periodic>& jobs) {
    const auto now = std::chrono::steady_clock::now();
    for (Periodic& job : jobs) {
        if (job.due > now) continue;
        job.run();
        // The next run is measured from this pass, not from the old due time, so a late run pushes
        // later ones back rather than running several times to catch up.
        job.due = now + job.every;
    }
}

// --count N: a building of consoles, served until 'quit', SIGINT or SIGTERM.
int RunFleet(const Options& options, FILE* log) {
    ConsoleFleet fleet;
    std::string error;
    // The fleet is started from the same config as a single console; its consoles share one log
    // sink, installed after Start.
    if (!fleet.Start(options.config, static_cast<int>(options.count), options.port, error)) {
        std::fprintf(stderr, "zep-console-sim: %s\n", error.c_str());
        return 1;
    }
    if (log) {
        fleet.SetLog([log](const std::string& line) {
            std::fprintf(log, "%s\n", line.c_str());
            std::fflush(log);
        });
    }
    if (!options.deviceListFile.empty()) {
        FILE* list = std::fopen(options.deviceListFile.c_str(), "w");
        if (list == nullptr || std::fputs(fleet.DeviceList().c_str(), list) < 0 || std::fclose(list) != 0) {
            std::fprintf(stderr, "zep-console-sim: cannot write %s\n", options.deviceListFile.c_str());
            return 1;
        }
    }
    // The last port is the first plus the count minus one: first port 5000 with 3 consoles prints
    // 5000-5002.
    std::printf("zep-console-sim listening on udp 127.0.0.1:%u (%zu consoles on ports %u-%zu)\n", fleet.FirstPort(),
                fleet.Count(), fleet.FirstPort(), fleet.FirstPort() + fleet.Count() - 1);
    std::fflush(stdout);
    std::string line;
    for (bool stdinOpen = true;;) {
        // An fd of -1 makes poll skip that entry, so after end of input only the signal pipe is
        // watched and the fleet runs until a signal.
        pollfd watched[2] = {{signalPipe[0], POLLIN, 0}, {stdinOpen ? STDIN_FILENO : -1, POLLIN, 0}};
        // EINTR from a signal's arrival is not an error; the next pass sees the byte on the signal
        // pipe and leaves.
        if (poll(watched, 2, -1) < 0 && errno != EINTR) break;
        if (watched[0].revents & POLLIN) break;
        if (watched[1].revents & (POLLIN | POLLHUP)) {
            char c = 0;
            // Reads one byte at a time; a read of 0 or an error stops watching standard input
            // without ending the fleet.
            if (read(STDIN_FILENO, &c, 1) <= 0) {
                stdinOpen = false;
            } else if (c != '\n') {
                line.push_back(c);
            } else if (line == "quit") {
                break;
            } else {
                if (!line.empty()) std::fprintf(stderr, "zep-console-sim: with --count the only command is 'quit'\n");
                line.clear();
            }
        }
    }
    fleet.Stop();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    // -1 comes back after --help, which ends with exit code 0; any other non-zero result is the
    // exit code.
    if (const int result = ParseOptions(argc, argv, options); result != 0) return result < 0 ? 0 : result;

    SimulatedConsole console(options.config);
    std::string error;
    if (const int result = OpenStateFile(console, options.stateFile); result != 0) return result;
    const std::string stateFile = options.stateFile;
    // The observer captures the console by reference and the path by copy; SaveState returns at
    // once when the path is empty.
    console.SetWriteObserver([&console, stateFile] { SaveState(console, stateFile); });

    ConsoleService service(console, options.config.faults);
    FILE* log = nullptr;
    // "-" logs to standard error, which is never closed at exit; a named file is opened for
    // appending.
    if (options.logFile == "-") {
        log = stderr;
    } else if (!options.logFile.empty()) {
        log = std::fopen(options.logFile.c_str(), "a");
        if (log == nullptr) {
            std::fprintf(stderr, "zep-console-sim: cannot write %s\n", options.logFile.c_str());
            return 1;
        }
    }
    if (log) {
        service.SetLog([log](const std::string& line) {
            std::fprintf(log, "%s\n", line.c_str());
            std::fflush(log);
        });
    }

    // The pipe exists before the handlers are installed, so OnSignal never writes to -1. SIGPIPE
    // is ignored so a write to a pipe whose reader is gone returns an error instead of ending the
    // process.
    if (pipe2(signalPipe, O_CLOEXEC) != 0) return 1;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGPIPE, SIG_IGN);
    if (options.count > 1) {
        // The fleet path closes the log itself and returns without reaching the shutdown steps at
        // the end of main.
        const int result = RunFleet(options, log);
        if (log && log != stderr) std::fclose(log);
        return result;
    }

    UdpConsoleServer server(service);
    PtyConsoleServer ptyServer(service);
    std::function<bool(uint8_t)> sendUnsolicited;
    // Only one transport is started; sendUnsolicited is bound to that one, so every unsolicited
    // reply, periodic or typed, goes through it.
    if (options.pty) {
        if (!ptyServer.Start(static_cast<uint32_t>(options.baud), error)) {
            std::fprintf(stderr, "zep-console-sim: %s\n", error.c_str());
            return 1;
        }
        std::printf("zep-console-sim listening on pty %s\n", ptyServer.SlavePath().c_str());
        sendUnsolicited = [&ptyServer](uint8_t code) { return ptyServer.SendUnsolicited(code); };
    } else {
        if (!server.Start(options.port, error)) {
            std::fprintf(stderr, "zep-console-sim: %s\n", error.c_str());
            return 1;
        }
        std::printf("zep-console-sim listening on udp 127.0.0.1:%u\n", server.Port());
        sendUnsolicited = [&server](uint8_t code) { return server.SendUnsolicited(code); };
    }
    // The agent peer is built in every case but started only with --agent-port; HandleCommand
    // receives it only then.
    AgentPeer agentPeer(options.agentConfig);
    if (options.agent) {
        if (log) {
            agentPeer.SetLog([log](const std::string& line) {
                std::fprintf(log, "%s\n", line.c_str());
                std::fflush(log);
            });
        }
        if (!agentPeer.Start(options.agentPort, error)) {
            std::fprintf(stderr, "zep-console-sim: %s\n", error.c_str());
            return 1;
        }
        std::printf("zep-console-sim agent side on udp 127.0.0.1:%u\n", agentPeer.Port());
    }
    // One flush after every listening line, so a program reading standard output through a pipe
    // sees them at once.
    std::fflush(stdout);

    std::vector<Periodic> jobs;
    size_t nextStatus = 0;
    if (options.unsolicitedEveryMs > 0) {
        // Cycles through the six codes in order and starts again at 0x81 after 0xB0; nextStatus
        // lives in main and is captured by reference.
        jobs.push_back({std::chrono::milliseconds(options.unsolicitedEveryMs), [&] {
                            sendUnsolicited(kUnsolicitedCodes[nextStatus++ % kUnsolicitedCodes.size()]);
                        }});
    }
    size_t nextStep = 0;
    if (options.liveEveryMs > 0) {
        // Each step of LiveRoutine is run as if typed on standard input, wrapping back to the
        // first step after the last.
        jobs.push_back({std::chrono::milliseconds(options.liveEveryMs), [&] {
                            const auto steps = LiveRoutine();
                            HandleConsoleCommand(std::string(steps[nextStep++ % steps.size()]), console,
                                                 sendUnsolicited);
                        }});
    }

    bool stdinOpen = true;
    std::string line;
    for (bool running = true; running;) {
        pollfd watched[2] = {{signalPipe[0], POLLIN, 0}, {stdinOpen ? STDIN_FILENO : -1, POLLIN, 0}};
        // poll waits no longer than the nearest job's due time; RunDueJobs then runs after every
        // wake, whether from a timeout, input or a signal, before input is looked at.
        const int ready = poll(watched, 2, PollTimeout(jobs));
        if (ready < 0 && errno != EINTR) break;
        RunDueJobs(jobs);
        // A timeout (0) or an interrupted poll (negative with EINTR) has nothing to read.
        if (ready <= 0) continue;
        // The signal pipe is checked first, so input that arrives together with a signal is not
        // handled.
        if (watched[0].revents & POLLIN) break;
        if (watched[1].revents & (POLLIN | POLLHUP)) {
            char chunk[256];
            // A line may span several reads; its bytes gather in `line` until a newline, and text
            // after the last newline is kept for the next read.
            const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
            if (n <= 0) {
                // Also reached on a read error, which likewise stops watching standard input.
                stdinOpen = false; // started without a terminal: serve until a signal
                continue;
            }
            // Checking running stops at "quit", so commands after it in the same chunk are not
            // run.
            for (ssize_t i = 0; i < n && running; ++i) {
                if (chunk[i] != '\n') {
                    line.push_back(chunk[i]);
                    continue;
                }
                running = HandleCommand(line, console, sendUnsolicited, options.agent ? &agentPeer : nullptr);
                line.clear();
            }
        }
    }
    // The agent and both servers are stopped before the last save of the memory; with no --state
    // that save does nothing.
    agentPeer.Stop();
    server.Stop();
    ptyServer.Stop();
    SaveState(console, options.stateFile);
    if (log && log != stderr) std::fclose(log);
    return 0;
}
