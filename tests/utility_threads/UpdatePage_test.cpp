// The update page against a recording link: what a refresh shows for each kind of console (and that
// it writes nothing), the frames of the console commands and of the serial-port panel, loading a
// package, and the upload with its backup, its progress, its failures and the offer to import the
// backup again.

#include "utility/update/UpdatePage.h"

#include "support/FirmwarePackageFile.h"
#include "support/PageTest.h"
#include "utility/controls/Lamp.h"
#include "utility/controls/TextProgressBar.h"
#include "utility/update/ConsoleSerialPortsPanel.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

using testing::ElementsAre;
using testing_support::SomeImage;
using testing_support::TempFolder;
using testing_support::WriteZip;

// Row indices for the panel's ListId, CheckId and ApplyId. SerialRowsFollowTheUnitKind shows row 1
// labelled "232 :" on unit 0x11, and row 4 labelled "PROJ :" on both known units.
constexpr int kRow232 = 1;  // on a unit 0x11: port 3, record at 0x096
constexpr int kRowProj = 4; // port 6 on either unit

// Fixture over PageTest. Seed fills the recording link's identity and memory image, and Prepare
// replaces the page's dialog hooks with recorders. The helpers below load packages and step an
// upload one acknowledgement at a time.
class UpdatePageTest : public PageTest<UpdatePage> {
protected:
    void Seed() override {
        Identify(u"ZEP-SIM", {2, 3, 9, 3});
        link.linkInfo.status = 7;
        link.image[At(0x000)] = 0x11;
        SetModelByte(0x01); // model code 1
        // Port 1: 9600 8-1-NONE with bits 5-7 set; port 3: 115200, 9 bits, stop "2", EVEN, mask 0x01.
        for (const auto& [address, value] : std::vector<std::pair<uint32_t, uint8_t>>{
                 {0x090, 4}, {0x091, 0b1110'0000}, {0x092, 0x04}, {0x096, 11}, {0x097, 0b0001'0101}, {0x098, 0x01},
                 {0x114, 6}, {0x115, 0b0000'1000}, {0x11A, 0x20}})
            link.image[At(address)] = value;
    }
    // No dialog opens. Each one pushes its message key onto boxes, in the order raised.
    // openPackage returns chosenPackage, and an empty string stands for a cancelled choice, as the
    // end of the package test shows.
    void Prepare(UpdatePage& page) override {
        page.dialogs.openPackage = [this](QWidget*, const QString&, const QString&) { return chosenPackage; };
        page.dialogs.error = [this](QWidget*, const char* key, const QString&) { boxes.push_back(key); };
        page.dialogs.information = [this](QWidget*, const char* key, const QString&) {
            boxes.push_back(key);
        };
        // The question hook also keeps its detail text and returns answer, so a test sets answer
        // before the click that raises the question.
        page.dialogs.question = [this](QWidget*, const char* key, const QString& detail) {
            boxes.push_back(key);
            questionDetail = detail;
            return answer;
        };
        page.resize(900, 900);
    }

    // Makes the link look like a console at 0x11 that has finished reading. name1 is cleared
    // before copying, so a shorter name leaves no tail of an earlier one (for example "ROOM 7"
    // written after "ZEP-SIM").
    void Identify(std::u16string_view name, std::array<uint8_t, 4> version) {
        link.linkInfo.address = 0x11;
        link.linkInfo.readAllComplete = 1;
        std::fill(std::begin(link.linkInfo.name1), std::end(link.linkInfo.name1), u'\0');
        for (size_t i = 0; i < name.size(); ++i) link.linkInfo.name1[i] = name[i];
        SetFirmware({version.begin(), version.end()});
    }
    // Writes a new zip holding one entry of size image bytes. The counter keeps each path
    // distinct, so an earlier package is never overwritten while the page may still refer to it.
    std::string Package(const std::string& entry, size_t size) {
        const std::string path = files.File("package-" + std::to_string(++packages) + ".zip");
        WriteZip(path, {{entry, SomeImage(size)}});
        return path;
    }
    // Loads a package and presses Upgrade; waits for the first block.
    void Upgrade(const std::string& entry, size_t size) {
        // LoadPackage returns the block count, and zero means the package was refused.
        ASSERT_GT(P().LoadPackage(QString::fromStdString(Package(entry, size))), 0u);
        // Cleared here so that Frames() afterwards holds only the frames of the upload.
        link.ClearSent();
        Click(UpdatePage::kUpgrade);
        // The first block is waited for rather than assumed to be out when the click returns.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !link.Frames().empty(); }, 10000));
    }
    // The console asks for `offset`; waits until the frame that answers it is out.
    void Ack(int64_t offset) {
        // The count is taken before the call so that the wait looks for one new frame only.
        const size_t before = link.Frames().size();
        P().OnFirmwareAcknowledged(offset);
        // After the last block, or after a failure, no frame follows, and waiting would only time
        // out. The state check skips the wait in those cases.
        if (IsUploading(P().Upload().State())) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return link.Frames().size() > before; }, 10000));
        }
    }

    // Holds the package zips that Package and the refused-package test write.
    TempFolder files;
    int packages = 0;
    QString chosenPackage;
    // Message keys of every dialog raised, oldest first. Tests clear it between cases.
    std::vector<std::string> boxes;
    // What each question returns. false is the user saying no.
    bool answer = false;
    // Detail text of the last question. The restore question carries the backup path here.
    QString questionDetail;
};

// ---- Refresh

TEST_F(UpdatePageTest, TheUnitAndItsFirmwareShowAsTheModelWantsWithoutWritingAnything) {
    // text is the expected caption of control 10003. hdmiReset is whether both 10015 and 5615 are
    // shown.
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
    for (const Case& c : cases) {
        SetModelByte(c.modelByte);
        SetFirmware({c.firmware.begin(), c.firmware.end()});
        P().Refresh();
        EXPECT_EQ(Text(10003).toStdString(), c.text);
        EXPECT_EQ(Shown(10015), c.hdmiReset) << c.text;
        EXPECT_EQ(Shown(5615), c.hdmiReset) << c.text;
    }
    // Switching language and reloading captions must render only; the final check covers these
    // refreshes too.
    for (const char* language : {"Korean", "English"}) {
        UseInstalledLanguage(language);
        P().LoadCaptions();
        P().Refresh();
    }
    P().ShowFirmwareInformation();
    QTest::qWait(100);
    // Checked after 100 ms, so a frame queued by any of the refreshes above would also have shown
    // up.
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(UpdatePageTest, TheFactorySetIndicatorAndButtonsFollowTheStatusByteUnitAndFirmware) {
    // With the seeded status byte clear, the lamp is off and both 10017 and 10018 are disabled.
    EXPECT_EQ(W<Lamp>(UpdatePage::kFactoryIndicator)->State(), LampState::Off);
    EXPECT_FALSE(Enabled(10017));
    EXPECT_FALSE(Enabled(10018));
    link.image[10] = 0x01; // a user factory set is stored
    P().ShowFirmwareInformation();
    EXPECT_EQ(W<Lamp>(UpdatePage::kFactoryIndicator)->State(), LampState::On);
    EXPECT_EQ(P().control(UpdatePage::kFactoryIndicator)->toolTip(), LangText("IDC_MSG_FACTORYDATA_SAVED"));
    EXPECT_TRUE(Enabled(10017));
    EXPECT_TRUE(Enabled(10018));
    EXPECT_TRUE(Shown(10016));

    SetFirmware({2, 3, 9, 0});
    P().Refresh();
    EXPECT_FALSE(Shown(10016));
    EXPECT_FALSE(Shown(UpdatePage::kFactoryIndicator));
    SetFirmware({2, 3, 9, 3});
    link.image[At(0x000)] = 0x12;
    P().Refresh();
    EXPECT_FALSE(Shown(10016));
    // A console too old for settings: its unit byte is never read, and it keeps no factory set.
    link.image[At(0x000)] = 0;
    SetFirmware({1, 9, 0, 0});
    P().Refresh();
    EXPECT_FALSE(Shown(10016));
    EXPECT_FALSE(Shown(ConsoleSerialPortsPanel::kFrame));
}

TEST_F(UpdatePageTest, WithoutAConsoleNothingIsShownAndNothingCanBeSent) {
    ASSERT_GT(P().LoadPackage(QString::fromStdString(Package("VELMOR.ZEP_v2.4.0.1.bin", 600))), 0u);
    EXPECT_TRUE(Enabled(UpdatePage::kUpgrade));
    // Address 0 stands for no console: Refresh clears the caption and the loaded package path, and
    // disables Upgrade.
    link.linkInfo.address = 0;
    P().Refresh();
    EXPECT_TRUE(Text(10003).isEmpty());
    EXPECT_TRUE(W<QLineEdit>(UpdatePage::kPathEdit)->text().isEmpty());
    EXPECT_FALSE(Enabled(UpdatePage::kUpgrade));
    // Each control is forced enabled and then clicked. This proves the handlers themselves refuse
    // to send, not just the disabled state of the controls.
    for (int id :
         {10015, 10016, 10017, ConsoleSerialPortsPanel::ApplyId(0), ConsoleSerialPortsPanel::CheckId(0, 1)}) {
        P().control(id)->setEnabled(true);
        Click(id);
    }
    EXPECT_TRUE(link.sent.empty());
}

// ---- Console commands

TEST_F(UpdatePageTest, TheCommandButtonsSendTheirSystemCommandsAndTheShippingResetAsksFirst) {
    // A stored factory set enables 10017 and 10018, and model byte 0x84 shows 10015.
    link.image[10] = 0x01;
    P().ShowFirmwareInformation();
    SetModelByte(0x84); // model code 36: the HDMI reset is there
    P().Refresh();
    Click(10015);
    Click(10016);
    Click(10017);
    Click(10018); // answered no
    EXPECT_THAT(boxes, ElementsAre("IDS_MSG_FACTORYDATA_RESET_ASK"));
    answer = true;
    Click(10018);
    // Frames arrive in click order: 10015, 10016, 10017, then the confirmed 10018. The first
    // 10018, answered no, sent nothing.
    EXPECT_THAT(link.Frames(), ElementsAre(RequestFrame(0x40, {0x13}), RequestFrame(0x40, {0x05}),
                                           RequestFrame(0x40, {0x15}), RequestFrame(0x40, {0x04})));
    // Once the console has done it, every setting is read again: the pages would show old values.
    link.ClearSent();
    P().OnFactoryDataCarriedOut();
    // The link address drops to 0 and exactly one frame goes out, with byte 2 equal to 0x0A.
    EXPECT_EQ(link.linkInfo.address, 0);
    ASSERT_EQ(link.Frames().size(), 1u);
    EXPECT_EQ(link.Frames()[0][2], 0x0A);
    link.ClearSent();
    P().OnFactoryDataCarriedOut(); // a second answer starts nothing more
    EXPECT_TRUE(link.sent.empty());
}

// ---- The serial-port panel

TEST_F(UpdatePageTest, SerialRowsFollowTheUnitKind) {
    // labels gives the caption of each row. lineSettable says whether that row's lists and apply
    // button are enabled.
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
        P().Refresh();
        // Check boxes are enabled everywhere except where col == r, the row's own port. Column 6
        // is skipped because it has no box.
        for (int r = 0; r < ConsoleSerialPortsPanel::kRows; ++r) {
            EXPECT_EQ(Text(ConsoleSerialPortsPanel::RowBase(r)).toStdString(), c.labels[size_t(r)]);
            EXPECT_EQ(Enabled(ConsoleSerialPortsPanel::ListId(r, 0)), c.lineSettable[size_t(r)]) << r;
            EXPECT_EQ(Enabled(ConsoleSerialPortsPanel::ApplyId(r)), c.lineSettable[size_t(r)]) << r;
            for (int col = 0; col < ConsoleSerialPortsPanel::kColumns; ++col) {
                if (col == 6) continue;
                EXPECT_EQ(Enabled(ConsoleSerialPortsPanel::CheckId(r, col)), col != r) << r << "," << col;
            }
        }
        // Check-box captions are the row labels without the trailing " :", for example "PAD :"
        // becomes "PAD" on unit 0x11.
        EXPECT_EQ(W<QAbstractButton>(ConsoleSerialPortsPanel::CheckId(0, 2))->text().toStdString(),
                  c.labels[2].substr(0, c.labels[2].size() - 2));
        EXPECT_EQ(P().control(ConsoleSerialPortsPanel::CheckId(0, 6)), nullptr)
            << "column 6 has no check box";
    }
    EXPECT_TRUE(Shown(2511));
    EXPECT_TRUE(Shown(2638)); // the last check box of the last row
    // Unit byte 0 hides the whole panel, and none of these refreshes sent anything.
    link.image[At(0x000)] = 0;
    P().Refresh();
    EXPECT_FALSE(Shown(2638));
    EXPECT_FALSE(Shown(2511));
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(UpdatePageTest, SerialListsAndBoxesShowEachPortsRecord) {
    auto value = [this](int r, int column) {
        return W<QComboBox>(ConsoleSerialPortsPanel::ListId(r, column))->currentData();
    };
    // currentData carries the stored byte and currentText its label: index 4 at 0x090 is shown as
    // 9600.
    EXPECT_EQ(value(0, 0).toInt(), 4);
    EXPECT_EQ(W<QComboBox>(ConsoleSerialPortsPanel::ListId(0, 0))->currentText(), "9600");
    EXPECT_EQ(W<QComboBox>(ConsoleSerialPortsPanel::ListId(kRow232, 0))->currentText(), "115200");
    EXPECT_EQ(W<QComboBox>(ConsoleSerialPortsPanel::ListId(kRow232, 1))->currentText(), "9");
    EXPECT_EQ(W<QComboBox>(ConsoleSerialPortsPanel::ListId(kRow232, 2))->currentText(), "2");
    EXPECT_EQ(W<QComboBox>(ConsoleSerialPortsPanel::ListId(kRow232, 3))->currentText(), "EVEN");
    EXPECT_EQ(W<QComboBox>(ConsoleSerialPortsPanel::ListId(kRowProj, 0))->currentText(),
              "19200"); // 0x114
    EXPECT_EQ(W<QComboBox>(ConsoleSerialPortsPanel::ListId(kRowProj, 3))->currentText(),
              "ODD"); // 0x115
    // Port 1's mask 0x04 is port 3, the "232" column; port 6's mask 0x20 is itself.
    EXPECT_TRUE(Checked(ConsoleSerialPortsPanel::CheckId(0, 1)));
    EXPECT_TRUE(Checked(ConsoleSerialPortsPanel::CheckId(kRowProj, kRowProj)));
    EXPECT_TRUE(Checked(ConsoleSerialPortsPanel::CheckId(kRow232, 0)));
}

TEST_F(UpdatePageTest, SerialClicksWriteTheBytesOfTheirPort) {
    // 9600, 8 bits, stop "1", NONE on port 1: index 4, and bits 0-4 clear (5-7 as read).
    Choose(ConsoleSerialPortsPanel::ListId(0, 3), 0);
    EXPECT_TRUE(link.sent.empty()) << "a list choice waits for the apply button";
    // Apply writes both line bytes of port 1, 4 and 0b1110'0000. The top three bits read from the
    // console are carried over unchanged.
    Click(ConsoleSerialPortsPanel::ApplyId(0));
    // The "PAD" box (column 2, port 2) of the "232" row toggles bit 1 of port 3's mask at 0x098.
    Click(ConsoleSerialPortsPanel::CheckId(kRow232, 2));
    // The second click toggles the bit back, so the mask goes 0x01 → 0x03 → 0x01, one write per
    // click.
    Click(ConsoleSerialPortsPanel::CheckId(kRow232, 2));
    // The PROJ row is port 6: its mask lives at 0x11A; on a unit 0x12 its "D#2" column is port 4.
    Click(ConsoleSerialPortsPanel::CheckId(kRowProj, 0));
    link.image[At(0x000)] = 0x12;
    P().Refresh();
    Click(ConsoleSerialPortsPanel::CheckId(kRowProj, 1));
    // On a unit 0x12 the "D#2" row is port 4 (0x099); its line settings are free to change.
    Choose(ConsoleSerialPortsPanel::ListId(1, 0), 10);
    // Index 10 of the baud list is written as the byte 10 at 0x099, the record of port 4.
    Click(ConsoleSerialPortsPanel::ApplyId(1));
    EXPECT_THAT(link.Frames(),
                ElementsAre(WriteRequestFrame(0x090, {4, 0b1110'0000}), WriteRequestFrame(0x098, {0x03}), WriteRequestFrame(0x098, {0x01}),
                            WriteRequestFrame(0x11A, {0x21}), WriteRequestFrame(0x11A, {0x29}),
                            WriteRequestFrame(0x099, {10, 0})));
    // Every serial write is sent with a 1000 ms timeout.
    for (const SentFrame& frame : link.sent) EXPECT_EQ(frame.timeoutMs, 1000u);
}

TEST_F(UpdatePageTest, AListWithoutAChoiceKeepsWhatTheConsoleHolds) {
    // A port never set holds 0xFF: no list entry, so the list shows the value as not valid ...
    link.image[At(0x090)] = 0xFF;
    link.image[At(0x091)] = 0xFF;
    P().Refresh();
    EXPECT_THAT(W<QComboBox>(ConsoleSerialPortsPanel::ListId(0, 0))->currentText().toStdString(),
                testing::EndsWith("(not valid)"));
    // ... and applying the other lists writes its bits back as they were.
    Choose(ConsoleSerialPortsPanel::ListId(0, 1), 0);
    Click(ConsoleSerialPortsPanel::ApplyId(0));
    // The first byte stays 0xFF. The second becomes 0xFE, differing from 0xFF only in bit 0, the
    // bit set by list 1's entry 0.
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x090, {0xFF, 0xFE})));
}

TEST_F(UpdatePageTest, NoChoiceOfAnEarlierConsoleReachesTheNextOne) {
    Choose(ConsoleSerialPortsPanel::ListId(0, 0), 11); // chosen, never applied
    // Another console, whose port 1 was never set.
    link.image[At(0x090)] = 0xFF;
    P().Refresh();
    EXPECT_THAT(W<QComboBox>(ConsoleSerialPortsPanel::ListId(0, 0))->currentText().toStdString(),
                testing::EndsWith("(not valid)"));
    // The apply writes 0xFF, not the unapplied 11, followed by the seeded 0b1110'0000. The refresh
    // dropped the earlier choice.
    Click(ConsoleSerialPortsPanel::ApplyId(0));
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x090, {0xFF, 0b1110'0000})));
    // A console of a kind the panel does not know: nothing selected, nothing to press.
    link.image[At(0x000)] = 0x13;
    P().Refresh();
    EXPECT_EQ(W<QComboBox>(ConsoleSerialPortsPanel::ListId(kRow232, 0))->currentIndex(), -1);
    EXPECT_FALSE(Enabled(ConsoleSerialPortsPanel::ApplyId(0)));
    EXPECT_FALSE(Checked(ConsoleSerialPortsPanel::CheckId(0, 1)));
}

// ---- Packages

TEST_F(UpdatePageTest, APackageIsLoadedOrRefusedAndTheDataResetNoticeShowsWhenItApplies) {
    // blocks is the expected progress maximum, 0 when refused. boxes lists the dialogs raised
    // while loading.
    struct Case {
        std::string entry;
        std::array<uint8_t, 4> console;
        uint32_t blocks;
        std::vector<std::string> boxes;
    };
    // Each package is 1000 bytes, which is 4 blocks at the 256 bytes per block seen in the upload
    // test (ceil(1000 / 256) = 4).
    const std::vector<Case> cases{
        {"VELMOR.ZEP_v2.3.9.1.bin", {2, 3, 9, 0}, 4, {"IDS_MSG_UPDATE_DATARESET"}},
        {"VELMOR.ZEP_v2.4.0.0.bin", {2, 3, 9, 1}, 4, {}},
        {"VELMOR.ZEP_v2.3.9.0.bin", {2, 3, 9, 1}, 4, {"IDS_MSG_UPDATE_DATARESET"}},
        {"firmware_v2.4.0.0.bin", {2, 3, 9, 1}, 0, {"IDS_FWMSG_FILE_ERROR"}},
        {"../../VELMOR.ZEP_v1.bin", {2, 3, 9, 1}, 4, {"IDS_MSG_UPDATE_DATARESET"}},
    };
    for (const Case& c : cases) {
        SetFirmware({c.console.begin(), c.console.end()});
        boxes.clear();
        chosenPackage = QString::fromStdString(Package(c.entry, 1000));
        Click(UpdatePage::kBrowse);
        EXPECT_EQ(boxes, c.boxes) << c.entry;
        EXPECT_EQ(Enabled(UpdatePage::kUpgrade), c.blocks != 0) << c.entry;
        // The path box shows the package only when it loaded, and it stays empty when the package
        // was refused.
        EXPECT_EQ(W<QLineEdit>(UpdatePage::kPathEdit)->text(), c.blocks ? chosenPackage : QString());
        const auto* progress = W<TextProgressBar>(UpdatePage::kProgress);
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

// Each reason a package is refused for has its own message, in every language.
TEST_F(UpdatePageTest, ARefusedPackageSaysWhyInItsOwnWords) {
    struct Case {
        testing_support::ZipEntry entry;
        const char* key;
    };
    const std::vector<Case> cases{
        {{"VELMOR.ZEP_v2.4.0.0.bin", SomeImage(1000), 12}, "IDS_FWMSG_FILE_METHOD"},
        {{"VELMOR.ZEP_v2.4.0.0.bin", "/etc/passwd", 0, S_IFLNK | 0777}, "IDS_FWMSG_FILE_SYMLINK"},
        {{"../../x/VELMOR.ZEP_v1.bin", SomeImage(1000)}, "IDS_FWMSG_FILE_FOLDER"},
        {{"VELMOR.ZEP_v1_" + std::string(300, 'x') + ".bin", SomeImage(1000)}, "IDS_FWMSG_FILE_NAMETOOLONG"},
        {{"firmware_v2.4.0.0.bin", SomeImage(1000)}, "IDS_FWMSG_FILE_ERROR"},
    };
    for (const Case& c : cases) {
        const std::string path = files.File("refused-" + std::to_string(++packages) + ".zip");
        WriteZip(path, {c.entry});
        chosenPackage = QString::fromStdString(path);
        boxes.clear();
        Click(UpdatePage::kBrowse);
        // Exactly one message for each refused package, the key that names its reason. Upgrade
        // stays disabled and the path box stays empty.
        EXPECT_EQ(boxes, std::vector<std::string>{c.key}) << c.key;
        EXPECT_FALSE(Enabled(UpdatePage::kUpgrade)) << c.key;
        EXPECT_TRUE(W<QLineEdit>(UpdatePage::kPathEdit)->text().isEmpty()) << c.key;
    }
    EXPECT_TRUE(link.sent.empty());

    // Every key, including CHECKSUM and UPLOAD_TOO_LONG (not triggered above), needs a message and
    // a caption in both languages, and the Korean message must differ from the English one.
    for (const char* key : {"IDS_FWMSG_FILE_METHOD", "IDS_FWMSG_FILE_CHECKSUM", "IDS_FWMSG_FILE_SYMLINK",
                            "IDS_FWMSG_FILE_FOLDER", "IDS_FWMSG_FILE_NAMETOOLONG", "IDS_FWMSG_UPLOAD_TOO_LONG"}) {
        UseInstalledLanguage("English");
        const QString english = LangMessage(key);
        EXPECT_FALSE(english.isEmpty() || LangCaption(key).isEmpty()) << key;
        UseInstalledLanguage("Korean");
        EXPECT_FALSE(LangMessage(key).isEmpty() || LangCaption(key).isEmpty()) << key;
        EXPECT_NE(LangMessage(key), english) << key;
    }
    // English is left installed for the tests that run after this one.
    UseInstalledLanguage("English");
}

// ---- The upload

TEST_F(UpdatePageTest, AnUploadSavesTheSettingsFirstAndEndsWithTheConsolesAnswer) {
    QSignalSpy disconnect(&P(), &UpdatePage::disconnectRequested);
    // 600 bytes make three blocks of 256, 256 and 88.
    Upgrade("VELMOR.ZEP_v2.4.0.1.bin", 600);
    // The backup is in the data folder, and the page says where.
    const QString backup = P().BackupPath();
    ASSERT_FALSE(backup.isEmpty());
    // The backup goes under VELMOR/backups in the data folder, and its name starts with the
    // console's name.
    EXPECT_TRUE(backup.startsWith(QString::fromStdString(data.path() + "/VELMOR/backups/ZEP-SIM ")));
    EXPECT_TRUE(std::filesystem::exists(backup.toStdString()));
    EXPECT_TRUE(Text(UpdatePage::kBackupNote).contains(backup));
    // While uploading, the package controls are locked.
    for (int id : {UpdatePage::kPathEdit, UpdatePage::kBrowse, UpdatePage::kUpgrade})
        EXPECT_FALSE(Enabled(id)) << id;
    // Nothing else goes to the console meanwhile.
    for (int id : {10016, ConsoleSerialPortsPanel::ApplyId(0), ConsoleSerialPortsPanel::CheckId(0, 1)})
        EXPECT_FALSE(Enabled(id)) << id;

    const auto* progress = W<TextProgressBar>(UpdatePage::kProgress);
    // Each Ack is the console asking for the next offset. 256 means one block of three is done, so
    // 1/3 is shown as 33%.
    Ack(256);
    EXPECT_EQ(progress->GetPos(), 1);
    EXPECT_EQ(progress->Text(), "Uploading firmware... 33%");
    Ack(512);
    Ack(600);
    EXPECT_EQ(progress->GetPos(), 3);
    EXPECT_EQ(progress->Percent(), 100);
    const auto frames = link.Frames();
    ASSERT_EQ(frames.size(), 4u);
    // Bytes 7 and 8 of the third frame, little-endian, hold its length: 600 − 512 = 88.
    EXPECT_EQ(frames[2][7] | (frames[2][8] << 8), 88);
    // After the last acknowledgement comes a final frame carrying 0x0258 = 600, the image size,
    // little-endian.
    EXPECT_EQ(frames[3], RequestFrame(0x0F, {0x58, 0x02, 0, 0}));

    // Result 0 is success. The page requests a disconnect, unlocks the serial panel and reports
    // completion, while the console address stays 0x11.
    P().OnUploadResult(0);
    EXPECT_EQ(disconnect.count(), 1);
    EXPECT_TRUE(Enabled(ConsoleSerialPortsPanel::ApplyId(0)));
    EXPECT_THAT(boxes, ElementsAre("IDS_FWMSG_UPLOAD_COMPLETED"));
    EXPECT_EQ(link.linkInfo.address, 0x11);
    P().OnUploadResult(0); // a second answer belongs to no upload
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(UpdatePageTest, AnUploadForTheSecondUnitTalksToIt) {
    Upgrade("VELMOR.PNX_v2.4.0.1.bin", 300);
    // A PNX package is addressed to 0x12: byte 1 of its first frame.
    EXPECT_EQ(link.Frames()[0][1], 0x12);
    // An offset past the 300-byte image abandons the upload, and the backup is offered. The link
    // keeps address 0x11.
    P().OnFirmwareAcknowledged(256 + 1000); // beyond the image
    EXPECT_THAT(boxes, ElementsAre("IDS_FWMSG_UPLOAD_ABANDONED", "IDS_FWMSG_RESTORE_ASK"));
    EXPECT_EQ(link.linkInfo.address, 0x11);
}

TEST_F(UpdatePageTest, FailuresReadyThePageAgainAndOfferTheBackup) {
    struct Case {
        const char* what;
        std::function<void()> fail;
        const char* message;
    };
    const std::vector<Case> cases{
        {"refused", [this] { Ack(256); Ack(300); P().OnUploadResult(1); }, "IDS_FWMSG_UPLOAD_FAILED"},
        {"same block six times", [this] { for (int i = 0; i < 6; ++i) Ack(0); }, "IDS_FWMSG_UPLOAD_ABANDONED"},
        {"six time-outs", [this] { for (int i = 0; i < 6; ++i) P().OnFirmwareBlockTimedOut(); },
         "IDS_FWMSG_UPLOAD_ABANDONED"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        // Answering yes to the restore question emits restoreRequested carrying the backup path.
        answer = true;
        QSignalSpy restore(&P(), &UpdatePage::restoreRequested);
        Upgrade("VELMOR.PNX_v2.4.0.1.bin", 300);
        c.fail();
        EXPECT_THAT(boxes, ElementsAre(c.message, "IDS_FWMSG_RESTORE_ASK")) << c.what;
        ASSERT_EQ(restore.count(), 1) << c.what;
        EXPECT_EQ(restore.at(0).at(0).toString(), P().BackupPath());
        EXPECT_EQ(link.linkInfo.address, 0x11) << c.what;
        EXPECT_TRUE(Enabled(UpdatePage::kUpgrade)) << c.what;
        // Each failure leaves the page ready for another try: Upgrade enabled and progress back at
        // 0.
        EXPECT_EQ(W<TextProgressBar>(UpdatePage::kProgress)->GetPos(), 0) << c.what;
    }
}

TEST_F(UpdatePageTest, AfterAnUpdateThatResetsTheSettingsTheBackupIsOfferedOnceTheConsoleIsBack) {
    SetFirmware({2, 3, 9, 0});
    QSignalSpy restore(&P(), &UpdatePage::restoreRequested);
    Upgrade("VELMOR.ZEP_v2.4.0.0.bin", 300);
    Ack(300);
    P().OnUploadResult(0);
    EXPECT_THAT(boxes, ElementsAre("IDS_FWMSG_UPLOAD_COMPLETED"));
    const QString backup = P().BackupPath();
    // The console restarts (disconnected) ...
    link.ClearState();
    P().Refresh();
    QTest::qWait(50);
    EXPECT_EQ(boxes.size(), 1u);
    // ... another console is connected first: not its settings ...
    Identify(u"ROOM 7", {2, 4, 0, 0});
    P().Refresh();
    QTest::qWait(50);
    EXPECT_EQ(boxes.size(), 1u);
    // ... then the updated one.
    answer = true;
    // Same name, new firmware: the restore question is raised with the backup path in native
    // separators, and the answer yes emits it.
    Identify(u"ZEP-SIM", {2, 4, 0, 0});
    P().Refresh();
    ASSERT_TRUE(QTest::qWaitFor([this] { return boxes.size() == 2; }, 5000));
    EXPECT_EQ(boxes[1], "IDS_FWMSG_RESTORE_ASK");
    EXPECT_EQ(questionDetail, QDir::toNativeSeparators(backup));
    ASSERT_EQ(restore.count(), 1);
    EXPECT_EQ(restore.at(0).at(0).toString(), backup);
    P().Refresh(); // asked once only
    QTest::qWait(50);
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(UpdatePageTest, WithoutABackupTheUploadWaitsForTheUsersWord) {
    // A plain file at data/VELMOR stops the backup folder from being made.
    testing_support::WriteFile(data.path() + "/VELMOR", "a file where the data folder should be");
    ASSERT_GT(P().LoadPackage(QString::fromStdString(Package("VELMOR.ZEP_v2.4.0.1.bin", 300))), 0u);
    Click(UpdatePage::kUpgrade); // answered no
    EXPECT_THAT(boxes, ElementsAre("IDS_FWMSG_BACKUP_FAILED"));
    QTest::qWait(100);
    EXPECT_TRUE(link.sent.empty());
    EXPECT_TRUE(Enabled(UpdatePage::kUpgrade));
    answer = true;
    // After the second click, answered yes, the upload goes ahead without a backup.
    Click(UpdatePage::kUpgrade);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !link.Frames().empty(); }, 10000));
    // No backup path is kept, so no restore can be offered later.
    EXPECT_TRUE(P().BackupPath().isEmpty());
}

TEST_F(UpdatePageTest, ARefreshStopsAnUpload) {
    Upgrade("VELMOR.ZEP_v2.4.0.1.bin", 600);
    // A refresh during an upload stops it.
    P().Refresh();
    EXPECT_EQ(P().Upload().State(), UploadState::Stopped);
    // A late acknowledgement sends nothing more: only the first block's frame is out, and Upgrade
    // is enabled again.
    P().OnFirmwareAcknowledged(256);
    QTest::qWait(100);
    EXPECT_EQ(link.Frames().size(), 1u);
    EXPECT_TRUE(Enabled(UpdatePage::kUpgrade));
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
