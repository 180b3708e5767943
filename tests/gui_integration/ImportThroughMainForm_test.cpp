// The import button of the main form, connected to the simulated console over UDP, writes exactly
// what zep-cli import writes.

#include "support/ConsoleLogReading.h"
#include "support/SimulatedConsoleFixture.h"

#include "support/QtApp.h"
#include "transport/SerialConsoleLink.h"
#include "utility/ConfigFileActions.h"
#include "utility/MainForm.h"
#include "utility/UtilityApp.h"

#include <gmock/gmock.h>

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <unistd.h>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

// Builds its own form, links and dialogs in the test body rather than using MainFormTest, so that
// the GUI's writes can be compared with the command-line tool's on one simulated console.
class ImportThroughMainForm : public SimulatedConsoleTest {
protected:
    void SetUp() override {
        TestApp();
        // The process id in the name keeps parallel runs from sharing a folder. TearDown removes
        // the folder with every file in it.
        dir = std::filesystem::temp_directory_path() / ("zep-gui-import-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The log is shared with whatever fills it, so it is cleared under the same lock.
    void ClearLog() {
        std::lock_guard guard(logLock);
        log.clear();
    }
    // Lets the form's event loop run until the condition holds.
    static bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done() && std::chrono::steady_clock::now() < deadline) QTest::qWait(10);
        return done();
    }

    std::filesystem::path dir;
};

TEST_F(ImportThroughMainForm, WritesWhatZepCliImportWrites) {
    StartConsole();
    FillConsoleMemory();
    const std::string file = (dir / "room.cfg").string();
    // The file comes from the tool's own export. The log is cleared before the tool's import so
    // that `cliWrites` holds only that import's writes.
    const CliRun exported = RunZepCli(Address(), "export " + file);
    ASSERT_EQ(exported.exitCode, 0) << exported.output;
    ClearLog();
    const CliRun cli = RunZepCli(Address(), "import " + file + " --network yes");
    ASSERT_EQ(cli.exitCode, 0) << cli.output;
    const auto cliWrites = WritesInLog(Log());
    ASSERT_FALSE(cliWrites.empty());
    // Cleared again so the GUI's writes are compared alone.
    ClearLog();
    // The console no longer holds the file's USB switch settings: the import has something to show.
    const uint8_t changed = 0;
    console->Memory().Write(0x003, &changed, 1);

    UtilityApp app;
    ConsoleFunctions guiFunction;
    SerialConsoleLink serial;
    UdpConsoleLink udp;
    serial.events = &guiFunction;
    udp.events = &guiFunction;
    MainForm form(app, guiFunction, serial, udp);
    // Default-constructed, so every hook the import uses is set here. Answering yes to the
    // question matches the tool's `--network yes`.
    ConfigFileActions::Dialogs dialogs;
    dialogs.openFileName = [&file](QWidget*, const QString&, const QString&, const QString&) {
        return QString::fromStdString(file);
    };
    dialogs.question = [](QWidget*, const char*) { return true; };
    dialogs.error = [](QWidget*, const char* key, const QString&) { ADD_FAILURE() << key; };
    dialogs.information = [](QWidget*, const char* key) { ADD_FAILURE() << key; };
    std::vector<std::string> shownDifferences;
    // Checks that the difference list is shown as the import question, and collects the setting
    // names so the USB change can be seen.
    dialogs.differences = [&shownDifferences](QWidget*, const std::vector<SettingDifference>& differences,
                                              const QString&, bool importQuestion) {
        EXPECT_TRUE(importQuestion);
        for (const SettingDifference& difference : differences) shownDifferences.push_back(difference.name.toStdString());
        return true; // "Import"
    };
    ConfigFileActions::AttachTo(form, guiFunction, dialogs);

    // Types the console's address into the port box and clicks connect. An enabled import button
    // is taken as the sign that the connection is ready.
    auto* ports = qobject_cast<QComboBox*>(form.control(1135));
    ASSERT_NE(ports, nullptr);
    ports->setEditText(QString::fromStdString(Address()));
    QTest::mouseClick(form.control(1136), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return form.control(1032)->isEnabled(); }, std::chrono::seconds(20)));

    QTest::mouseClick(form.control(1032), Qt::LeftButton);
    // The import is done once the link has nothing queued.
    ASSERT_TRUE(WaitFor([&] { return udp.QueuedBytes() == 0; }, std::chrono::seconds(20)));
    EXPECT_THAT(shownDifferences, testing::Contains(testing::StartsWith("startup.usb.")));
    EXPECT_EQ(WritesInLog(Log()), cliWrites);
    // The GUI import must log this reply exactly once.
    EXPECT_EQ(CountLogged("rx  ", "FA 11 40 01"), 1);
    form.Shutdown();
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
