// Every way a configuration file reaches the connected console through the real main form — the
// import button, the restore after a firmware update, the file edited offline and written after
// connecting — leaves every page showing the file's values, so that an Apply afterwards writes the
// file's values and not the ones the pages showed before. (The factory reset and the block read
// after an infrared learn have tests of their own.)

#include "support/MainFormFixture.h"

#include "protocol/ConfigTransfer.h"
#include "utility/ConfigFileActions.h"
#include "utility/PageContainer.h"
#include "utility/pages/system/NetworkPage.h"
#include "utility/update/UpdatePage.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <gmock/gmock.h>

#include <cstring>
#include <string>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

constexpr uint32_t kWebEnabledAddress = 835; // bit 0
constexpr uint32_t kWebPathAddress = 900;    // 64 bytes of text
constexpr size_t kWebPathBytes = 64;
constexpr int kWebPathEdit = 2943;
constexpr int kApplyWeb = 2947;

enum class ImagePath { ImportButton, RestoreAfterUpdate, OfflineFileAfterConnecting };

std::string NameOf(const testing::TestParamInfo<ImagePath>& info) {
    switch (info.param) {
    case ImagePath::ImportButton: return "ImportButton";
    case ImagePath::RestoreAfterUpdate: return "RestoreAfterUpdate";
    case ImagePath::OfflineFileAfterConnecting: return "OfflineFileAfterConnecting";
    }
    return "Unknown";
}

class ImageChangesThroughMainForm : public MainFormTest, public testing::WithParamInterface<ImagePath> {
protected:
    void PutWebPath(const std::string& path) {
        std::vector<uint8_t> bytes(kWebPathBytes, 0);
        std::copy(path.begin(), path.end(), bytes.begin());
        console->Memory().Write(kWebPathAddress, bytes.data(), bytes.size());
        const uint8_t enabled = 0x01;
        console->Memory().Write(kWebEnabledAddress, &enabled, 1);
    }
    std::string ConsoleWebPath() {
        const std::vector<uint8_t> bytes = console->Memory().Read(kWebPathAddress, kWebPathBytes);
        const auto* text = reinterpret_cast<const char*>(bytes.data());
        return std::string(text, strnlen(text, bytes.size()));
    }
    std::string ShownWebPath() {
        return form->Pages().Network()->controlAs<QLineEdit>(kWebPathEdit)->text().toStdString();
    }
    bool Disconnect() {
        QTest::mouseClick(&ConnectButton(), Qt::LeftButton);
        return QTest::qWaitFor([this] { return function.ActiveLink() == nullptr && !form->SayingGoodbye(); }, 5000);
    }
    bool LinkIdle() { return udp.QueuedBytes() == 0; }

    std::vector<std::string> asked;
};

TEST_P(ImageChangesThroughMainForm, ThePagesShowTheFilesValuesAndAnApplyWritesThem) {
    StartConsole();
    PutWebPath("from-the-file");
    CreateForm();
    const std::string file = folder.File("room101.cfg");
    ConfigFileActions::Dialogs dialogs = ConfigFileActions::StandardDialogs();
    dialogs.openFileName = [&file](QWidget*, const QString&, const QString&, const QString&) {
        return QString::fromStdString(file);
    };
    // Yes to writing the offline file, no to the network settings.
    dialogs.question = [this](QWidget*, const char* key) {
        asked.push_back(key);
        return std::string(key) != "IDC_MSG_ENVFILE_ETH";
    };
    dialogs.differences = [this](QWidget*, const std::vector<SettingDifference>&, const QString&, bool) {
        asked.push_back("differences");
        return true;
    };
    dialogs.chooseModel = [](QWidget*, const QString&, int suggested) { return suggested; };
    dialogs.error = [](QWidget*, const char* key, const QString& detail) {
        ADD_FAILURE() << key << " " << detail.toStdString();
    };
    dialogs.information = [](QWidget*, const char* key) { ADD_FAILURE() << key; };
    ConfigFileActions::AttachTo(*form, function, dialogs);

    // The file: the console's settings with the web path it holds now.
    ASSERT_TRUE(ConnectToConsole());
    ASSERT_EQ(ExportConfiguration(function, file), ExportStatus::Written);
    ASSERT_TRUE(Disconnect());
    PutWebPath("the-consoles-own");

    switch (GetParam()) {
    case ImagePath::ImportButton:
        ASSERT_TRUE(ConnectToConsole());
        ASSERT_EQ(ShownWebPath(), "the-consoles-own");
        QTest::mouseClick(form->control(1032), Qt::LeftButton);
        break;
    case ImagePath::RestoreAfterUpdate:
        ASSERT_TRUE(ConnectToConsole());
        ASSERT_EQ(ShownWebPath(), "the-consoles-own");
        emit form->Pages().Update()->restoreRequested(QString::fromStdString(file));
        break;
    case ImagePath::OfflineFileAfterConnecting:
        QTest::mouseClick(form->control(1035), Qt::LeftButton);
        ASSERT_TRUE(form->IsOffline());
        ASSERT_TRUE(ConnectToConsole());
        break;
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return ConsoleWebPath() == "from-the-file" && LinkIdle(); }, 20000));
    EXPECT_EQ(ShownWebPath(), "from-the-file");

    // The network page's Apply writes its section from what it shows.
    qobject_cast<QAbstractButton*>(form->Pages().Network()->control(kApplyWeb))->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Received("FA 11 0B 43 03 00 00").empty() && LinkIdle(); }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(ConsoleWebPath(), "from-the-file");
    EXPECT_THAT(asked, testing::Contains("IDC_MSG_ENVFILE_ETH"));
    form->Shutdown();
}

INSTANTIATE_TEST_SUITE_P(EveryPath, ImageChangesThroughMainForm,
                         testing::Values(ImagePath::ImportButton, ImagePath::RestoreAfterUpdate,
                                         ImagePath::OfflineFileAfterConnecting),
                         NameOf);

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
