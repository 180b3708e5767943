/*
 * Stands in for every dialog ConfigFileActions would show: each lambda appends a tag to asked and
 * returns the answer held in a field. A test sets fileToOpen, fileToSave, model or unsavedAnswer
 * before acting, and afterwards checks the order of prompts in asked. CreateOfflineForm has to run
 * after SetUp, since it attaches the already filled dialogs to a new form. ExportConsoleFile
 * leaves no connection and an empty console log behind, so later checks of ConsoleReceived see
 * only what came after it.
 */
#pragma once
// The main form for offline editing: its file and question dialogs answered by the test, which
// records what was asked, and helpers to open, click and read configuration files.

#include "support/MainFormFixture.h"

#include "protocol/ConfigFile.h"
#include "protocol/ConfigTransfer.h"
#include "utility/ConfigFileActions.h"
#include "utility/PageContainer.h"
#include "utility/SettingsComparisonDialog.h"
#include "utility/pages/system/StartupPage.h"

#include <QAbstractButton>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace zep::test {

inline constexpr int kStartModeTwo = 2114; // startup page: power-on state "start mode #2"
inline constexpr int kModelWithHdmi = 0;   // indexes into kOfflineModels
inline constexpr int kModelWithoutHdmi = 1;
inline constexpr int kModelTlk3300 = 2;

class OfflineEditingTest : public MainFormTest {
protected:
    using UnsavedEdits = ConfigFileActions::Dialogs::UnsavedEdits;

    void SetUp() override {
        MainFormTest::SetUp();
        dialogs.openFileName = [this](QWidget*, const QString&, const QString&, const QString&) {
            asked.push_back("open");
            return fileToOpen;
        };
        dialogs.saveFileName = [this](QWidget*, const QString&, const QString&, const QString&) {
            asked.push_back("save as");
            return fileToSave;
        };
        // suggested is kept so a test can check which model the form proposed; the returned value
        // indexes kOfflineModels.
        dialogs.chooseModel = [this](QWidget*, const QString&, int suggested) {
            asked.push_back("model");
            suggestedModel = suggested;
            return model;
        };
        dialogs.unsavedEdits = [this](QWidget*, const QString&) {
            asked.push_back("unsaved");
            return unsavedAnswer;
        };
        // Every question is answered yes; its key alone is recorded.
        dialogs.question = [this](QWidget*, const char* key) {
            asked.push_back(key);
            return true;
        };
        // Only the last error's detail is kept.
        dialogs.error = [this](QWidget*, const char* key, const QString& detail) {
            asked.push_back(std::string("error ") + key);
            errorDetail = detail;
        };
        dialogs.information = [this](QWidget*, const char* key) { asked.push_back(std::string("information ") + key); };
        dialogs.differences = [this](QWidget*, const std::vector<SettingDifference>& listed, const QString&, bool) {
            asked.push_back("differences");
            differences = listed;
            return true; // "Import"
        };
    }

    void CreateOfflineForm() {
        CreateForm();
        // The pause returns at once, so the actions never wait in real time.
        ConfigFileActions::AttachTo(*form, function, dialogs)->SetPause([](std::chrono::milliseconds) {});
    }

    // The simulated console's settings, exported as an installer would have saved them, and the
    // console disconnected again.
    void ExportConsoleFile(const std::string& path) {
        ASSERT_TRUE(ConnectToConsole());
        ASSERT_EQ(ExportConfiguration(function, path), ExportStatus::Written);
        // The connect button, pressed while connected, ends the connection; the wait below
        // confirms no link is left.
        Click(1136);
        ASSERT_TRUE(QTest::qWaitFor([this] { return function.ActiveLink() == nullptr; }, 5000));
        // The console's log is filled under this lock from the server's callback.
        std::lock_guard guard(logLock);
        log.clear();
    }

    void Click(int id) { QTest::mouseClick(form->control(id), Qt::LeftButton); }
    QAbstractButton& StartupButton(int id) { return *form->Pages().Startup()->controlAs<QAbstractButton>(id); }
    void OpenOffline(const std::string& path) {
        // The open dialog hands back this path, so it must be set before the click.
        fileToOpen = QString::fromStdString(path);
        Click(1035);
    }
    std::vector<std::string> ConsoleReceived() {
        std::lock_guard guard(logLock);
        std::vector<std::string> received;
        for (const std::string& line : log)
            if (line.rfind("rx", 0) == 0) received.push_back(line);
        return received;
    }
    static SettingsImage ImageOf(const std::string& path) {
        SettingsImage image{};
        // EXPECT rather than ASSERT, since the function returns a value: a failure is recorded and
        // the zeroed image still returned.
        EXPECT_EQ(ApplyConfigurationFile(path, "", &image).status, ConfigReadStatus::Applied) << path;
        return image;
    }
    std::string Path(const char* name) const { return folder.File(name); }

    ConfigFileActions::Dialogs dialogs;
    QString fileToOpen;
    QString fileToSave;
    int model = kModelWithHdmi;
    // Stays -1 until the model dialog is asked.
    int suggestedModel = -1;
    // Left at Cancel, an unsaved-edits prompt stops the action unless a test changes it.
    UnsavedEdits unsavedAnswer = UnsavedEdits::Cancel;
    std::vector<std::string> asked;
    QString errorDetail;
    std::vector<SettingDifference> differences;
};

} // namespace zep::test
