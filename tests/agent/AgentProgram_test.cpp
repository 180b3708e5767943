// kavro-wol as a program: the single-instance guard and its local socket, start-up and the reload
// request.
#include "agent/AgentCommandLine.h"
#include "agent/AgentTestSupport.h"
#include "common/ProgramVersion.h"
#include "common/qt/DesktopSession.h"

#include <QLocalSocket>
#include <QProcessEnvironment>

#include <csignal>
#include <map>
#include <sys/stat.h>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

using testing_support::TempFolder;
using testing_support::WriteFile;

// Fixture that runs the real kavro-wol binary against a fresh TempFolder per test. SetUp builds
// the data and temp folders and writes a complete settings file. Each test then starts agents with
// StartAgent and watches them through the socket file and their exit codes.
class AgentProgramTest : public ::testing::Test {
protected:
    // EnsureQtApplication has to run first. QLocalSocket and Until's processEvents both need a Qt
    // application in this test process.
    void SetUp() override {
        EnsureQtApplication();
        std::filesystem::create_directories(folder.File("data/VELMOR"));
        std::filesystem::create_directories(folder.File("tmp"));
        ini.targetPort = 9; // discard on loopback: nothing answers
        WriteSettings();
    }
    // Rewrites the whole file from ini. Tests change one field of ini and call this again, either
    // before StartAgent or before sending RELOAD.
    void WriteSettings() { WriteFile(folder.File("data/VELMOR/KAVRO-WOL.ini"), ini.Text()); }

    // An agent with its own data folder, runtime folder and endpoint, and the power-off replaced.
    std::unique_ptr<QProcess> StartAgent(const QStringList& arguments = {},
                                         const std::function<void(QProcessEnvironment&)>& adjust = {}) {
        // Each agent gets a fresh QProcess. The caller owns it and must kill or wait for it before
        // the fixture's folder goes away.
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString root = QString::fromStdString(folder.path());
        // Settings are read from <root>/data, where SetUp wrote data/VELMOR/KAVRO-WOL.ini.
        environment.insert("ZEP_DATA_ROOT", root + "/data");
        // The autostart entry lands in <root>/config/autostart, which the tests check for
        // KavroWOL-Agent.desktop.
        environment.insert("XDG_CONFIG_HOME", root + "/config");
        // The agent's socket KAVRO-WOL is created directly in the test folder, which is where
        // Listening and SendRequest look.
        environment.insert("XDG_RUNTIME_DIR", root); // mkdtemp made it 0700, as a runtime folder is
        // A separate TMPDIR lets a test show that the socket is not put in the temp folder.
        environment.insert("TMPDIR", root + "/tmp");
        environment.insert("ZEP_AGENT_POWER_OFF", "log");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // adjust runs after every insert above, so a test can also remove or override these
        // variables (for example QT_QPA_PLATFORM).
        if (adjust) adjust(environment);
        process->setProcessEnvironment(environment);
        // Standard output and standard error are kept apart so the tests can read each stream on
        // its own.
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start(QString::fromStdString(BinDir() + "/kavro-wol"), arguments);
        // EXPECT rather than ASSERT, because this function returns a value. A start failure is
        // recorded, and the later Ends or Until then fails too.
        EXPECT_TRUE(process->waitForStarted(5000));
        return process;
    }

    // Returns false when the agent is still running after 10 s. Callers wrap it in ASSERT_TRUE.
    bool Ends(QProcess& process) { return process.waitForFinished(10000); }

    // Connects to the running agent's endpoint (in the runtime folder = the test folder).
    bool SendRequest(const QByteArray& line) {
        // The socket closes at the end of scope. Nothing waits for a reply, only until the bytes
        // are written.
        QLocalSocket agent;
        agent.connectToServer(QString::fromStdString(folder.File("KAVRO-WOL")));
        // Returns false while nothing accepts, which lets Until retry this call until an agent
        // listens.
        if (!agent.waitForConnected(2000)) return false;
        agent.write(line);
        return agent.waitForBytesWritten(2000);
    }

    // Only checks that the socket file exists. A file left by a killed agent still counts, and the
    // tests rely on that.
    bool Listening() { return std::filesystem::exists(folder.File("KAVRO-WOL")); }

    TempFolder folder;
    AgentIni ini;
};

// The first agent proves it is fully up by creating its socket and its autostart entry. The second
// must then leave with exit code 3 and a message, while the first keeps running.
TEST_F(AgentProgramTest, ASecondInstanceEndsAtOnce) {
    auto first = StartAgent();
    ASSERT_TRUE(Until([&] { return Listening(); }));
    EXPECT_TRUE(Until([&] { return std::filesystem::exists(folder.File("config/autostart/KavroWOL-Agent.desktop")); }));

    auto second = StartAgent();
    ASSERT_TRUE(Ends(*second));
    EXPECT_EQ(second->exitCode(), 3);
    EXPECT_TRUE(second->readAllStandardError().contains("another agent already runs"));
    EXPECT_EQ(first->state(), QProcess::Running);
    first->kill();
    first->waitForFinished();
}

// A five-group SYS_HAID makes the settings incomplete. The agent exits with 1 before it writes an
// autostart entry, and the reason reaches standard error even without /debug.
TEST_F(AgentProgramTest, IncompleteSettingsEndTheAgentAtStartAndSayWhyWithoutDebug) {
    ini.sysHaid = "00:11:22:33:44";
    WriteSettings();
    auto agent = StartAgent();
    ASSERT_TRUE(Ends(*agent));
    EXPECT_EQ(agent->exitCode(), 1);
    EXPECT_FALSE(std::filesystem::exists(folder.File("config/autostart/KavroWOL-Agent.desktop")));
    const QString errors = QString::fromUtf8(agent->readAllStandardError());
    EXPECT_TRUE(errors.contains("SYS_HAID \"00:11:22:33:44\" is not a hardware address")) << errors.toStdString();
    EXPECT_FALSE(Listening()) << "its socket is gone with it";
}

TEST_F(AgentProgramTest, TheSocketIsTheUsersOnlyAndASignalRemovesIt) {
    auto agent = StartAgent();
    ASSERT_TRUE(Until([&] { return Listening(); }));
    // stat follows the path. S_ISSOCK confirms it is a socket, and masking with 0077 leaves only
    // the group and other permission bits, which must all be clear.
    struct stat info {};
    ASSERT_EQ(::stat(folder.File("KAVRO-WOL").c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0077, 0u) << "nobody but its user may connect";
    EXPECT_FALSE(std::filesystem::exists(folder.File("tmp/KAVRO-WOL")));

    ::kill(static_cast<pid_t>(agent->processId()), SIGTERM);
    ASSERT_TRUE(Ends(*agent));
    EXPECT_EQ(agent->exitStatus(), QProcess::NormalExit);
    EXPECT_FALSE(Listening());
}

TEST_F(AgentProgramTest, WhatAKilledAgentLeftBehindNeverStopsTheNextOne) {
    auto killed = StartAgent();
    ASSERT_TRUE(Until([&] { return Listening(); }));
    // QProcess::kill ends the agent without letting it clean up, so the socket file stays and the
    // next start meets it.
    killed->kill();
    killed->waitForFinished();
    ASSERT_TRUE(Listening()) << "the socket file stays behind";

    auto next = StartAgent();
    // Retrying until a connection succeeds shows that the new agent replaced the stale socket and
    // accepts requests on it.
    ASSERT_TRUE(Until([&] { return SendRequest("RELOAD\n"); })) << "the new agent listens";
    EXPECT_EQ(next->state(), QProcess::Running);
    next->kill();
    next->waitForFinished();
}

TEST_F(AgentProgramTest, AReloadWithIncompleteSettingsEndsTheAgent) {
    auto agent = StartAgent();
    ASSERT_TRUE(Until([&] { return Listening(); }));
    ASSERT_TRUE(SendRequest("RELOAD\n"));
    // Used as a 300 ms pause. The return value is ignored, since the agent is expected to keep
    // running after a reload of complete settings.
    agent->waitForFinished(300);
    EXPECT_EQ(agent->state(), QProcess::Running) << "complete settings: it keeps running";

    // WOL_PORT 0 leaves the settings incomplete. The second RELOAD re-reads them and the agent
    // ends by itself with exit code 1.
    ini.wolPort = 0;
    WriteSettings();
    ASSERT_TRUE(SendRequest("RELOAD\n"));
    ASSERT_TRUE(Ends(*agent));
    EXPECT_EQ(agent->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(agent->exitCode(), 1) << "not configured";
}

TEST_F(AgentProgramTest, AFolderInPlaceOfTheSettingsFileIsNamedSo) {
    // A folder with the settings file's name must be reported as such, not as a missing or
    // unreadable file.
    std::filesystem::remove(folder.File("data/VELMOR/KAVRO-WOL.ini"));
    std::filesystem::create_directories(folder.File("data/VELMOR/KAVRO-WOL.ini"));
    auto agent = StartAgent();
    ASSERT_TRUE(Ends(*agent));
    EXPECT_EQ(agent->exitCode(), 1);
    const QString errors = QString::fromUtf8(agent->readAllStandardError());
    EXPECT_TRUE(errors.contains("KAVRO-WOL.ini is a folder, not a file")) << errors.toStdString();
}

// The command line is checked before anything starts: nothing listens afterwards.
TEST_F(AgentProgramTest, CommandLinesAreAnsweredWithTheirExitCode) {
    struct Case {
        QStringList arguments;
        int exitCode;
        QString out; // how standard output starts
        QString err; // what standard error holds
    };
    // "/debug" before "--help" still yields the usage text. "-platform offscreen" is taken as a Qt
    // option, but the loose "settings.ini" after it is rejected. Unknown options give exit code 2
    // with the option and the usage on standard error.
    const std::vector<Case> cases{
        {{"--help"}, 0, "Usage: kavro-wol", ""},
        {{"/debug", "--help"}, 0, "Usage: kavro-wol", ""},
        {{"--version"}, 0, QStringLiteral("kavro-wol %1\n").arg(kProgramVersion), ""},
        {{"--frobnicate"}, 2, "", "kavro-wol: unknown option \"--frobnicate\"\nUsage: kavro-wol"},
        {{"-platform", "offscreen", "settings.ini"}, 2, "", "unknown option \"settings.ini\""},
        {{"--debugging"}, 2, "", "unknown option \"--debugging\""},
    };
    for (const Case& c : cases) {
        auto agent = StartAgent(c.arguments);
        ASSERT_TRUE(Ends(*agent)) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(agent->exitCode(), c.exitCode) << c.arguments.join(' ').toStdString();
        const QString out = QString::fromUtf8(agent->readAllStandardOutput());
        const QString err = QString::fromUtf8(agent->readAllStandardError());
        // A null string starts with nothing, not even "": nothing printed is an empty expectation.
        EXPECT_TRUE(c.out.isEmpty() ? out.isEmpty() : out.startsWith(c.out)) << out.toStdString();
        // contains("") always holds, so an empty err in a case means standard error is not
        // checked.
        EXPECT_TRUE(err.contains(c.err)) << err.toStdString();
        EXPECT_FALSE(Listening());
    }
}

// Started outside a desktop session (a service, a remote shell), the agent says why it cannot run
// instead of aborting. A platform chosen on the command line needs no display.
TEST_F(AgentProgramTest, WithoutADesktopItSaysSoAndEndsWithOne) {
    struct Case {
        const char* what;
        QStringList arguments;
        QString platform; // QT_QPA_PLATFORM, empty: unset
        bool runs;
    };
    const std::vector<Case> cases{
        {"nothing set", {}, "", false},
        {"X11 chosen without a display", {}, "xcb", false},
        {"offscreen chosen on the command line", {"-platform", "offscreen"}, "", true},
    };
    for (const Case& c : cases) {
        auto agent = StartAgent(c.arguments, [&](QProcessEnvironment& environment) {
            // Every display variable is cleared first. This also drops the offscreen platform
            // StartAgent inserted, so only the case's own platform remains.
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
            if (!c.platform.isEmpty()) environment.insert("QT_QPA_PLATFORM", c.platform);
        });
        // The running case is proven by its socket appearing, then the agent is killed.
        if (c.runs) {
            EXPECT_TRUE(Until([&] { return Listening(); })) << c.what;
            agent->kill();
            agent->waitForFinished();
            continue;
        }
        ASSERT_TRUE(Ends(*agent)) << c.what;
        // NormalExit separates a reported refusal from Qt aborting for lack of a display.
        EXPECT_EQ(agent->exitStatus(), QProcess::NormalExit) << c.what << ": not aborted";
        EXPECT_EQ(agent->exitCode(), 1) << c.what;
        const QString errors = QString::fromUtf8(agent->readAllStandardError());
        EXPECT_TRUE(errors.startsWith("KAVRO-WOL: no desktop to run in")) << errors.toStdString();
        EXPECT_FALSE(Listening()) << c.what;
        // No autostart entry either: the display check comes before the entry is written.
        EXPECT_FALSE(std::filesystem::exists(folder.File("config/autostart/KavroWOL-Agent.desktop"))) << c.what;
    }
}

// Calls MissingDisplay directly with an argument vector that starts with the program name and a
// lookup for environment variables. A non-empty result means no display. For example, "xcb:nograb"
// with only WAYLAND_DISPLAY is missing, because xcb needs DISPLAY. "-platform xcb" beats
// QT_QPA_PLATFORM=offscreen, and without DISPLAY it is also missing.
TEST(AgentDisplayTest, APlatformThatNeedsNoDisplayOrADisplayToOpenIsEnough) {
    struct Case {
        std::vector<std::string> arguments; // after the program's name
        std::map<std::string, std::string> environment;
        bool missing;
    };
    const std::vector<Case> cases{
        {{}, {}, true},
        {{}, {{"DISPLAY", ":0"}}, false},
        {{}, {{"WAYLAND_DISPLAY", "wayland-0"}}, false},
        {{}, {{"QT_QPA_PLATFORM", "offscreen"}}, false},
        {{}, {{"QT_QPA_PLATFORM", "xcb"}}, true},
        {{}, {{"QT_QPA_PLATFORM", "xcb:nograb"}, {"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {{}, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":1"}}, false},
        {{}, {{"QT_QPA_PLATFORM", "wayland;xcb"}}, false}, // Wayland finds its default socket itself
        {{"-platform", "xcb", "-display", ":0"}, {}, false},
        {{"--platform", "offscreen"}, {}, false},
        {{"-platform", "xcb"}, {{"QT_QPA_PLATFORM", "offscreen"}}, true}, // the command line wins
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"kavro-wol"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        // Absent names come back as an empty string, so to MissingDisplay an unset variable and an
        // empty one are the same.
        const std::string missing = MissingDisplay(arguments, [&](const char* name) {
            const auto found = c.environment.find(name);
            return found != c.environment.end() ? found->second : std::string();
        });
        // Arguments and environment of the case, joined for the failure message.
        std::string what;
        for (const std::string& argument : c.arguments) what += argument + " ";
        for (const auto& [name, value] : c.environment) what += name + "=" + value + " ";
        EXPECT_EQ(!missing.empty(), c.missing) << what << missing;
    }
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
