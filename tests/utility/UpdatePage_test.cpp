// The update page against a recording link: what a refresh shows for each kind of console (and that
// it writes nothing), the frames of the console commands and of the serial-port panel, loading a
// package, and the upload with its backup, its progress, its failures and the offer to import the
// backup again.

#include "utility/update/UpdatePage.h"

#include "protocol/SettingsMap.h"
#include "support/FirmwarePackageFile.h"
#include "support/InstalledLanguage.h"
#include "support/QtApp.h"
#include "support/RecordingLink.h"
#include "support/TempFolder.h"
#include "utility/Language.h"
#include "utility/controls/Lamp.h"
#include "utility/controls/TextProgressBar.h"
#include "utility/update/ConsoleSerialPortsPanel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace zep::test {
namespace {

using testing::ElementsAre;
using testing_support::SomeImage;
using testing_support::TempFolder;
using testing_support::WriteZip;

// Image offset of a console address.
size_t At(uint32_t address) { return address + static_cast<size_t>(RangeOf(address)->shift); }

// Panel rows are not port numbers. Row 1 stands for the third port here, so the tests name the
// rows they use instead of computing them from a port.
constexpr int kRow232 = 1;  // on a unit 0x11: port 3, record at 0x096
// Row 4 carries the "PROJ :" label for both unit bytes 0x11 and 0x12 (see
// SerialRowsFollowTheUnitKind), so tests can use it before and after the unit byte changes.
constexpr int kRowProj = 4; // port 6 on either unit

// The fixture puts one page over a RecordingLink that holds a unit 0x11 console image. It replaces
// each of the page's four dialogs with a lambda that records the message key in `boxes`, so tests
// check keys instead of blocking on modal boxes.
class UpdatePageTest : public testing::Test {
protected:
    // The order matters. The language and data root are set before the page exists, and the link
    // image is filled before the page is built and first refreshed, so the first Refresh already
    // sees a console.
    void SetUp() override {
        TestApp();
        UseInstalledLanguage("English");
        // Backups are checked under data.path(), and AnUploadSavesTheSettingsFirst… expects them
        // in "VELMOR/backups" there. Pointing the root at a fresh temp folder also lets the
        // package test prove that the folder stays empty.
        qputenv("ZEP_DATA_ROOT", QByteArray::fromStdString(data.path()));
        Identify(u"ZEP-SIM", {2, 3, 9, 3});
        link.linkInfo.status = 7;
        // A unit byte of 0x11 picks the first row layout of the serial panel ("485 :", "232 :",
        // …). Tests switch to 0x12 or 0 to see the other layouts.
        link.image[At(0x000)] = 0x11;
        // Unlike the console addresses above, this byte goes in by raw image index and not through
        // At.
        link.image[865] = 0x01; // model code 1
        // Port 1: 9600 8-1-NONE with bits 5-7 set; port 3: 115200, 9 bits, stop "2", EVEN, mask 0x01.
        for (const auto& [address, value] : std::vector<std::pair<uint32_t, uint8_t>>{
                 {0x090, 4}, {0x091, 0b1110'0000}, {0x092, 0x04}, {0x096, 11}, {0x097, 0b0001'0101}, {0x098, 0x01},
                 {0x114, 6}, {0x115, 0b0000'1000}, {0x11A, 0x20}})
            link.image[At(address)] = value;
        // The link is attached to the functions object before the page is built, because the page
        // is constructed from `function`.
        function.SetUdpLink(&link);
        page = std::make_unique<UpdatePage>(function);
        // An empty chosenPackage stands for a cancelled file dialog. The last step of the package
        // test relies on that.
        page->dialogs.openPackage = [this](QWidget*, const QString&, const QString&) { return chosenPackage; };
        page->dialogs.error = [this](QWidget*, const char* key, const QString&) { boxes.push_back(key); };
        page->dialogs.information = [this](QWidget*, const char* key, const QString&) { boxes.push_back(key); };
        // The answer starts as false, so every question is answered "no" unless a test sets
        // `answer` first. The detail text is kept for the restore-offer check.
        page->dialogs.question = [this](QWidget*, const char* key, const QString& detail) {
            boxes.push_back(key);
            questionDetail = detail;
            return answer;
        };
        // isVisible() in Qt is false for any widget whose window is hidden, so the page must be
        // shown for the visibility checks. A real size also gives QTest::mouseClick a widget
        // centre to hit.
        page->resize(900, 900);
        page->show();
        page->LoadCaptions();
        page->Refresh();
    }
    // The page is destroyed first, while the data root and language it was built with still hold.
    // Only then are the environment variable and current language reset, so the next test starts
    // bare.
    void TearDown() override {
        page.reset();
        qunsetenv("ZEP_DATA_ROOT");
        SetCurrentLanguageFile({});
    }

    // This makes the link report console address 0x11 with all settings read, under the given name
    // and four-part firmware version.
    void Identify(std::u16string_view name, std::array<uint8_t, 4> version) {
        link.linkInfo.address = 0x11;
        link.linkInfo.readAllComplete = 1;
        // The name buffer is zeroed first, so a shorter name leaves no tail from an earlier one.
        // Without it, "ROOM 7" (6 chars) written over "ZEP-SIM" (7 chars) would read "ROOM 7M".
        // The name must fit name1, because the copy loop does no bounds check.
        std::fill(std::begin(link.linkInfo.name1), std::end(link.linkInfo.name1), u'\0');
        for (size_t i = 0; i < name.size(); ++i) link.linkInfo.name1[i] = name[i];
        std::copy(version.begin(), version.end(), link.linkInfo.version1);
    }
    // Each call writes a new zip (package-1.zip, package-2.zip, …) holding one entry of `size`
    // bytes. The entry name, not the file name, is what the page judges.
    std::string Package(const std::string& entry, size_t size) {
        const std::string path = files.File("package-" + std::to_string(++packages) + ".zip");
        WriteZip(path, {{entry, SomeImage(size)}});
        return path;
    }
    QWidget* Control(int id) { return page->control(id); }
    template <typename W> W* ControlAs(int id) { return page->controlAs<W>(id); }
    void Click(int id) { QTest::mouseClick(Control(id), Qt::LeftButton); }
    QString Text(int id) { return ControlAs<QLabel>(id)->text(); }
    // QComboBox::setCurrentIndex does not emit activated(), which Qt sends only for user choices,
    // so the signal is emitted by hand to act like a user. If `value` is not in the list, findData
    // gives -1 and the selection is cleared.
    void Choose(int id, int value) {
        auto* combo = ControlAs<QComboBox>(id);
        combo->setCurrentIndex(combo->findData(value));
        emit combo->activated(combo->currentIndex());
    }
    // Loads a package and presses Upgrade; waits for the first block.
    void Upgrade(const std::string& entry, size_t size) {
        // Sent frames are cleared after loading, so Frames() holds only what the upload itself
        // sends. The 10 s wait covers the backup, which is written before the first block goes
        // out.
        ASSERT_GT(page->LoadPackage(QString::fromStdString(Package(entry, size))), 0u);
        link.ClearSent();
        Click(UpdatePage::kUpgrade);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !link.Frames().empty(); }, 10000));
    }
    // The console asks for `offset`; waits until the frame that answers it is out.
    void Ack(int64_t offset) {
        // Frames are counted before the acknowledgement, so only a new frame ends the wait.
        const size_t before = link.Frames().size();
        page->OnFirmwareAcknowledged(offset);
        // The wait runs only while the upload goes on. A finished or abandoned upload sends
        // nothing more, and waiting would time out and fail the test.
        if (IsUploading(page->Upload().State())) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return link.Frames().size() > before; }, 10000));
        }
    }

    TempFolder data;
    TempFolder files;
    // This counter keeps package file names unique within one test.
    int packages = 0;
    RecordingLink link;
    ConsoleFunctions function;
    std::unique_ptr<UpdatePage> page;
    QString chosenPackage;
    std::vector<std::string> boxes;
    bool answer = false;
    QString questionDetail;
};

// ---- Refresh

TEST_F(UpdatePageTest, TheUnitAndItsFirmwareShowAsTheModelWantsWithoutWritingAnything) {
    // Each case writes the model byte at raw index 865 and a firmware version. It then expects the
    // exact unit label and whether both controls 10015 and 5615 are shown.
    struct Case {
        uint8_t modelByte;
        std::array<uint8_t, 4> firmware;
        const char* text;
        bool hdmiReset;
    };
    const std::vector<Case> cases{
        {0x01, {2, 3, 9, 3}, "ZEP-SIM   firmware V2.3.9.3", false},
        {0x80, {2, 0, 6, 11}, "ZEP-SIM (type 7)   firmware V2.0.6.11", true},   // model code 32
        {0x80, {2, 0, 6, 10}, "ZEP-SIM (type 7)   firmware V2.0.6.10", false},
        {0x84, {2, 3, 9, 3}, "ZEP-SIM (model 7)   firmware V2.3.9.3", true},    // 36
        {0xA0, {2, 3, 9, 3}, "ZEP-SIM (model 207)   firmware V2.3.9.3", false}, // 40
    };
    // All cases refresh the same page, so a control shown by one case must hide again when the
    // next case calls for it.
    for (const Case& c : cases) {
        link.image[865] = c.modelByte;
        std::copy(c.firmware.begin(), c.firmware.end(), link.linkInfo.version1);
        page->Refresh();
        EXPECT_EQ(Text(10003).toStdString(), c.text);
        EXPECT_EQ(Control(10015)->isVisible(), c.hdmiReset) << c.text;
        EXPECT_EQ(Control(5615)->isVisible(), c.hdmiReset) << c.text;
    }
    // Switching to Korean and back, with captions reloaded and a refresh each time, shows that a
    // language change also sends nothing.
    for (const char* language : {"Korean", "English"}) {
        UseInstalledLanguage(language);
        page->LoadCaptions();
        page->Refresh();
    }
    page->ShowFirmwareInformation();
    // The short wait lets queued work run before the check that nothing was sent.
    QTest::qWait(100);
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(UpdatePageTest, TheFactorySetIndicatorAndButtonsFollowTheStatusByteUnitAndFirmware) {
    // Raw index 10 is still 0 here, so the lamp starts off and both 10017 and 10018 are disabled.
    EXPECT_EQ(ControlAs<Lamp>(UpdatePage::kFactoryIndicator)->State(), LampState::Off);
    EXPECT_FALSE(Control(10017)->isEnabled());
    EXPECT_FALSE(Control(10018)->isEnabled());
    link.image[10] = 0x01; // a user factory set is stored
    // ShowFirmwareInformation alone reads the byte again. The lamp, its tooltip and both buttons
    // follow without a full Refresh.
    page->ShowFirmwareInformation();
    EXPECT_EQ(ControlAs<Lamp>(UpdatePage::kFactoryIndicator)->State(), LampState::On);
    EXPECT_EQ(Control(UpdatePage::kFactoryIndicator)->toolTip(), LangText("IDC_MSG_FACTORYDATA_SAVED"));
    EXPECT_TRUE(Control(10017)->isEnabled());
    EXPECT_TRUE(Control(10018)->isEnabled());
    EXPECT_TRUE(Control(10016)->isVisible());

    std::copy_n(std::array<uint8_t, 4>{2, 3, 9, 0}.begin(), 4, link.linkInfo.version1);
    page->Refresh();
    EXPECT_FALSE(Control(10016)->isVisible());
    EXPECT_FALSE(Control(UpdatePage::kFactoryIndicator)->isVisible());
    std::copy_n(std::array<uint8_t, 4>{2, 3, 9, 3}.begin(), 4, link.linkInfo.version1);
    link.image[At(0x000)] = 0x12;
    page->Refresh();
    EXPECT_FALSE(Control(10016)->isVisible());
    // A console too old for settings: its unit byte is never read, and it keeps no factory set.
    link.image[At(0x000)] = 0;
    std::copy_n(std::array<uint8_t, 4>{1, 9, 0, 0}.begin(), 4, link.linkInfo.version1);
    page->Refresh();
    EXPECT_FALSE(Control(10016)->isVisible());
    EXPECT_FALSE(Control(ConsoleSerialPortsPanel::kFrame)->isVisible());
}

TEST_F(UpdatePageTest, WithoutAConsoleNothingIsShownAndNothingCanBeSent) {
    // A package is loaded first, so the later check shows that Refresh disables Upgrade even when
    // a package is held.
    ASSERT_GT(page->LoadPackage(QString::fromStdString(Package("VELMOR.ZEP_v2.4.0.1.bin", 600))), 0u);
    EXPECT_TRUE(Control(UpdatePage::kUpgrade)->isEnabled());
    // Console address 0 means no console is connected.
    link.linkInfo.address = 0;
    page->Refresh();
    EXPECT_TRUE(Text(10003).isEmpty());
    EXPECT_TRUE(ControlAs<QLineEdit>(UpdatePage::kPathEdit)->text().isEmpty());
    EXPECT_FALSE(Control(UpdatePage::kUpgrade)->isEnabled());
    // Each button is forced on and clicked, so the empty `sent` list shows that the click handlers
    // check for a console themselves instead of relying on being disabled.
    for (int id :
         {10015, 10016, 10017, ConsoleSerialPortsPanel::ApplyId(0), ConsoleSerialPortsPanel::CheckId(0, 1)}) {
        Control(id)->setEnabled(true);
        Click(id);
    }
    EXPECT_TRUE(link.sent.empty());
}

// ---- Console commands

TEST_F(UpdatePageTest, TheCommandButtonsSendTheirSystemCommandsAndTheShippingResetAsksFirst) {
    // The stored factory set enables 10017 and 10018.
    link.image[10] = 0x01;
    page->ShowFirmwareInformation();
    link.image[865] = 0x84; // model code 36: the HDMI reset is there
    page->Refresh();
    // The frames expected below follow the click order: 10015 sends system command 0x13, 10016
    // sends 0x05 and 10017 sends 0x15. 10018 sends 0x04 only after its question is answered yes.
    Click(10015);
    Click(10016);
    Click(10017);
    // With `answer` still false, this click raises the question and sends nothing. That is why
    // exactly four frames are expected, not five.
    Click(10018); // answered no
    EXPECT_THAT(boxes, ElementsAre("IDS_MSG_FACTORYDATA_RESET_ASK"));
    answer = true;
    Click(10018);
    EXPECT_THAT(link.Frames(), ElementsAre(RequestFrame(0x40, {0x13}), RequestFrame(0x40, {0x05}),
                                           RequestFrame(0x40, {0x15}), RequestFrame(0x40, {0x04})));
    // Once the console has done it, every setting is read again: the pages would show old values.
    link.ClearSent();
    // The first answer sets the link address to 0 and sends one frame whose third byte is 0x0A.
    page->OnFactoryDataCarriedOut();
    EXPECT_EQ(link.linkInfo.address, 0);
    ASSERT_EQ(link.Frames().size(), 1u);
    EXPECT_EQ(link.Frames()[0][2], 0x0A);
    link.ClearSent();
    page->OnFactoryDataCarriedOut(); // a second answer starts nothing more
    EXPECT_TRUE(link.sent.empty());
}

// ---- The serial-port panel

TEST_F(UpdatePageTest, SerialRowsFollowTheUnitKind) {
    // Each case gives a unit byte, the six row labels in order, and whether each row's first list
    // and its apply button are enabled.
    struct Case {
        uint8_t unit;
        std::vector<std::string> labels;
        std::vector<bool> lineSettable;
    };
    const std::vector<Case> cases{
        {0x11, {"485 :", "232 :", "PAD :", "USB :", "PROJ :", "SYSTEM :"}, {true, true, true, false, false, false}},
        {0x12, {"D#1 :", "D#2 :", "EXT :", "MAIN :", "PROJ :", "LIGHT :"}, {true, true, true, true, false, true}},
    };
    for (const Case& c : cases) {
        link.image[At(0x000)] = c.unit;
        page->Refresh();
        // Every check box is enabled except the one on the diagonal (column equals row). Column 6
        // is skipped because it has no check box.
        for (int r = 0; r < ConsoleSerialPortsPanel::kRows; ++r) {
            EXPECT_EQ(Text(ConsoleSerialPortsPanel::RowBase(r)).toStdString(), c.labels[size_t(r)]);
            EXPECT_EQ(Control(ConsoleSerialPortsPanel::ListId(r, 0))->isEnabled(), c.lineSettable[size_t(r)])
                << r;
            EXPECT_EQ(Control(ConsoleSerialPortsPanel::ApplyId(r))->isEnabled(), c.lineSettable[size_t(r)])
                << r;
            for (int col = 0; col < ConsoleSerialPortsPanel::kColumns; ++col) {
                if (col == 6) continue;
                EXPECT_EQ(Control(ConsoleSerialPortsPanel::CheckId(r, col))->isEnabled(), col != r)
                    << r << "," << col;
            }
        }
        // A column's check box takes its row label without the trailing " :". For example, "PAD :"
        // (5 chars) cut by 2 gives "PAD", and "EXT :" gives "EXT".
        EXPECT_EQ(ControlAs<QAbstractButton>(ConsoleSerialPortsPanel::CheckId(0, 2))->text().toStdString(),
                  c.labels[2].substr(0, c.labels[2].size() - 2));
        EXPECT_EQ(page->control(ConsoleSerialPortsPanel::CheckId(0, 6)), nullptr)
            << "column 6 has no check box";
    }
    EXPECT_TRUE(Control(2511)->isVisible());
    EXPECT_TRUE(Control(2638)->isVisible()); // the last check box of the last row
    // Unit byte 0 hides the whole panel, from its frame down to the last check box, and a refresh
    // alone still writes nothing.
    link.image[At(0x000)] = 0;
    page->Refresh();
    EXPECT_FALSE(Control(2638)->isVisible());
    EXPECT_FALSE(Control(2511)->isVisible());
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(UpdatePageTest, SerialListsAndBoxesShowEachPortsRecord) {
    auto value = [this](int r, int column) {
        return ControlAs<QComboBox>(ConsoleSerialPortsPanel::ListId(r, column))->currentData();
    };
    // Port 1's speed byte 4 is the list's data, and its text is "9600".
    EXPECT_EQ(value(0, 0).toInt(), 4);
    EXPECT_EQ(ControlAs<QComboBox>(ConsoleSerialPortsPanel::ListId(0, 0))->currentText(), "9600");
    // The row for port 3 shows the fixture's record at 0x096–0x097: speed 11 reads "115200", and
    // the line byte gives 9 bits, stop "2" and EVEN.
    EXPECT_EQ(ControlAs<QComboBox>(ConsoleSerialPortsPanel::ListId(kRow232, 0))->currentText(), "115200");
    EXPECT_EQ(ControlAs<QComboBox>(ConsoleSerialPortsPanel::ListId(kRow232, 1))->currentText(), "9");
    EXPECT_EQ(ControlAs<QComboBox>(ConsoleSerialPortsPanel::ListId(kRow232, 2))->currentText(), "2");
    EXPECT_EQ(ControlAs<QComboBox>(ConsoleSerialPortsPanel::ListId(kRow232, 3))->currentText(), "EVEN");
    // The PROJ row (port 6) reads its speed 6 from 0x114 and its parity from 0x115. Its record
    // lies apart from the ports at 0x090 onward.
    EXPECT_EQ(ControlAs<QComboBox>(ConsoleSerialPortsPanel::ListId(kRowProj, 0))->currentText(),
              "19200"); // 0x114
    EXPECT_EQ(ControlAs<QComboBox>(ConsoleSerialPortsPanel::ListId(kRowProj, 3))->currentText(),
              "ODD"); // 0x115
    // Port 1's mask 0x04 is port 3, the "232" column; port 6's mask 0x20 is itself.
    EXPECT_TRUE(ControlAs<QAbstractButton>(ConsoleSerialPortsPanel::CheckId(0, 1))->isChecked());
    EXPECT_TRUE(
        ControlAs<QAbstractButton>(ConsoleSerialPortsPanel::CheckId(kRowProj, kRowProj))->isChecked());
    // Port 3's mask 0x01 has bit 0 set, which is port 1, the first column, so the "232" row's
    // column 0 is checked.
    EXPECT_TRUE(ControlAs<QAbstractButton>(ConsoleSerialPortsPanel::CheckId(kRow232, 0))->isChecked());
}

TEST_F(UpdatePageTest, SerialClicksWriteTheBytesOfTheirPort) {
    // 9600, 8 bits, stop "1", NONE on port 1: index 4, and bits 0-4 clear (5-7 as read).
    Choose(ConsoleSerialPortsPanel::ListId(0, 3), 0);
    EXPECT_TRUE(link.sent.empty()) << "a list choice waits for the apply button";
    // Apply writes the two bytes from 0x090: the speed index 4 and the rebuilt line byte. The mask
    // at 0x092 is not included.
    Click(ConsoleSerialPortsPanel::ApplyId(0));
    // The "PAD" box (column 2, port 2) of the "232" row toggles bit 1 of port 3's mask at 0x098.
    Click(ConsoleSerialPortsPanel::CheckId(kRow232, 2));
    Click(ConsoleSerialPortsPanel::CheckId(kRow232, 2));
    // The PROJ row is port 6: its mask lives at 0x11A; on a unit 0x12 its "D#2" column is port 4.
    Click(ConsoleSerialPortsPanel::CheckId(kRowProj, 0));
    link.image[At(0x000)] = 0x12;
    page->Refresh();
    // After the switch to unit 0x12, column 1 is port 4, and the write builds on the earlier 0x21:
    // 0x21 | 0x08 = 0x29.
    Click(ConsoleSerialPortsPanel::CheckId(kRowProj, 1));
    // On a unit 0x12 the "D#2" row is port 4 (0x099); its line settings are free to change.
    Choose(ConsoleSerialPortsPanel::ListId(1, 0), 10);
    Click(ConsoleSerialPortsPanel::ApplyId(1));
    EXPECT_THAT(link.Frames(),
                ElementsAre(WriteRequestFrame(0x090, {4, 0b1110'0000}), WriteRequestFrame(0x098, {0x03}), WriteRequestFrame(0x098, {0x01}),
                            WriteRequestFrame(0x11A, {0x21}), WriteRequestFrame(0x11A, {0x29}),
                            WriteRequestFrame(0x099, {10, 0})));
    // Every write in this test, line settings and masks alike, goes out with a 1000 ms timeout.
    for (const SentFrame& frame : link.sent) EXPECT_EQ(frame.timeoutMs, 1000u);
}

TEST_F(UpdatePageTest, AListWithoutAChoiceKeepsWhatTheConsoleHolds) {
    // A port never set holds 0xFF: no list entry, so nothing is selected ...
    link.image[At(0x090)] = 0xFF;
    link.image[At(0x091)] = 0xFF;
    page->Refresh();
    EXPECT_EQ(ControlAs<QComboBox>(ConsoleSerialPortsPanel::ListId(0, 0))->currentIndex(), -1);
    // ... and applying the other lists writes its bits back as they were.
    Choose(ConsoleSerialPortsPanel::ListId(0, 1), 0);
    Click(ConsoleSerialPortsPanel::ApplyId(0));
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x090, {0xFF, 0xFE})));
}

TEST_F(UpdatePageTest, NoChoiceOfAnEarlierConsoleReachesTheNextOne) {
    // This choice is left pending on purpose, to see whether the refresh for the next console
    // drops it.
    Choose(ConsoleSerialPortsPanel::ListId(0, 0), 11); // chosen, never applied
    // Another console, whose port 1 was never set.
    link.image[At(0x090)] = 0xFF;
    // The refresh throws away the pending speed 11. Apply then writes 0xFF for the speed and the
    // 0b1110'0000 read at 0x091, not the old choice.
    page->Refresh();
    EXPECT_EQ(ControlAs<QComboBox>(ConsoleSerialPortsPanel::ListId(0, 0))->currentIndex(), -1);
    Click(ConsoleSerialPortsPanel::ApplyId(0));
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x090, {0xFF, 0b1110'0000})));
    // A console of a kind the panel does not know: nothing selected, nothing to press.
    link.image[At(0x000)] = 0x13;
    page->Refresh();
    EXPECT_EQ(ControlAs<QComboBox>(ConsoleSerialPortsPanel::ListId(kRow232, 0))->currentIndex(), -1);
    EXPECT_FALSE(Control(ConsoleSerialPortsPanel::ApplyId(0))->isEnabled());
    EXPECT_FALSE(ControlAs<QAbstractButton>(ConsoleSerialPortsPanel::CheckId(0, 1))->isChecked());
}

// ---- Packages

TEST_F(UpdatePageTest, APackageIsLoadedOrRefusedAndTheDataResetNoticeShowsWhenItApplies) {
    // Each case gives the zip entry name, the console firmware, the expected block count (the
    // progress maximum, 0 when refused) and the message keys expected.
    struct Case {
        std::string entry;
        std::array<uint8_t, 4> console;
        uint32_t blocks;
        std::vector<std::string> boxes;
    };
    const std::vector<Case> cases{
        {"VELMOR.ZEP_v2.3.9.1.bin", {2, 3, 9, 0}, 4, {"IDS_MSG_UPDATE_DATARESET"}},
        {"VELMOR.ZEP_v2.4.0.0.bin", {2, 3, 9, 1}, 4, {}},
        {"VELMOR.ZEP_v2.3.9.0.bin", {2, 3, 9, 1}, 4, {"IDS_MSG_UPDATE_DATARESET"}},
        {"firmware_v2.4.0.0.bin", {2, 3, 9, 1}, 0, {"IDS_FWMSG_FILE_ERROR"}},
        {"../../x/VELMOR.ZEP_v1.bin", {2, 3, 9, 1}, 4, {"IDS_MSG_UPDATE_DATARESET"}},
    };
    for (const Case& c : cases) {
        std::copy(c.console.begin(), c.console.end(), link.linkInfo.version1);
        boxes.clear();
        chosenPackage = QString::fromStdString(Package(c.entry, 1000));
        // Browse goes through dialogs.openPackage, which hands back chosenPackage.
        Click(UpdatePage::kBrowse);
        EXPECT_EQ(boxes, c.boxes) << c.entry;
        EXPECT_EQ(Control(UpdatePage::kUpgrade)->isEnabled(), c.blocks != 0) << c.entry;
        // The path box shows the file only when the package was accepted. A refused one leaves it
        // empty.
        EXPECT_EQ(ControlAs<QLineEdit>(UpdatePage::kPathEdit)->text(), c.blocks ? chosenPackage : QString());
        const auto* progress = ControlAs<TextProgressBar>(UpdatePage::kProgress);
        EXPECT_EQ(progress->Maximum(), static_cast<int>(c.blocks));
        EXPECT_EQ(progress->Text(), c.blocks ? LangText("IDC_PROGRESS_FWPROC1") : QString());
    }
    // A hostile name left nothing in the data folder, and nothing went to the console.
    EXPECT_TRUE(std::filesystem::is_empty(data.path()));
    EXPECT_TRUE(link.sent.empty());
    // Cancelled: nothing changes.
    chosenPackage.clear();
    boxes.clear();
    Click(UpdatePage::kBrowse);
    EXPECT_TRUE(boxes.empty());
}

// ---- The upload

TEST_F(UpdatePageTest, AnUploadSavesTheSettingsFirstAndEndsWithTheConsolesAnswer) {
    QSignalSpy disconnect(page.get(), &UpdatePage::disconnectRequested);
    // 600 bytes make three blocks of 256, 256 and 88 bytes.
    Upgrade("VELMOR.ZEP_v2.4.0.1.bin", 600);
    // The backup is in the data folder, and the page says where.
    const QString backup = page->BackupPath();
    ASSERT_FALSE(backup.isEmpty());
    // The backup lands under the data root in "VELMOR/backups", and its name begins with the
    // console name and a space.
    EXPECT_TRUE(backup.startsWith(QString::fromStdString(data.path() + "/VELMOR/backups/ZEP-SIM ")));
    EXPECT_TRUE(std::filesystem::exists(backup.toStdString()));
    EXPECT_TRUE(Text(UpdatePage::kBackupNote).contains(backup));
    // While uploading, the package cannot be changed or started again.
    for (int id : {UpdatePage::kPathEdit, UpdatePage::kBrowse, UpdatePage::kUpgrade})
        EXPECT_FALSE(Control(id)->isEnabled()) << id;
    // Nothing else goes to the console meanwhile.
    for (int id : {10016, ConsoleSerialPortsPanel::ApplyId(0), ConsoleSerialPortsPanel::CheckId(0, 1)})
        EXPECT_FALSE(Control(id)->isEnabled()) << id;

    const auto* progress = ControlAs<TextProgressBar>(UpdatePage::kProgress);
    // The console asking for 256 means block 1 of 3 is done: position 1, shown as 33%.
    Ack(256);
    EXPECT_EQ(progress->GetPos(), 1);
    EXPECT_EQ(progress->Text(), "Uploading firmware... 33%");
    Ack(512);
    // Asking for 600, the full size, gets the closing 0x0F frame instead of another block.
    Ack(600);
    EXPECT_EQ(progress->GetPos(), 3);
    EXPECT_EQ(progress->Percent(), 100);
    const auto frames = link.Frames();
    ASSERT_EQ(frames.size(), 4u);
    // Bytes 7–8 of the third frame hold the last block's length as a little-endian number: 600 −
    // 512 = 88.
    EXPECT_EQ(frames[2][7] | (frames[2][8] << 8), 88);
    // The closing frame carries the total size as a 4-byte little-endian number: 0x0258 = 600.
    EXPECT_EQ(frames[3], RequestFrame(0x0F, {0x58, 0x02, 0, 0}));

    // Result 0 counts as success. The page asks once for a disconnect, turns the panel back on and
    // reports completion, and the link keeps address 0x11.
    page->OnUploadResult(0);
    EXPECT_EQ(disconnect.count(), 1);
    EXPECT_TRUE(Control(ConsoleSerialPortsPanel::ApplyId(0))->isEnabled());
    EXPECT_THAT(boxes, ElementsAre("IDS_FWMSG_UPLOAD_COMPLETED"));
    EXPECT_EQ(link.linkInfo.address, 0x11);
    page->OnUploadResult(0); // a second answer belongs to no upload
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(UpdatePageTest, AnUploadForTheSecondUnitTalksToIt) {
    // A "PNX" entry sends its frames to 0x12; byte 1 of the first frame holds that address.
    Upgrade("VELMOR.PNX_v2.4.0.1.bin", 300);
    EXPECT_EQ(link.Frames()[0][1], 0x12);
    // An offset beyond the 300-byte image abandons the upload and offers the backup. `answer` is
    // false here, so no restore starts. The link still reports 0x11 afterwards.
    page->OnFirmwareAcknowledged(256 + 1000); // beyond the image
    EXPECT_THAT(boxes, ElementsAre("IDS_FWMSG_UPLOAD_ABANDONED", "IDS_FWMSG_RESTORE_ASK"));
    EXPECT_EQ(link.linkInfo.address, 0x11);
}

TEST_F(UpdatePageTest, FailuresReadyThePageAgainAndOfferTheBackup) {
    struct Case {
        const char* what;
        std::function<void()> fail;
        const char* message;
    };
    // Three ways to fail: result 1 after the last block, the console asking for offset 0 six
    // times, and six block time-outs.
    const std::vector<Case> cases{
        {"refused", [this] { Ack(256); Ack(300); page->OnUploadResult(1); }, "IDS_FWMSG_UPLOAD_FAILED"},
        {"same block six times", [this] { for (int i = 0; i < 6; ++i) Ack(0); }, "IDS_FWMSG_UPLOAD_ABANDONED"},
        {"six time-outs", [this] { for (int i = 0; i < 6; ++i) page->OnFirmwareBlockTimedOut(); },
         "IDS_FWMSG_UPLOAD_ABANDONED"},
    };
    // All cases use the same page, so each new Upgrade also shows that the previous failure left
    // the page ready to start again.
    for (const Case& c : cases) {
        boxes.clear();
        answer = true;
        // A new spy per case keeps the restore count for that case only.
        QSignalSpy restore(page.get(), &UpdatePage::restoreRequested);
        Upgrade("VELMOR.PNX_v2.4.0.1.bin", 300);
        c.fail();
        EXPECT_THAT(boxes, ElementsAre(c.message, "IDS_FWMSG_RESTORE_ASK")) << c.what;
        ASSERT_EQ(restore.count(), 1) << c.what;
        // A "yes" to the restore question passes the backup path in the signal.
        EXPECT_EQ(restore.at(0).at(0).toString(), page->BackupPath());
        EXPECT_EQ(link.linkInfo.address, 0x11) << c.what;
        EXPECT_TRUE(Control(UpdatePage::kUpgrade)->isEnabled()) << c.what;
        // The progress goes back to 0 for the next try.
        EXPECT_EQ(ControlAs<TextProgressBar>(UpdatePage::kProgress)->GetPos(), 0) << c.what;
    }
}

TEST_F(UpdatePageTest, AfterAnUpdateThatResetsTheSettingsTheBackupIsOfferedOnceTheConsoleIsBack) {
    std::copy_n(std::array<uint8_t, 4>{2, 3, 9, 0}.begin(), 4, link.linkInfo.version1);
    QSignalSpy restore(page.get(), &UpdatePage::restoreRequested);
    Upgrade("VELMOR.ZEP_v2.4.0.0.bin", 300);
    // 300 bytes fit in two blocks, so asking for 300 ends the upload with the closing frame.
    Ack(300);
    page->OnUploadResult(0);
    EXPECT_THAT(boxes, ElementsAre("IDS_FWMSG_UPLOAD_COMPLETED"));
    const QString backup = page->BackupPath();
    // The console restarts (disconnected) ...
    link.ClearState();
    // With the link state cleared there is no console, so the refresh offers nothing.
    page->Refresh();
    QTest::qWait(50);
    EXPECT_EQ(boxes.size(), 1u);
    // ... another console is connected first: not its settings ...
    Identify(u"ROOM 7", {2, 4, 0, 0});
    // A console with a different name, even at the new firmware, gets no offer.
    page->Refresh();
    QTest::qWait(50);
    EXPECT_EQ(boxes.size(), 1u);
    // ... then the updated one.
    answer = true;
    // The console that came back under the updated name and firmware gets the offer. Its question
    // detail is the backup path in native separators.
    Identify(u"ZEP-SIM", {2, 4, 0, 0});
    page->Refresh();
    ASSERT_TRUE(QTest::qWaitFor([this] { return boxes.size() == 2; }, 5000));
    EXPECT_EQ(boxes[1], "IDS_FWMSG_RESTORE_ASK");
    EXPECT_EQ(questionDetail, QDir::toNativeSeparators(backup));
    ASSERT_EQ(restore.count(), 1);
    EXPECT_EQ(restore.at(0).at(0).toString(), backup);
    // Offered once; a later refresh does not ask again.
    page->Refresh(); // asked once only
    QTest::qWait(50);
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(UpdatePageTest, WithoutABackupTheUploadWaitsForTheUsersWord) {
    // A plain file where the "VELMOR" folder should be makes the backup fail.
    testing_support::WriteFile(data.path() + "/VELMOR", "a file where the data folder should be");
    ASSERT_GT(page->LoadPackage(QString::fromStdString(Package("VELMOR.ZEP_v2.4.0.1.bin", 300))), 0u);
    // Answering no to the failed-backup question stops the upload before anything is sent, and
    // Upgrade stays enabled.
    Click(UpdatePage::kUpgrade); // answered no
    EXPECT_THAT(boxes, ElementsAre("IDS_FWMSG_BACKUP_FAILED"));
    QTest::qWait(100);
    EXPECT_TRUE(link.sent.empty());
    EXPECT_TRUE(Control(UpdatePage::kUpgrade)->isEnabled());
    answer = true;
    // Answering yes uploads without a backup, so the page gives no backup path.
    Click(UpdatePage::kUpgrade);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !link.Frames().empty(); }, 10000));
    EXPECT_TRUE(page->BackupPath().isEmpty());
}

TEST_F(UpdatePageTest, ARefreshStopsAnUpload) {
    Upgrade("VELMOR.ZEP_v2.4.0.1.bin", 600);
    // A refresh in mid-upload stops it, so a later acknowledgement sends nothing. Only the first
    // block is in the frames, and Upgrade is enabled again.
    page->Refresh();
    EXPECT_EQ(page->Upload().State(), UploadState::Stopped);
    page->OnFirmwareAcknowledged(256);
    QTest::qWait(100);
    EXPECT_EQ(link.Frames().size(), 1u);
    EXPECT_TRUE(Control(UpdatePage::kUpgrade)->isEnabled());
}

} // namespace
} // namespace zep::test
