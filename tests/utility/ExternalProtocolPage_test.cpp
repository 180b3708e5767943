// The external protocol pages: rows filled from the image, the record and trigger writes of user
// changes byte by byte, the test button, the reference document, and the numbered tabs.

#include "utility/pages/av/ExternalProtocolPage.h"

#include "protocol/schema/FieldCodec.h"
#include "protocol/schema/Schema.h"
#include "support/QtApp.h"
#include "support/RecordingLink.h"
#include "utility/Language.h"
#include "utility/PageContainer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace zep::test {
namespace {

using testing::ElementsAre;

void UseLanguage(const char* name) {
    const char* bin = std::getenv("ZEP_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    SetCurrentLanguageFile(QString::fromStdString(
        (std::filesystem::path(bin) / "language" / "utility" / (std::string(name) + ".ini")).string()));
}

// Image offset of entry e's record and of its trigger.
size_t RecordAt(int entry) { return schema::ImageOffset({schema::Get("protocol.entry{}.port"), uint16_t(entry)}); }
size_t TriggerAt(int entry) { return schema::ImageOffset({schema::Get("protocol.entry{}.trigger"), uint16_t(entry)}); }

// A 128-byte record: port, baud, format, then the data and 0xFF to the end.
Bytes Record(uint8_t port, uint8_t baud, uint8_t format, const Bytes& data) {
    Bytes record(128, 0xFF);
    record[0] = port;
    record[1] = baud;
    record[2] = format;
    record[3] = static_cast<uint8_t>(data.size());
    std::copy(data.begin(), data.end(), record.begin() + 4);
    return record;
}

class ExternalProtocolPageTest : public testing::Test {
protected:
    void SetUp() override {
        TestApp();
        UseLanguage("English");
        link.linkInfo.address = 0x11;
        // Entry 1: RS232 at 9600 baud, 8 data bits, 2 stop bits, even parity; a frame with its checksum.
        Seed(0, Record(3, 4, 0b10'10'0, {0xFA, 0x11, 0x5A, 0x01, 0x6C}));
        link.image[TriggerAt(0)] = 4; // MODE 2
        // Entry 2: no serial settings, a length no record can hold.
        Seed(1, Record(0, 0xFF, 0, {}));
        link.image[RecordAt(1) + 3] = 200;
        function.SetUdpLink(&link);
    }
    void TearDown() override { SetCurrentLanguageFile({}); }

    void Seed(int entry, const Bytes& record) {
        std::copy(record.begin(), record.end(), link.image.begin() + static_cast<std::ptrdiff_t>(RecordAt(entry)));
    }
    Bytes StoredRecord(int entry) const {
        const auto at = link.image.begin() + static_cast<std::ptrdiff_t>(RecordAt(entry));
        return Bytes(at, at + 128);
    }
    ExternalProtocolPage& Open(int protocolIndex) {
        page = std::make_unique<ExternalProtocolPage>(function, protocolIndex);
        page->show();
        page->LoadCaptions();
        page->Refresh();
        return *page;
    }
    QComboBox& List(int row, int offset) {
        return *page->controlAs<QComboBox>(ExternalProtocolPage::RowControl(row, offset));
    }
    QLineEdit& Data(int row) { return *page->controlAs<QLineEdit>(ExternalProtocolPage::RowControl(row, 3)); }
    // What a user's pick in a list does.
    void Choose(int row, int offset, const QString& text) {
        QComboBox& list = List(row, offset);
        const int index = list.findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list.setCurrentIndex(index);
        emit list.activated(index);
    }
    // Typing a data text and leaving the edit.
    void Type(int row, const QString& text) {
        QLineEdit& edit = Data(row);
        edit.selectAll();
        QTest::keyClicks(&edit, text);
        Leave(row);
    }
    void Leave(int row) { emit Data(row).editingFinished(); }

    RecordingLink link;
    ConsoleFunctions function;
    std::unique_ptr<ExternalProtocolPage> page;
};

TEST_F(ExternalProtocolPageTest, RefreshShowsEveryRowWithoutWriting) {
    Open(0);
    EXPECT_EQ(page->controlAs<QLabel>(ExternalProtocolPage::RowControl(0, 0))->text(),
              QStringLiteral("No. 1"));
    EXPECT_EQ(page->controlAs<QLabel>(ExternalProtocolPage::RowControl(15, 0))->text(),
              QStringLiteral("No. 16"));
    EXPECT_EQ(List(0, 1).currentText(), QStringLiteral("RS232"));
    EXPECT_EQ(List(0, 2).currentText(), QStringLiteral("MODE 2"));
    EXPECT_EQ(Data(0).text(), QStringLiteral("FA 11 5A 01 6C"));
    EXPECT_EQ(List(0, 4).currentText(), QStringLiteral("9600"));
    EXPECT_EQ(List(0, 5).currentText(), QStringLiteral("8"));
    EXPECT_EQ(List(0, 6).currentText(), QStringLiteral("2"));
    EXPECT_EQ(List(0, 7).currentText(), QStringLiteral("EVEN"));
    // A baud above 13 shows no serial settings; a length above 124 no data.
    for (int offset : {4, 5, 6, 7}) EXPECT_EQ(List(1, offset).currentIndex(), -1) << offset;
    EXPECT_TRUE(Data(1).text().isEmpty());
    EXPECT_EQ(List(0, 2).count(), 42); // the console functions that have a name

    UseLanguage("Korean");
    page->LoadCaptions();
    page->Refresh();
    EXPECT_EQ(page->controlAs<QLabel>(ExternalProtocolPage::RowControl(0, 0))->text(), QStringLiteral("1번"));
    QTest::qWait(50);
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(ExternalProtocolPageTest, DataWithTheChecksumFormIsWrittenAsTheWholeRecordWhenTheEditIsLeft) {
    Open(0);
    Type(2, QStringLiteral("fa 11 5a 01 cs"));
    const Bytes record = Record(0, 0, 0, {0xFA, 0x11, 0x5A, 0x01, 0x6C}); // the other lists of the empty entry
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x1000 + 2 * 128, record)));
    EXPECT_EQ(link.sent[0].timeoutMs, 1000u);
    EXPECT_EQ(StoredRecord(2), record);

    // Leaving it again unchanged, or with a text that gives the same bytes, writes nothing.
    link.ClearSent();
    Leave(2);
    Type(2, QStringLiteral("FA 11 5a 01 6C"));
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(ExternalProtocolPageTest, ListsApplyTheirRowAndTheTriggerIsWrittenOnItsOwn) {
    Open(0);
    Choose(0, 4, QStringLiteral("115200"));
    Choose(0, 7, QStringLiteral("ODD"));
    Choose(0, 2, QStringLiteral("RTC2 OFF"));
    EXPECT_THAT(link.Frames(),
                ElementsAre(WriteRequestFrame(0x1000, Record(3, 11, 0b10'10'0, {0xFA, 0x11, 0x5A, 0x01, 0x6C})),
                            WriteRequestFrame(0x1000, Record(3, 11, 0b01'10'0, {0xFA, 0x11, 0x5A, 0x01, 0x6C})),
                            WriteRequestFrame(0x200, {56})));
    // Choosing what the row already holds writes no record; the trigger is written every time.
    link.ClearSent();
    Choose(0, 1, QStringLiteral("RS232"));
    Choose(0, 2, QStringLiteral("RTC2 OFF"));
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x200, {56})));
}

TEST_F(ExternalProtocolPageTest, AChoiceInARowWithoutSerialSettingsStoresTheNoChoiceFormat) {
    Open(0);
    Choose(1, 1, QStringLiteral("PAD"));
    // Baud none, data bits 1, stop bits 3, parity 3; the length above 124 leaves an empty edit: no data.
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x1000 + 128, Record(2, 0xFF, 0b11'11'1, {}))));
}

TEST_F(ExternalProtocolPageTest, TheSecondPageHoldsEntries17To32AndItsTestSendsTheEntryNumber) {
    Open(1);
    EXPECT_EQ(page->controlAs<QLabel>(ExternalProtocolPage::RowControl(0, 0))->text(),
              QStringLiteral("No. 17"));
    Type(0, QStringLiteral("A B"));
    link.ClearSent();
    QTest::mouseClick(page->control(ExternalProtocolPage::RowControl(0, 8)), Qt::LeftButton);
    EXPECT_THAT(link.Frames(), ElementsAre(RequestFrame(0x61, {17})));
    // A test applies the row first.
    Data(1).setText(QStringLiteral("0D"));
    QTest::mouseClick(page->control(ExternalProtocolPage::RowControl(1, 8)), Qt::LeftButton);
    EXPECT_THAT(link.Frames(), ElementsAre(RequestFrame(0x61, {17}), WriteRequestFrame(0x1880, Record(0, 0, 0, {0x0D})),
                                           RequestFrame(0x61, {18})));
}

TEST_F(ExternalProtocolPageTest, ATextOf124BytesIsStoredAndShownInFullAndA125thIsIgnored) {
    Open(0);
    QStringList tokens;
    for (int i = 0; i < 125; ++i) tokens << QString::asprintf("%02X", i);
    Data(3).setText(tokens.join(QLatin1Char(' ')));
    Leave(3);
    ASSERT_EQ(link.sent.size(), 1u);
    const Bytes record = StoredRecord(3);
    EXPECT_EQ(record[3], 124);
    EXPECT_EQ(record[127], 123);
    page->Refresh();
    tokens.removeLast();
    EXPECT_EQ(Data(3).text(), tokens.join(QLatin1Char(' ')));
}

TEST_F(ExternalProtocolPageTest, TheSecondUnitsPortsAreOffered) {
    link.linkInfo.address = 0x12;
    Open(0);
    QStringList ports;
    for (int i = 0; i < List(0, 1).count(); ++i) ports << List(0, 1).itemText(i);
    EXPECT_EQ(ports, (QStringList{"MASTER", "RS232/485", "D1(RS232)", "D2(RS232)", "SYSTEM"}));
    EXPECT_EQ(List(0, 1).currentText(), QStringLiteral("MASTER")); // 3 on this unit
}

TEST_F(ExternalProtocolPageTest, WithoutAConsoleNothingIsWritten) {
    Open(0);
    link.linkInfo.address = 0;
    page->Refresh();
    Type(0, QStringLiteral("01"));
    QTest::mouseClick(page->control(ExternalProtocolPage::RowControl(0, 8)), Qt::LeftButton);
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(ExternalProtocolPageTest, TheDocumentOpensWithTheDesktopsApplicationAndAFailureIsShown) {
    Open(0);
    QString folder, filter, opened, failed;
    page->documents.choose = [&](QWidget*, const QString& from, const QString& types, const QString&) {
        folder = from;
        filter = types;
        return QStringLiteral("/tmp/room 101 protocol.txt");
    };
    page->documents.open = [&](const QString& path) {
        opened = path;
        return false;
    };
    page->documents.failed = [&](QWidget*, const QString& path) { failed = path; };
    QTest::mouseClick(page->control(ExternalProtocolPage::kDocumentButton), Qt::LeftButton);
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/protocol"))) << folder.toStdString();
    EXPECT_TRUE(filter.contains(QStringLiteral("*.txt"))) << filter.toStdString();
    EXPECT_EQ(opened, QStringLiteral("/tmp/room 101 protocol.txt"));
    EXPECT_EQ(failed, opened);

    // Cancelled: nothing is opened.
    opened.clear();
    page->documents.choose = [](QWidget*, const QString&, const QString&, const QString&) { return QString(); };
    QTest::mouseClick(page->control(ExternalProtocolPage::kDocumentButton), Qt::LeftButton);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(link.sent.empty());
}

TEST(ExtProtocolTabs, AreNumberedInEveryLanguage) {
    TestApp();
    ConsoleFunctions function;
    PageContainer pages(function);
    for (const auto& [language, first, second] :
         {std::tuple{"English", "Ext. Protocol 1", "Ext. Protocol 2"}, std::tuple{"Korean", "외부 프로토콜 1", "외부 프로토콜 2"}}) {
        UseLanguage(language);
        pages.ApplyLanguage();
        EXPECT_EQ(pages.tabText(9), QString::fromUtf8(first));
        EXPECT_EQ(pages.tabText(10), QString::fromUtf8(second));
    }
    SetCurrentLanguageFile({});
}

} // namespace
} // namespace zep::test
