// The external protocol pages: rows filled from the image, the record and trigger writes of user
// changes byte by byte, the test button, the reference document, and the numbered tabs.

#include "utility/pages/av/ExternalProtocolPage.h"

#include "common/DataPaths.h"
#include "support/PageTest.h"
#include "utility/PageContainer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <tuple>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

using testing::ElementsAre;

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

class ExternalProtocolPageTest : public PageTest<ExternalProtocolPage> {
protected:
    ExternalProtocolPageTest() : PageTest(Opening::ByTest) {} // each test opens the first or the second page

    void Seed() override {
        // Entry 1: RS232 at 9600 baud, 8 data bits, 2 stop bits, even parity; a frame with its checksum.
        SeedRecord(0, Record(3, 4, 0b10'10'0, {0xFA, 0x11, 0x5A, 0x01, 0x6C}));
        link.image[TriggerAt(0)] = 4; // MODE 2
        // Entry 2: no serial settings, a length no record can hold.
        SeedRecord(1, Record(0, 0xFF, 0, {}));
        link.image[RecordAt(1) + 3] = 200;
    }
    void SeedRecord(int entry, const Bytes& record) {
        std::copy(record.begin(), record.end(), link.image.begin() + static_cast<std::ptrdiff_t>(RecordAt(entry)));
    }
    Bytes StoredRecord(int entry) const {
        const auto at = link.image.begin() + static_cast<std::ptrdiff_t>(RecordAt(entry));
        return Bytes(at, at + 128);
    }
    QComboBox& List(int row, int offset) {
        return *W<QComboBox>(ExternalProtocolPage::RowControl(row, offset));
    }
    QLineEdit& Data(int row) { return *W<QLineEdit>(ExternalProtocolPage::RowControl(row, 3)); }
    QString RowLabel(int row) { return Text(ExternalProtocolPage::RowControl(row, 0)); }
    void ChooseInRow(int row, int offset, const QString& text) {
        Choose(ExternalProtocolPage::RowControl(row, offset), text);
    }
    void PressTest(int row) { Click(ExternalProtocolPage::RowControl(row, 8)); }
    // Typing a data text and leaving the edit.
    void Type(int row, const QString& text) {
        QLineEdit& edit = Data(row);
        edit.selectAll();
        QTest::keyClicks(&edit, text);
        Leave(row);
    }
    void Leave(int row) { emit Data(row).editingFinished(); }
};

TEST_F(ExternalProtocolPageTest, RefreshShowsEveryRowWithoutWriting) {
    Open(0);
    EXPECT_EQ(RowLabel(0), QStringLiteral("No. 1"));
    EXPECT_EQ(RowLabel(15), QStringLiteral("No. 16"));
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

    UseInstalledLanguage("Korean");
    P().LoadCaptions();
    P().Refresh();
    EXPECT_EQ(RowLabel(0), QStringLiteral("1번"));
    Settle();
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
    ChooseInRow(0, 4, QStringLiteral("115200"));
    ChooseInRow(0, 7, QStringLiteral("ODD"));
    ChooseInRow(0, 2, QStringLiteral("RTC2 OFF"));
    EXPECT_THAT(link.Frames(),
                ElementsAre(WriteRequestFrame(0x1000, Record(3, 11, 0b10'10'0, {0xFA, 0x11, 0x5A, 0x01, 0x6C})),
                            WriteRequestFrame(0x1000, Record(3, 11, 0b01'10'0, {0xFA, 0x11, 0x5A, 0x01, 0x6C})),
                            WriteRequestFrame(0x200, {56})));
    // Choosing what the row already holds writes no record; the trigger is written every time.
    link.ClearSent();
    ChooseInRow(0, 1, QStringLiteral("RS232"));
    ChooseInRow(0, 2, QStringLiteral("RTC2 OFF"));
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x200, {56})));
}

TEST_F(ExternalProtocolPageTest, AChoiceInARowWithoutSerialSettingsStoresTheNoChoiceFormat) {
    Open(0);
    ChooseInRow(1, 1, QStringLiteral("PAD"));
    // Baud none, data bits 1, stop bits 3, parity 3; the length above 124 leaves an empty edit: no data.
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x1000 + 128, Record(2, 0xFF, 0b11'11'1, {}))));
}

TEST_F(ExternalProtocolPageTest, TheSecondPageHoldsEntries17To32AndItsTestSendsTheEntryNumber) {
    Open(1);
    EXPECT_EQ(RowLabel(0), QStringLiteral("No. 17"));
    Type(0, QStringLiteral("A B"));
    link.ClearSent();
    PressTest(0);
    EXPECT_THAT(link.Frames(), ElementsAre(RequestFrame(0x61, {17})));
    // A test applies the row first.
    Data(1).setText(QStringLiteral("0D"));
    PressTest(1);
    EXPECT_THAT(link.Frames(), ElementsAre(RequestFrame(0x61, {17}), WriteRequestFrame(0x1880, Record(0, 0, 0, {0x0D})),
                                           RequestFrame(0x61, {18})));
}

// Sixteen rows of the same controls: a screen reader says which row and which column.
TEST_F(ExternalProtocolPageTest, EachControlOfARowIsNamedAfterItsRowAndColumn) {
    Open(1);
    P().NameControls(); // as the window does once a page is built and after a language change
    const auto name = [&](int row, int offset) {
        return W<QWidget>(ExternalProtocolPage::RowControl(row, offset))->accessibleName();
    };
    EXPECT_EQ(name(0, 1), QStringLiteral("No. 17, Port"));
    EXPECT_EQ(name(2, 2), QStringLiteral("No. 19, Trigger"));
    EXPECT_EQ(name(15, 3), QStringLiteral("No. 32, Data"));
    EXPECT_EQ(name(4, 4), QStringLiteral("No. 21, Baud rate"));
    EXPECT_EQ(name(4, 7), QStringLiteral("No. 21, Parity"));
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
    P().Refresh();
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
    P().Refresh();
    Type(0, QStringLiteral("01"));
    PressTest(0);
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(ExternalProtocolPageTest, TheDocumentOpensWithTheDesktopsApplicationAndAFailureIsShown) {
    Open(0);
    QString folder, filter, opened, failed;
    P().documents.choose = [&](QWidget*, const QString& from, const QString& types, const QString&) {
        folder = from;
        filter = types;
        return QStringLiteral("/tmp/room 101 protocol.txt");
    };
    P().documents.open = [&](const QString& path) {
        opened = path;
        return false;
    };
    P().documents.failed = [&](QWidget*, const QString& path) { failed = path; };
    Click(ExternalProtocolPage::kDocumentButton);
    // The projector pages' folder in the user's data folder, never one beside the installed program.
    EXPECT_EQ(folder.toStdString(), DataFolder() + "protocol");
    EXPECT_EQ(folder.toStdString(), ProtocolFolder());
    EXPECT_TRUE(filter.contains(QStringLiteral("*.txt"))) << filter.toStdString();
    EXPECT_EQ(opened, QStringLiteral("/tmp/room 101 protocol.txt"));
    EXPECT_EQ(failed, opened);

    // Cancelled: nothing is opened.
    opened.clear();
    P().documents.choose = [](QWidget*, const QString&, const QString&, const QString&) { return QString(); };
    Click(ExternalProtocolPage::kDocumentButton);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(link.sent.empty());
}

TEST(ExtProtocolTabs, AreNumberedInEveryLanguage) {
    TestApp();
    ConsoleFunctions function;
    PageContainer pages(function);
    for (const auto& [language, first, second] :
         {std::tuple{"English", "Ext. Protocol 1", "Ext. Protocol 2"}, std::tuple{"Korean", "외부 프로토콜 1", "외부 프로토콜 2"}}) {
        UseInstalledLanguage(language);
        pages.ApplyLanguage();
        EXPECT_EQ(pages.tabText(9), QString::fromUtf8(first));
        EXPECT_EQ(pages.tabText(10), QString::fromUtf8(second));
    }
    SetCurrentLanguageFile({});
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
