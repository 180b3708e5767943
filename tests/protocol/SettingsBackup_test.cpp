// The backup before a firmware upload: where it goes, that a console's name can name no other
// folder, that it is a configuration file the import takes back, and when nothing is written.

#include "protocol/SettingsBackup.h"

#include "protocol/ConsoleFunctions.h"
#include "support/RecordingLink.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using testing_support::TempFolder;

constexpr std::time_t kWhen = 1'800'000'000;

class SettingsBackupTest : public testing::Test {
protected:
    void SetUp() override {
        link.linkInfo.address = 0x11;
        link.linkInfo.readAllComplete = 1;
        Name(u"ROOM 101");
        link.image[16] = 0x11;
        for (size_t i = 17; i < 800; ++i) link.image[i] = static_cast<uint8_t>(i * 7);
        function.SetUdpLink(&link);
    }
    void Name(std::u16string_view name) {
        std::fill(std::begin(link.linkInfo.name1), std::end(link.linkInfo.name1), u'\0');
        for (size_t i = 0; i < name.size(); ++i) link.linkInfo.name1[i] = name[i];
    }

    TempFolder data;
    test::RecordingLink link;
    ConsoleFunctions function;
};

TEST_F(SettingsBackupTest, TheFileIsNamedAfterTheUnitAndTheTimeInBackups) {
    std::tm local{};
    localtime_r(&kWhen, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &local);
    EXPECT_EQ(BackupPath("/data/VELMOR", "ROOM 101", kWhen),
              std::filesystem::path("/data/VELMOR/backups/ROOM 101 " + std::string(stamp) + ".cfg"));
    // The name comes from the console: it never leaves the backups folder.
    for (const char* hostile : {"../../etc/x", "/abs", "..", "a\\b:c*d"}) {
        const std::filesystem::path path = BackupPath("/data/VELMOR", hostile, kWhen);
        EXPECT_EQ(path.parent_path(), std::filesystem::path("/data/VELMOR/backups")) << hostile;
        EXPECT_EQ(path.filename().string().find('/'), std::string::npos) << hostile;
        EXPECT_NE(path.filename().string().front(), '.') << hostile;
    }
    EXPECT_EQ(BackupPath("/d", "강의실 3", kWhen).filename().string().rfind("강의실 3 ", 0), 0u);
}

TEST_F(SettingsBackupTest, TheBackupIsAFileTheImportTakesBack) {
    const SettingsBackup first = BackUpSettings(function, data.path(), kWhen);
    ASSERT_EQ(first.status, ExportStatus::Written);
    EXPECT_EQ(first.path, BackupPath(data.path(), "ROOM 101", kWhen));
    SettingsImage restored{};
    EXPECT_EQ(ApplyConfigurationFile(first.path, "ROOM 101", &restored).status, ConfigReadStatus::Applied);
    EXPECT_TRUE(std::equal(restored.begin() + 16, restored.begin() + 800, link.image.begin() + 16));

    // A second backup in the same second keeps the first.
    const SettingsBackup second = BackUpSettings(function, data.path(), kWhen);
    ASSERT_EQ(second.status, ExportStatus::Written);
    EXPECT_NE(second.path, first.path);
    EXPECT_NE(second.path.filename().string().find(" (2).cfg"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(first.path));
}

TEST_F(SettingsBackupTest, NothingIsWrittenWithoutSettingsOrAFolder) {
    link.linkInfo.readAllComplete = 0; // a console too old for settings
    EXPECT_EQ(BackUpSettings(function, data.path(), kWhen).status, ExportStatus::NoSettings);
    EXPECT_FALSE(std::filesystem::exists(data.File("backups")));

    link.linkInfo.readAllComplete = 1;
    testing_support::WriteFile(data.File("backups"), "a file where the folder should be");
    EXPECT_EQ(BackUpSettings(function, data.path(), kWhen).status, ExportStatus::CannotCreate);
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
