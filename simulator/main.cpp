// zep-console-sim: a ZEP console without hardware, for installers and developers. It answers the
// utility's requests over UDP on 127.0.0.1 or on a pseudo-terminal (a serial line), keeps its settings
// memory (optionally in a state file), can send status replies of its own and can be told to misbehave.

#include "simulator/AgentPeer.h"
#include "simulator/ConsoleService.h"
#include "simulator/PtyConsoleServer.h"
#include "simulator/SimulatedConsole.h"
#include "simulator/UdpConsoleServer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace zep::sim;

int signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
}

void PrintHelp() {
    std::printf(
        "Usage: zep-console-sim [OPTION]...\n"
        "A simulated ZEP console on UDP 127.0.0.1 or on a pseudo-terminal. The first line of output says\n"
        "where it listens:\n"
        "  zep-console-sim listening on udp 127.0.0.1:PORT\n"
        "  zep-console-sim listening on pty /dev/pts/N\n\n"
        "Console:\n"
        "  --port N              UDP port (0, the default, picks a free one)\n"
        "  --pty                 serve a serial line instead: a pseudo-terminal whose device path the\n"
        "                        utility opens as its port (e.g. ZEP_SERIAL_PORT_MAP=COM7=/dev/pts/N)\n"
        "  --baud N              with --pty: answer only while the line runs at N baud (9600, 19200,\n"
        "                        38400, 57600 or 115200; default: at any rate)\n"
        "  --name TEXT           unit name (at most 20 bytes; default ZEP-SIM)\n"
        "  --firmware A.B.C.D    firmware version (default 2.3.9.3; below 2.0.0.0 allows no read-all)\n"
        "  --unit-byte HEX       settings byte at console address 0x000 (default 11)\n"
        "  --model HEX           model byte of the device record (default 01)\n"
        "  --status HEX          status byte of the device record (default 00)\n"
        "  --second-unit         a second unit answers at address 0x12\n"
        "  --no-clock            clock replies say the console has no valid clock\n"
        "  --reject-firmware     answer the end of a firmware upload with failure\n"
        "  --state FILE          load the settings memory from FILE (when it exists) and save it there\n"
        "                        after every change and at exit\n"
        "  --log FILE            one line per frame (rx, tx, drop, skip) to FILE; '-' = standard error\n"
        "Unsolicited status replies (0x81 0x83 0x84 0x88 0x89 0xB0):\n"
        "  --unsolicited-every MS  send them in turn, one every MS milliseconds\n"
        "  on standard input:    'status 81' sends that reply now; 'quit' ends the simulator\n"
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
        "Exit codes: 0 ended by 'quit', SIGINT or SIGTERM; 1 could not start; 2 wrong command line.\n");
}

bool ParseUnsigned(const std::string& text, int base, unsigned long max, unsigned long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoul(text.c_str(), &end, base);
    return errno == 0 && *end == '\0' && value <= max && text[0] != '-';
}

bool ParseVersion(const std::string& text, std::array<uint8_t, 4>& version) {
    unsigned parts[4];
    char tail = 0;
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3], &tail) != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (parts[i] > 255) return false;
        version[i] = static_cast<uint8_t>(parts[i]);
    }
    return true;
}

struct Options {
    ConsoleConfig config;
    uint16_t port = 0;
    bool pty = false;
    unsigned long baud = 0;
    std::string stateFile;
    std::string logFile;
    unsigned long unsolicitedEveryMs = 0;
    bool agent = false;
    uint16_t agentPort = 0;
    AgentPeerConfig agentConfig;
};

// 0 = go on, otherwise the exit code.
int ParseOptions(int argc, char** argv, Options& options) {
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
        if (i + 1 >= argc) {
            std::fprintf(stderr, "zep-console-sim: %s needs a value (see --help)\n", name.c_str());
            return 2;
        }
        const std::string value = argv[++i];
        unsigned long number = 0;
        bool ok = true;
        ConsoleIdentity& id = options.config.identity;
        FaultPlan& faults = options.config.faults;
        if (name == "--port") {
            ok = ParseUnsigned(value, 10, 65535, number);
            options.port = static_cast<uint16_t>(number);
        } else if (name == "--baud") {
            ok = ParseUnsigned(value, 10, 230400, options.baud) && options.baud > 0;
        } else if (name == "--name") {
            ok = !value.empty() && value.size() <= 20;
            id.unitName = value;
        } else if (name == "--firmware") {
            ok = ParseVersion(value, id.firmware);
        } else if (name == "--unit-byte" || name == "--model" || name == "--status") {
            ok = ParseUnsigned(value, 16, 0xFF, number);
            (name == "--unit-byte" ? id.unitByte : name == "--model" ? id.modelByte : id.statusByte) =
                static_cast<uint8_t>(number);
        } else if (name == "--state") {
            options.stateFile = value;
        } else if (name == "--log") {
            options.logFile = value;
        } else if (name == "--unsolicited-every") {
            ok = ParseUnsigned(value, 10, 3600000, options.unsolicitedEveryMs) && options.unsolicitedEveryMs > 0;
        } else if (name == "--drop-every" || name == "--garbage" || name == "--silent-after") {
            ok = ParseUnsigned(value, 10, 1000000, number);
            (name == "--drop-every" ? faults.dropEveryNth : name == "--garbage" ? faults.garbageBytes
                                                                              : faults.silentAfter) =
                static_cast<uint32_t>(number);
        } else if (name == "--delay") {
            ok = ParseUnsigned(value, 10, 60000, number);
            faults.replyDelay = std::chrono::milliseconds(number);
        } else if (name == "--agent-port") {
            ok = ParseUnsigned(value, 10, 65535, number);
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
    if (options.baud != 0 && !options.pty) {
        std::fprintf(stderr, "zep-console-sim: --baud needs --pty (see --help)\n");
        return 2;
    }
    return 0;
}

void SaveState(const SimulatedConsole& console, const std::string& path) {
    if (path.empty()) return;
    std::string error;
    if (!console.Memory().Save(path, error)) std::fprintf(stderr, "zep-console-sim: %s\n", error.c_str());
}

// "agent ..." commands; false when the line is not one.
bool HandleAgentCommand(const std::string& line, AgentPeer* agent) {
    if (line.rfind("agent ", 0) != 0) return false;
    const std::string command = line.substr(6);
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

// Handles one line of standard input; false for "quit".
bool HandleCommand(const std::string& line, const std::function<bool(uint8_t)>& sendUnsolicited,
                   AgentPeer* agent) {
    unsigned code = 0;
    if (line == "quit") return false;
    if (HandleAgentCommand(line, agent)) return true;
    if (std::sscanf(line.c_str(), "status %x", &code) == 1) {
        bool known = false;
        for (uint8_t candidate : kUnsolicitedCodes) known = known || candidate == code;
        if (!known) {
            std::fprintf(stderr, "zep-console-sim: status codes are 81 83 84 88 89 B0\n");
        } else if (!sendUnsolicited(static_cast<uint8_t>(code))) {
            std::fprintf(stderr, "zep-console-sim: nobody has spoken to the console yet\n");
        }
    } else if (!line.empty()) {
        std::fprintf(stderr, "zep-console-sim: commands are 'status CODE' and 'quit'\n");
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (const int result = ParseOptions(argc, argv, options); result != 0) return result < 0 ? 0 : result;

    SimulatedConsole console(options.config);
    std::string error;
    struct stat existing {};
    if (!options.stateFile.empty() && stat(options.stateFile.c_str(), &existing) == 0 &&
        !console.Memory().Load(options.stateFile, error)) {
        std::fprintf(stderr, "zep-console-sim: %s\n", error.c_str());
        return 1;
    }
    const std::string stateFile = options.stateFile;
    console.SetWriteObserver([&console, stateFile] { SaveState(console, stateFile); });

    ConsoleService service(console, options.config.faults);
    FILE* log = nullptr;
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

    if (pipe2(signalPipe, O_CLOEXEC) != 0) return 1;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGPIPE, SIG_IGN);

    UdpConsoleServer server(service);
    PtyConsoleServer ptyServer(service);
    std::function<bool(uint8_t)> sendUnsolicited;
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
    std::fflush(stdout);

    bool stdinOpen = true;
    size_t nextStatus = 0;
    std::string line;
    for (bool running = true; running;) {
        pollfd watched[2] = {{signalPipe[0], POLLIN, 0}, {stdinOpen ? STDIN_FILENO : -1, POLLIN, 0}};
        const int timeout = options.unsolicitedEveryMs > 0 ? static_cast<int>(options.unsolicitedEveryMs) : -1;
        const int ready = poll(watched, 2, timeout);
        if (ready < 0 && errno != EINTR) break;
        if (ready == 0) { // the unsolicited-status timer
            sendUnsolicited(kUnsolicitedCodes[nextStatus++ % kUnsolicitedCodes.size()]);
            continue;
        }
        if (watched[0].revents & POLLIN) break;
        if (watched[1].revents & (POLLIN | POLLHUP)) {
            char chunk[256];
            const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
            if (n <= 0) {
                stdinOpen = false; // started without a terminal: serve until a signal
                continue;
            }
            for (ssize_t i = 0; i < n && running; ++i) {
                if (chunk[i] != '\n') {
                    line.push_back(chunk[i]);
                    continue;
                }
                running = HandleCommand(line, sendUnsolicited, options.agent ? &agentPeer : nullptr);
                line.clear();
            }
        }
    }
    agentPeer.Stop();
    server.Stop();
    ptyServer.Stop();
    SaveState(console, options.stateFile);
    if (log && log != stderr) std::fclose(log);
    return 0;
}
