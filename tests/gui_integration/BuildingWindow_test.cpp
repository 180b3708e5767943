// The building window against a building of simulated consoles, each asked by the real zep-cli: a
// refresh fills every row and a console that does not answer holds up no other; backups are exact
// and never overwritten; a console that changed since its backup says how many settings differ; a
// failed firmware update offers its backup back; the console open in the main window is not asked a
// second time; the device list is edited and saved in its own format.

#include "protocol/ConfigFile.h"
#include "simulator/ConsoleFleet.h"
#include "support/ChildProcess.h"
#include "support/FirmwarePackageFile.h"
#include "support/InstalledLanguage.h"
#include "support/LoopbackPeer.h"
#include "support/MainFormFixture.h"
#include "utility/building/BuildingWindow.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTableView>

#include <gtest/gtest.h>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

using namespace std::chrono_literals;

constexpr int kWorkMs = 60'000;

class BuildingWindowTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        UseInstalledLanguage("English");
        std::string error;
        ASSERT_TRUE(fleet.Start({}, 3, 0, error)) << error;
        zepCli = QString::fromStdString((std::filesystem::path(std::getenv("ZEP_BIN_DIR")) / "zep-cli").string());
        backups = QString::fromStdString(folder.File("backups"));
    }
    void TearDown() override {
        window.reset();
        fleet.Stop();
        MainFormTest::TearDown();
    }

    // A list of the fleet's consoles, then `more` lines.
    QString WriteList(const std::string& more = {}) {
        const std::string path = folder.File("VELMOR-LIST.csv");
        testing_support::WriteFile(path, fleet.DeviceList() + more);
        return QString::fromStdString(path);
    }
    BuildingWindow::Dialogs Answers() {
        BuildingWindow::Dialogs dialogs;
        dialogs.fileName = [this](QWidget*, bool, const QString&, const char*) { return nextFile; };
        dialogs.folder = [this](QWidget*, const QString&) { return backups; };
        dialogs.question = [](QWidget*, const QString&) { return true; };
        dialogs.error = [this](QWidget*, const QString& text) { errors << text; };
        dialogs.information = [this](QWidget*, const QString& text) { informations << text; };
        dialogs.differences = [this](QWidget*, const std::vector<SettingDifference>& found, const QString&) {
            shownDifferences = found;
        };
        return dialogs;
    }
    void OpenWindow(const QString& list, MainForm* mainForm = nullptr) {
        window = std::make_unique<BuildingWindow>(mainForm, zepCli, Answers());
        window->SetBackupFolder(backups);
        ASSERT_TRUE(window->OpenList(list));
    }
    bool WaitIdle() {
        return QTest::qWaitFor([this] { return !window->Busy(); }, kWorkMs);
    }
    const ConsoleStatus& Row(int row) { return window->Table().Status(row); }
    std::vector<int> AllRows() {
        std::vector<int> rows(static_cast<size_t>(window->Table().rowCount()));
        std::iota(rows.begin(), rows.end(), 0);
        return rows;
    }
    // Every exported region of the backup holds the console's memory.
    void ExpectBackupHolds(const QString& path, sim::SimulatedConsole& of) {
        SettingsImage image{};
        ASSERT_EQ(ApplyConfigurationFile(std::filesystem::path(path.toStdString()), "", &image).status,
                  ConfigReadStatus::Applied)
            << path.toStdString();
        const std::vector<uint8_t> memory = of.Memory().Snapshot();
        for (const ConfigRegion& region : kExportRegions) {
            EXPECT_TRUE(std::equal(memory.begin() + region.address, memory.begin() + region.address + region.length,
                                   ImageBytesAt(image, region.address, region.length)))
                << path.toStdString() << " at " << std::hex << region.address;
        }
    }

    sim::ConsoleFleet fleet;
    QString zepCli;
    QString backups;
    QString nextFile;
    QStringList errors;
    QStringList informations;
    std::vector<SettingDifference> shownDifferences;
    std::unique_ptr<BuildingWindow> window;
};

TEST_F(BuildingWindowTest, ARefreshFillsEveryRowAndADeadConsoleHoldsUpNoOther) {
    LoopbackPeer silent; // a port where nothing answers
    OpenWindow(WriteList("GONE,ROOM 99,127.0.0.1:" + std::to_string(silent.Port()) + "\nNOWHERE,ROOM 98,\n"));
    ASSERT_EQ(window->Table().rowCount(), 5);
    window->RefreshAll();
    // Every console that answers is shown while the dead one is still being waited for.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return Row(0).state == ConsoleState::Answers && Row(1).state == ConsoleState::Answers &&
                   Row(2).state == ConsoleState::Answers;
        },
        kWorkMs));
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // (A sanitizer's slower programs may take longer to read a console than the dead one's time-out.)
    EXPECT_EQ(Row(3).state, ConsoleState::Asking);
    EXPECT_TRUE(window->Busy());
#endif
    ASSERT_TRUE(WaitIdle());
    for (int row = 0; row < 3; ++row) {
        EXPECT_TRUE(Row(row).unitName.endsWith(QStringLiteral("-0%1").arg(row + 1))) << Row(row).unitName.toStdString();
        EXPECT_FALSE(Row(row).firmware.isEmpty());
        EXPECT_FALSE(Row(row).model.isEmpty());
        EXPECT_FALSE(Row(row).differences.has_value()); // no backup to compare with yet
    }
    EXPECT_EQ(Row(3).state, ConsoleState::NoAnswer);
    EXPECT_EQ(window->Table().CellText(3, BuildingTable::State), QStringLiteral("does not answer"));
    EXPECT_EQ(Row(4).state, ConsoleState::NotAsked); // no address: nothing to ask
}

TEST_F(BuildingWindowTest, BackupsAreExactAndAChangedConsoleSaysHowManySettingsDiffer) {
    // A fourth row of the same site and room as the first (the same console listed twice).
    OpenWindow(WriteList("SIM,ROOM 01,127.0.0.1:" + std::to_string(fleet.FirstPort()) + "\n"));
    window->BackUp(AllRows());
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(Row(3).state, ConsoleState::Answers) << Row(3).detail.toStdString();
    EXPECT_EQ(QDir(backups).entryList({QStringLiteral("SIM-ROOM_01 *.cfg")}, QDir::Files).size(), 2)
        << "each row a file of its own";
    for (int row = 0; row < 3; ++row) {
        ASSERT_EQ(Row(row).state, ConsoleState::Answers) << Row(row).detail.toStdString();
        ASSERT_FALSE(Row(row).newestBackup.path.isEmpty());
        EXPECT_TRUE(Row(row).newestBackup.path.startsWith(backups + QStringLiteral("/SIM-ROOM_0%1 ").arg(row + 1)));
        ExpectBackupHolds(Row(row).newestBackup.path, fleet.Console(static_cast<size_t>(row)));
    }
    // A second backup right away is a file of its own.
    const QString first = Row(0).newestBackup.path;
    window->BackUp({0});
    ASSERT_TRUE(WaitIdle());
    EXPECT_NE(Row(0).newestBackup.path, first);
    EXPECT_TRUE(QFile::exists(first));

    // One setting changed on the second console, as an installer would change it.
    ChildProcess set("zep-cli", {"--ip", "127.0.0.1:" + std::to_string(fleet.FirstPort() + 1), "set",
                                 "startup.power_on_state", "2"});
    ASSERT_EQ(set.Wait(), 0) << set.Err();
    window->RefreshAll();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Row(0).differences, 0);
    EXPECT_EQ(Row(1).differences, 1);
    EXPECT_EQ(window->Table().CellText(1, BuildingTable::Differences), QStringLiteral("1 setting differs"));
    EXPECT_EQ(window->Table().CellText(2, BuildingTable::Differences), QStringLiteral("the same"));

    window->CompareWithBackup(1);
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(shownDifferences.size(), 1u);
    EXPECT_EQ(shownDifferences[0].name, QStringLiteral("startup.power_on_state"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(BuildingWindowTest, AFailedUpdateKeepsTheOthersAndOffersItsBackupBack) {
    config.acceptFirmware = false; // the form's console refuses the firmware
    StartConsole();
    OpenWindow(WriteList("SPARE,REFUSES," + Address() + "\n"));
    testing_support::TempFolder packages;
    const std::string package = packages.File("update.zip");
    testing_support::WriteZip(package, {{"VELMOR.ZEP_v9.9.9.9.bin", testing_support::SomeImage(1000)}});

    window->UpdateFirmware(AllRows(), QString::fromStdString(package));
    ASSERT_TRUE(WaitIdle());
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(Row(row).state, ConsoleState::Answers) << Row(row).detail.toStdString();
        EXPECT_TRUE(Row(row).restorableBackup.isEmpty());
        EXPECT_TRUE(QFile::exists(Row(row).newestBackup.path)); // taken before the upload
        uint8_t unit = 0;
        EXPECT_EQ(fleet.Console(static_cast<size_t>(row)).InstalledFirmware(unit).size(), 1000u);
    }
    ASSERT_EQ(Row(3).state, ConsoleState::Failed);
    ASSERT_FALSE(Row(3).restorableBackup.isEmpty());
    EXPECT_EQ(Row(3).restorableBackup, Row(3).newestBackup.path);

    window->RestoreBackup(3);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Row(3).state, ConsoleState::Answers) << Row(3).detail.toStdString();
    EXPECT_TRUE(Row(3).restorableBackup.isEmpty());
}

TEST_F(BuildingWindowTest, TheConsoleOfTheMainWindowIsAskedThereNotASecondTime) {
    StartConsole();
    CreateForm();
    OpenWindow(WriteList("MAIN,HALL," + Address() + "\n"), form.get());
    window->ConnectRow(3);
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->Pages().isEnabled() && function.IsDeviceReady(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Row(3).state == ConsoleState::InMainWindow; }, 5000));
    EXPECT_FALSE(Row(3).unitName.isEmpty());

    const size_t hellos = Received("FA 11 50 01").size();
    window->RefreshAll();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Received("FA 11 50 01").size(), hellos);
    EXPECT_EQ(Row(3).state, ConsoleState::InMainWindow);
    EXPECT_EQ(Row(0).state, ConsoleState::Answers);

    // Its backup comes from the main window's settings.
    window->BackUp({3});
    ASSERT_TRUE(WaitIdle());
    ASSERT_FALSE(Row(3).newestBackup.path.isEmpty());
    ExpectBackupHolds(Row(3).newestBackup.path, *console);

    // Connect on another row: the main window says goodbye to this one and connects to that one.
    window->ConnectRow(0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Row(0).state == ConsoleState::InMainWindow; }, 20000));
    EXPECT_EQ(Row(3).state, ConsoleState::NotAsked);
    EXPECT_EQ(form->NetworkAddressInUse(), QStringLiteral("127.0.0.1:%1").arg(fleet.FirstPort()));
}

TEST_F(BuildingWindowTest, TheListIsEditedInPlaceAndSavedInItsOwnFormat) {
    const std::string path = folder.File("list.csv");
    testing_support::WriteFile(path, "site,room,address,notes\r\nNORTH,101,10.0.0.5,new projector\r\nNORTH,102,10.0.0.6,\r\n");
    OpenWindow(QString::fromStdString(path));
    BuildingTable& table = window->Table();
    EXPECT_TRUE(table.setData(table.index(0, BuildingTable::Room), QStringLiteral("101A"), Qt::EditRole));
    EXPECT_FALSE(table.setData(table.index(0, BuildingTable::Site), QStringLiteral("NORTH,SOUTH"), Qt::EditRole));
    const int added = table.AddConsole({QStringLiteral("EAST"), QStringLiteral("7"), QStringLiteral("10.0.2.7")});
    EXPECT_EQ(added, 2);
    table.RemoveConsole(1);
    ASSERT_TRUE(window->SaveList());
    EXPECT_EQ(testing_support::ReadFile(path),
              "site,room,address,notes\r\nNORTH,101A,10.0.0.5,new projector\r\nEAST,7,10.0.2.7\r\n");

    // The table as CSV, headed in the language of the window; every control named in it.
    UseInstalledLanguage("Korean");
    window->Retranslate();
    int named = 0;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (control->focusPolicy() == Qt::NoFocus || control->parentWidget() != window.get()) continue;
        ++named;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr);
        const QString name = accessible->text(QAccessible::Name);
        EXPECT_FALSE(name.isEmpty()) << control->metaObject()->className();
        EXPECT_FALSE(name.contains(QRegularExpression(QStringLiteral("^[A-Za-z ]+$")))) << name.toStdString();
    }
    EXPECT_EQ(named, 19); // 14 buttons, the limit, the table and three texts that can be selected
    EXPECT_EQ(window->View()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("현장"));
    const std::string csv = folder.File("table.csv");
    ASSERT_TRUE(window->SaveTableAsCsv(QString::fromStdString(csv)));
    const std::string text = testing_support::ReadFile(csv);
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF현장,교실,주소,상태", 0), 0u) << text;
    EXPECT_NE(text.find("NORTH,101A,10.0.0.5,확인 전"), std::string::npos) << text;
    UseInstalledLanguage("English");
}

// Pictures of the window for the guides (ZEP_PAGE_SHOTS=/abs/folder ctest --preset default -R
// BuildingWindowPictures): a refreshed building with backups, a changed console and a dead one.
TEST_F(BuildingWindowTest, BuildingWindowPictures) {
    const QString shots = qEnvironmentVariable("ZEP_PAGE_SHOTS");
    if (shots.isEmpty()) GTEST_SKIP() << "set ZEP_PAGE_SHOTS to a folder to get the pictures";
    LoopbackPeer silent;
    OpenWindow(WriteList("GYM,HALL,127.0.0.1:" + std::to_string(silent.Port()) + "\n"));
    window->BackUp({0, 1});
    ASSERT_TRUE(WaitIdle());
    ChildProcess set("zep-cli", {"--ip", "127.0.0.1:" + std::to_string(fleet.FirstPort()), "set",
                                 "startup.power_on_state", "2"});
    ASSERT_EQ(set.Wait(), 0) << set.Err();
    window->RefreshAll();
    ASSERT_TRUE(WaitIdle());
    window->View()->selectRow(1);
    window->show();
    for (const char* language : {"English", "Korean"}) {
        UseInstalledLanguage(language);
        window->Retranslate();
        window->resize(1180, 330);
        QTest::qWait(50);
        const QString name = QDir(shots).filePath(QStringLiteral("building-%1.png").arg(QString::fromLatin1(language).toLower()));
        EXPECT_TRUE(window->grab().save(name)) << name.toStdString();
    }
    UseInstalledLanguage("English");
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
