// An import over the network through the real main form leaves this PC's agent alone, as the power
// page does, until the user ticks "although connected over the network" (2277); then the import's
// wake-on-LAN settings reach the agent's file and the agent reloads it.

#include "support/ImageOffset.h"
#include "support/MainFormFixture.h"

#include "common/IniFile.h"
#include "protocol/ConfigTransfer.h"
#include "utility/AgentLink.h"
#include "utility/ConfigFileActions.h"
#include "utility/PageContainer.h"
#include "utility/pages/system/PowerPage.h"

#include <QAbstractButton>

#include <filesystem>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

// Byte address in the console's memory image. The tests write a two-byte port here but read back
// only the first byte, which carries the port number.
constexpr uint32_t kWolPortAddress = 0x078;
// Control id of the power page's "although connected over the network" check box.
constexpr int kWolHere = 2277;

class ImportAndTheAgent : public MainFormTest {
protected:
    // The AgentLink is a local in the test body and is installed by address, so it is removed
    // before the base teardown runs, while the test has already returned.
    void TearDown() override {
        AgentLink::Install(nullptr);
        MainFormTest::TearDown();
    }

    // A file as this console would export it with another wake-on-LAN port.
    std::string FileWithWolPort(uint8_t port, const std::string& name) {
        // The form-side image is patched only for the export, then restored from `held`. The file
        // differs from the console in this one byte: for example, port 7 in the file while the
        // console keeps 9.
        const std::string path = folder.File(name);
        const uint8_t held = udp.image[At(kWolPortAddress)];
        udp.image[At(kWolPortAddress)] = port;
        EXPECT_EQ(ExportConfiguration(function, path), ExportStatus::Written);
        udp.image[At(kWolPortAddress)] = held;
        return path;
    }
    // `chosen` is what the open-file dialog hands back. The wait also needs `imported == path`, so
    // an idle link before the dialog has run cannot end it early.
    void ImportFile(const std::string& path) {
        chosen = path;
        QTest::mouseClick(form->control(1032), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([this, &path] { return udp.QueuedBytes() == 0 && imported == path; }, 20000));
        QTest::qWait(100); // the power page follows its refresh once the window runs again
    }
    // Yields "(none)" when the agent's file or key is absent, so a missing file and a written port
    // can be told apart.
    std::string AgentWolPort() {
        return IniFile(agentFile).ReadString("DEFAULT", "WOL_PORT", "(none)", 15);
    }

    // `imported` is set by the dialog hook, not by ImportFile, so it proves that the import asked
    // for the file.
    std::string chosen;
    std::string imported;
    std::string agentFile;
    // Count calls to the agent actions; the test expects them to stay zero until the box is
    // ticked.
    int reloads = 0;
    int starts = 0;
};

TEST_F(ImportAndTheAgent, OverTheNetworkOnlyWhenTheUserSaysThisPcIsTheOneToWake) {
    StartConsole();
    // Written before the form exists so that the first connect reads these values, with the port
    // at 9.
    const uint8_t wolOn = 0x02;
    console->Memory().Write(0x07A, &wolOn, 1);
    const uint8_t port[2] = {9, 0};
    console->Memory().Write(kWolPortAddress, port, sizeof port);
    CreateForm();

    // Path only: the first import must leave it uncreated.
    agentFile = folder.File("KAVRO-WOL.ini");
    AgentLink::Environment environment;
    environment.settingsFile = QString::fromStdString(agentFile);
    environment.utilityProgram = QStringLiteral("/opt/zep/zep");
    environment.utilityTitle = QStringLiteral("VELMOR.ZEP UTILITY");
    environment.agentProgram = QStringLiteral("/opt/zep/kavro-wol");
    AgentLink::Actions actions;
    // Both always return true after counting, so the form sees the agent act every time.
    actions.requestReload = [this](const QString&) { return ++reloads > 0; };
    actions.start = [this](const QString&) { return ++starts > 0; };
    // The agent must never be searched for in this test.
    actions.reportNotFound = [] { ADD_FAILURE() << "the agent was looked for"; };
    AgentLink link(function, environment, actions);
    AgentLink::Install(&link);

    ConfigFileActions::Dialogs dialogs = ConfigFileActions::StandardDialogs();
    dialogs.openFileName = [this](QWidget*, const QString&, const QString&, const QString&) {
        imported = chosen;
        return QString::fromStdString(chosen);
    };
    dialogs.question = [](QWidget*, const char*) { return false; }; // the console keeps its network
    dialogs.differences = [](QWidget*, const std::vector<SettingDifference>&, const QString&, bool) { return true; };
    dialogs.error = [](QWidget*, const char* key, const QString&) { ADD_FAILURE() << key; };
    dialogs.information = [](QWidget*, const char* key) { ADD_FAILURE() << key; };
    ConfigFileActions::AttachTo(*form, function, dialogs);

    ASSERT_TRUE(ConnectToConsole());
    // Exported while connected, so both files hold the console's other settings and differ only in
    // the port.
    const std::string port7 = FileWithWolPort(7, "port7.cfg");
    const std::string port5 = FileWithWolPort(5, "port5.cfg");

    // Before the box is ticked, the console takes port 7, but the agent gets no reload or start
    // and no file.
    ImportFile(port7);
    EXPECT_EQ(console->Memory().Read(kWolPortAddress, 1)[0], 7);
    EXPECT_EQ(reloads + starts, 0) << "the agent of this PC was disturbed";
    EXPECT_FALSE(std::filesystem::exists(agentFile));

    PowerPage& power = *form->Pages().Power();
    // Ticking alone must not touch the agent; only the next import may.
    power.controlAs<QAbstractButton>(kWolHere)->click();
    ASSERT_TRUE(power.controlAs<QAbstractButton>(kWolHere)->isChecked());
    QTest::qWait(50);
    EXPECT_EQ(reloads + starts, 0) << "the box alone writes nothing";

    // Now the import reaches the agent: one reload request and WOL_PORT "5" in its file.
    ImportFile(port5);
    EXPECT_EQ(console->Memory().Read(kWolPortAddress, 1)[0], 5);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(AgentWolPort(), "5");
    form->Shutdown();
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
