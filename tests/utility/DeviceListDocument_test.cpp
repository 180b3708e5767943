// The building window's device list: edited line by line, everything it did not change kept byte
// for byte (heading, other columns, lines that name no console, line ends, the old code page); and
// the backups of its consoles named so that none is ever overwritten.

#include "common/DeviceList.h"
#include "support/TempFolder.h"
#include "utility/building/ConsoleBackups.h"
#include "utility/building/DeviceListDocument.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

std::vector<DeviceListEntry> Entries(const QByteArray& bytes) {
    return ParseDeviceList(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// "본관" (main building) in CP949, as a list written on Korean Windows holds it.
const QByteArray kMainBuildingCp949("\xBA\xBB\xB0\xFC");

TEST(DeviceListDocument, AListNotEditedIsWrittenBackByteForByte) {
    const QByteArray lists[] = {
        "site,room,address\r\nNORTH,101,10.0.0.5\r\nNORTH,102,10.0.0.6:5000\r\n",
        "site,room,address,notes\nNORTH,101,10.0.0.5,projector new 2025\n\n# spare\nSOUTH,1,10.0.1.1",
        "site,room,address\r\n" + kMainBuildingCp949 + ",101,10.0.0.5\r\n,,\r\n",
        "",
    };
    for (const QByteArray& bytes : lists) {
        const DeviceListDocument document = DeviceListDocument::FromBytes(bytes);
        EXPECT_EQ(document.ToBytes(), bytes.isEmpty() ? QByteArray("site,room,address\r\n") : bytes);
        EXPECT_FALSE(document.Edited());
    }
}

TEST(DeviceListDocument, EditingARowKeepsEveryOtherLineAndItsOwnOtherColumns) {
    const QByteArray bytes = "site,room,address,notes\nNORTH,101,10.0.0.5,projector 2025\n# spare line\nSOUTH,1,10.0.1.1\n";
    DeviceListDocument document = DeviceListDocument::FromBytes(bytes);
    ASSERT_EQ(document.Count(), 2);
    EXPECT_EQ(document.At(0), (DeviceListDocument::Console{"NORTH", "101", "10.0.0.5"}));

    document.Set(0, {"NORTH", "101A", "10.0.0.50"});
    document.Add({"EAST", "7", "127.0.0.1:7000"});
    document.Remove(1);
    EXPECT_TRUE(document.Edited());
    EXPECT_EQ(document.ToBytes(),
              "site,room,address,notes\nNORTH,101A,10.0.0.50,projector 2025\n# spare line\nEAST,7,127.0.0.1:7000\n");
    // zep-cli and the port list read the saved list the same way.
    const std::vector<DeviceListEntry> read = Entries(document.ToBytes());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].address, "127.0.0.1:7000");
}

TEST(DeviceListDocument, AKoreanListKeepsItsCodePageUnlessAChangeCannotBeWrittenInIt) {
    const QByteArray bytes = "site,room,address\r\n" + kMainBuildingCp949 + ",101,10.0.0.5\r\nNORTH,1,10.0.0.9\r\n";
    DeviceListDocument document = DeviceListDocument::FromBytes(bytes);
    ASSERT_EQ(document.At(0).site, QStringLiteral("본관"));

    document.Set(1, {QStringLiteral("본관"), "102", "10.0.0.9"});
    EXPECT_EQ(document.ToBytes(), "site,room,address\r\n" + kMainBuildingCp949 + ",101,10.0.0.5\r\n" +
                                      kMainBuildingCp949 + ",102,10.0.0.9\r\n");

    // A character the code page lacks: the whole list turns to UTF-8, so nothing is lost.
    document.Set(1, {QStringLiteral("본관 🏫"), "102", "10.0.0.9"});
    const QByteArray utf8 = document.ToBytes();
    EXPECT_EQ(utf8, QStringLiteral("site,room,address\r\n본관,101,10.0.0.5\r\n본관 🏫,102,10.0.0.9\r\n").toUtf8());
    const std::vector<DeviceListEntry> read = Entries(utf8);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].site, "본관");
    EXPECT_EQ(read[1].site, "본관 🏫");
}

TEST(DeviceListDocument, AFieldTakesNoCommaOrLineBreak) {
    EXPECT_TRUE(DeviceListDocument::FitsAField(QStringLiteral("ROOM 101")));
    for (const char* text : {"101,102", "101\n", "a\rb"}) EXPECT_FALSE(DeviceListDocument::FitsAField(QString::fromLatin1(text)));
}

TEST(ConsoleBackups, NamesAreNeverReusedAndTheNewestIsFound) {
    testing_support::TempFolder folder;
    const QString dir = QString::fromStdString(folder.path());
    const QDateTime noon(QDate(2026, 12, 14), QTime(12, 0, 0));
    EXPECT_EQ(NewestBackup(dir, "NORTH", "ROOM 1").path, QString());

    const QString first = NewBackupPath(dir, "NORTH", "ROOM 1", noon);
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("NORTH-ROOM_1 2026-12-14 12-00-00.cfg"));
    Touch(first);
    const QString second = NewBackupPath(dir, "NORTH", "ROOM 1", noon);
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("NORTH-ROOM_1 2026-12-14 12-00-00 (2).cfg"));
    // A name given to a backup still being written is not given twice.
    EXPECT_EQ(QFileInfo(NewBackupPath(dir, "NORTH", "ROOM 1", noon, {first, second})).fileName(),
              QStringLiteral("NORTH-ROOM_1 2026-12-14 12-00-00 (3).cfg"));
    Touch(second);
    EXPECT_EQ(NewestBackup(dir, "NORTH", "ROOM 1").path, second);

    // An older one written later, another room's and a stray file change nothing.
    for (const char* name : {"NORTH-ROOM_1 2025-01-01 08-00-00.cfg", "NORTH-ROOM_10 2027-01-01 08-00-00.cfg",
                             "NORTH-ROOM_1 notes.cfg"})
        Touch(QDir(dir).filePath(QString::fromLatin1(name)));
    const ConsoleBackup newest = NewestBackup(dir, "NORTH", "ROOM 1");
    EXPECT_EQ(newest.path, second);
    EXPECT_EQ(newest.taken, noon);
    // A site or room that would leave the folder cannot.
    EXPECT_EQ(QFileInfo(NewBackupPath(dir, "../up", "a/b", noon)).absolutePath(), QFileInfo(dir).absoluteFilePath());
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
