// kavro-wol as a program: the single-instance guard, start-up and the reload request.
#include "AgentTestSupport.h"

#include <QLocalSocket>
#include <QProcessEnvironment>

namespace zep::test {
namespace {

using testing_support::TempFolder;
using testing_support::WriteFile;

class AgentProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureQtApplication();
        std::filesystem::create_directories(folder.File("data/VELMOR"));
        ini.targetPort = 9; // discard on loopback: nothing answers
        WriteSettings();
    }
    void WriteSettings() { WriteFile(folder.File("data/VELMOR/KAVRO-WOL.ini"), ini.Text()); }

    // An agent with its own data folder, runtime folder and endpoint, and the power-off replaced.
    std::unique_ptr<QProcess> StartAgent() {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString root = QString::fromStdString(folder.path());
        environment.insert("ZEP_DATA_ROOT", root + "/data");
        environment.insert("XDG_CONFIG_HOME", root + "/config");
        environment.insert("XDG_RUNTIME_DIR", root);
        environment.insert("TMPDIR", root);
        environment.insert("ZEP_AGENT_POWER_OFF", "log");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QString::fromStdString(BinDir() + "/kavro-wol"), QStringList{});
        EXPECT_TRUE(process->waitForStarted(5000));
        return process;
    }

    bool Ends(QProcess& process) { return process.waitForFinished(10000); }

    // Connects to the running agent's endpoint (under TMPDIR = the test folder).
    bool SendRequest(const QByteArray& line) {
        QLocalSocket agent;
        agent.connectToServer(QString::fromStdString(folder.File("KAVRO-WOL")));
        if (!agent.waitForConnected(2000)) return false;
        agent.write(line);
        return agent.waitForBytesWritten(2000);
    }

    bool Listening() { return std::filesystem::exists(folder.File("KAVRO-WOL")); }

    TempFolder folder;
    AgentIni ini;
};

TEST_F(AgentProgramTest, ASecondInstanceEndsAtOnce) {
    auto first = StartAgent();
    ASSERT_TRUE(Until([&] { return Listening(); }));
    EXPECT_TRUE(Until([&] { return std::filesystem::exists(folder.File("config/autostart/KavroWOL-Agent.desktop")); }));

    auto second = StartAgent();
    ASSERT_TRUE(Ends(*second));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    first->kill();
    first->waitForFinished();
}

TEST_F(AgentProgramTest, IncompleteSettingsEndTheAgentAtStart) {
    ini.sysHaid = "00:11:22:33:44";
    WriteSettings();
    auto agent = StartAgent();
    ASSERT_TRUE(Ends(*agent));
    EXPECT_FALSE(std::filesystem::exists(folder.File("config/autostart/KavroWOL-Agent.desktop")));
}

TEST_F(AgentProgramTest, AReloadWithIncompleteSettingsEndsTheAgent) {
    auto agent = StartAgent();
    ASSERT_TRUE(Until([&] { return Listening(); }));
    ASSERT_TRUE(SendRequest("RELOAD\n"));
    agent->waitForFinished(300);
    EXPECT_EQ(agent->state(), QProcess::Running) << "complete settings: it keeps running";

    ini.wolPort = 0;
    WriteSettings();
    ASSERT_TRUE(SendRequest("RELOAD\n"));
    ASSERT_TRUE(Ends(*agent));
    EXPECT_EQ(agent->exitStatus(), QProcess::NormalExit);
}

} // namespace
} // namespace zep::test
