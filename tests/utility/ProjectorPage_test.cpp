// The projector pages and their RS-232 panels: real widgets used as an installer would, the frames
// handed to the link checked byte by byte, protocol files through the real INI module, and the
// projectors' answers through the page container.

#include "utility/pages/av/ProjectorPage.h"

#include "common/IniFile.h"
#include "protocol/FrameCodec.h"
#include "support/PageTest.h"
#include "utility/PageContainer.h"
#include "utility/RequiredLanguageKeys.h"
#include "utility/controls/DecimalSpinBox.h"
#include "utility/pages/av/ProjectorInfraredPanel.h"
#include "utility/pages/av/ProjectorSerialPanel.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>

#include <filesystem>
#include <set>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

using testing::ElementsAre;

// A command slot's 64 bytes: length, bytes, zeros.
Bytes Slot(const Bytes& command) {
    Bytes slot(64, 0);
    slot[0] = static_cast<uint8_t>(command.size());
    std::copy(command.begin(), command.end(), slot.begin() + 1);
    return slot;
}

class ProjectorPageTest : public PageTest<ProjectorPage> {
protected:
    ProjectorPageTest() : PageTest(Opening::ByTest) {} // both projectors' pages, side by side

    void SetUp() override {
        PageTest::SetUp();
        page1 = &Open(0);
        page2 = Make(1);
    }
    void Seed() override {
        SetFirmware({2, 0, 3, 0});
        link.image[kImgUnitKind] = 0x11; // the console's own unit address
        Set("projector1.name", "PJ-ROOM101");
        Set("projector1.method", 1);
        Set("projector1.rs232.char_mode", 0);
        Byte("projector1.rs232.line.data_bits") = 0b1110'0000; // 8 data, 1 stop, none; bits 5-7 set
        Set("projector1.rs232.line.baud", 4); // 9600
        SetSlot("projector1.rs232.power_on.command", {0x02, 'P', 'O', 'N', 0x03});
        SetSlot("projector1.rs232.cut.command", {0x02, 'B', 0x03});
        Set("projector1.rs232.power_on.sends", 1);
        Set("projector1.rs232.power_on.interval", 2);
        Set("projector1.rs232.rx_time", 15);
        Set("projector1.rs232.input.laptop", 2);
        link.image[4] = 1234 & 0xFF; // lamp hours of projector 1
        link.image[5] = 1234 >> 8;

        Set("projector2.name", "PJ-2");
        Byte("projector2.port") = 0x09; // port 1 and the flag bit 3
        Set("projector2.rs232.line.baud", 11);
        SetSlot("projector2.rs232.power_check.query", {'P', 'W', 'R', '?', 0x0D});
    }
    void Prepare(ProjectorPage& page) override {
        page.SerialPanel().SetDialogs(Dialogs());
        page.resize(1100, 900);
    }
    void SetSlot(std::string_view name, const Bytes& command) {
        schema::SetBytes(link.image.data(), schema::Find(name), Slot(command));
    }
    Bytes SlotOf(std::string_view name) {
        const auto bytes = schema::GetBytes(link.image.data(), schema::Find(name));
        return Bytes(bytes.begin(), bytes.end());
    }

    ConfigFileActions::Dialogs Dialogs() {
        ConfigFileActions::Dialogs dialogs;
        dialogs.openFileName = [this](QWidget*, const QString& folderShown, const QString&, const QString&) {
            dialogFolder = folderShown;
            return openFile;
        };
        dialogs.saveFileName = [this](QWidget*, const QString& folderShown, const QString&, const QString&) {
            dialogFolder = folderShown;
            return saveFile;
        };
        dialogs.error = [this](QWidget*, const char* key, const QString&) { errors.push_back(key); };
        return dialogs;
    }

    // Types a command into a slot edit and leaves it with Enter.
    void TypeCommand(ProjectorPage& page, int id, const QString& text) {
        auto* edit = page.controlAs<QLineEdit>(id);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QStringList Items(ProjectorPage& page, int id) {
        QStringList items;
        auto* combo = page.controlAs<QComboBox>(id);
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }

    ProjectorPage* page1 = nullptr; // the page under test
    std::unique_ptr<ProjectorPage> page2;
    testing_support::TempFolder folder; // protocol files
    QString openFile;
    QString saveFile;
    QString dialogFolder;
    std::vector<std::string> errors;
};

// ---- The page.

TEST_F(ProjectorPageTest, RefreshShowsTheImageAndNeitherItNorALanguageChangeWrites) {
    EXPECT_EQ(TextOf(*page1, 2704), QStringLiteral("PJ-ROOM101"));
    EXPECT_EQ(Items(*page1, 2706), (QStringList{"RS-232", "IR"}));
    EXPECT_EQ(TextOf(*page1, 2706), QStringLiteral("RS-232"));
    EXPECT_TRUE(page1->SerialPanel().isVisible());
    EXPECT_FALSE(page1->InfraredPanel()->isVisible());
    EXPECT_TRUE(page1->SerialPanel().IsReady());
    EXPECT_EQ(TextOf(*page1, 8012), QStringLiteral("02 50 4F 4E 03"));
    EXPECT_EQ(TextOf(*page1, 8072), QStringLiteral("02 42 03"));
    EXPECT_EQ(TextOf(*page1, 8093), QStringLiteral("9600"));
    EXPECT_EQ(TextOf(*page1, 8014), QStringLiteral("2"));
    EXPECT_EQ(TextOf(*page1, 8016), QStringLiteral("1.5"));
    EXPECT_EQ(TextOf(*page1, 8006), QStringLiteral("1.5"));
    EXPECT_EQ(TextOf(*page1, 8107), QStringLiteral("Input 2"));
    EXPECT_EQ(TextOf(*page1, 8035), QStringLiteral("1234"));

    EXPECT_EQ(Items(*page2, 2706), (QStringList{"UNUSED", "RS-232", "RS-485", "PJ-CTRL"}));
    EXPECT_EQ(TextOf(*page2, 2706), QStringLiteral("RS-232"));
    EXPECT_EQ(TextOf(*page2, 8093), QStringLiteral("115200"));
    EXPECT_EQ(TextOf(*page2, 8019), QStringLiteral("50 57 52 3F 0D"));

    UseInstalledLanguage("Korean");
    page1->LoadCaptions();
    page2->LoadCaptions();
    EXPECT_EQ(TextOf(*page1, 8107), QStringLiteral("입력 2"));
    page1->Refresh();
    Settle();
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(ProjectorPageTest, TheControlMethodSwitchesThePanelAndKeepsTheFlagsOtherBits) {
    Set("projector1.rs232.char_mode", 1);
    page1->Refresh();
    ChooseOn(*page1, 2706, 0); // IR
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x116, {0x80})));
    EXPECT_EQ(link.sent[0].timeoutMs, 1000u);
    EXPECT_FALSE(page1->SerialPanel().isVisible());
    EXPECT_TRUE(page1->InfraredPanel()->isVisible());
}

TEST_F(ProjectorPageTest, AnUnusedSecondPortDisablesThePanelAndClearsTheFlagBit) {
    ChooseOn(*page2, 2706, 0); // UNUSED
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x516, {0x00})));
    EXPECT_TRUE(page2->SerialPanel().isVisible());
    for (int id : {8012, 8093, 8020, 8106})
        EXPECT_FALSE(page2->control(id)->isEnabled()) << id;
    ChooseOn(*page2, 2706, 2); // RS-485
    EXPECT_TRUE(page2->control(8012)->isEnabled());
}

TEST_F(ProjectorPageTest, ASecondUnitOffersItsOwnPorts) {
    link.image[kImgUnitKind] = 0x12;
    Set("projector1.method", 0);
    page1->Refresh();
    page2->Refresh();
    // IR is no choice here: the list shows the stored value as not valid ...
    EXPECT_EQ(Items(*page1, 2706), (QStringList{"EXT.232", "0 (not valid)"}));
    EXPECT_EQ(page1->controlAs<QComboBox>(2706)->currentIndex(), 1);
    EXPECT_TRUE(page1->InfraredPanel()->isVisible());           // ... but the stored value still decides
    EXPECT_EQ(Items(*page2, 2706), (QStringList{"UNUSED", "D1.232", "D2.232", "EXT.232"}));
    link.image[kImgUnitKind] = 0x00;
    page1->Refresh();
    EXPECT_EQ(Items(*page1, 2706), QStringList{"0 (not valid)"}); // no choice at all
}

TEST_F(ProjectorPageTest, FirmwareTooOldForProjector2SaysSoAndStillShowsItsPanel) {
    SetFirmware({1, 9, 0, 0});
    page2->Refresh();
    EXPECT_EQ(TextOf(*page2, 2701), LangText("IDC_PAGEPROJ_HEADER_FW"));
    for (int id : {2703, 2704, 2706, 2707, 2708})
        EXPECT_FALSE(page2->control(id)->isEnabled()) << id;
    EXPECT_TRUE(page2->SerialPanel().isVisible());
    // The transmit wait needs 2.0.3.0 on both pages.
    EXPECT_FALSE(page2->control(8142)->isEnabled());
    SetFirmware({2, 0, 3, 0});
    page2->Refresh();
    EXPECT_EQ(TextOf(*page2, 2701), LangText("IDC_PAGEPROJ_HEADER"));
    EXPECT_TRUE(page2->control(2704)->isEnabled());
    EXPECT_TRUE(page2->control(8142)->isEnabled());
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(ProjectorPageTest, TheNameIsWrittenAsUtf8CutAtACharacterToNineteenBytes) {
    page1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page1));
    auto* edit = page1->controlAs<QLineEdit>(2704);
    edit->setFocus(); // typed into the edit the user is in, so only leaving it finishes the edit
    edit->selectAll();
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("프로젝터가나다"));
    QApplication::sendEvent(edit, &typed);
    Settle();
    EXPECT_TRUE(link.sent.empty()); // not while it is typed ...
    QTest::keyClick(edit, Qt::Key_Return); // ... but once the edit is left
    Bytes expected(20, 0);
    const QByteArray utf8 = QStringLiteral("프로젝터가나").toUtf8(); // 18 bytes; the 7th would need 21
    std::copy(utf8.begin(), utf8.end(), expected.begin());
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x100, expected)));
    EXPECT_EQ(link.sent[0].timeoutMs, 1000u);
    EXPECT_EQ(Byte("projector1.method"), 0x01); // the bytes behind the name are untouched
}

// The page container's caption test sees the pages' own controls; these are the panels'.
TEST_F(ProjectorPageTest, EveryCaptionKeyOfThePanelsIsARequiredLanguageKey) {
    std::set<std::string> required;
    for (const auto& key : testing_support::RequiredLanguageKeys()) required.insert(key.key);
    int checked = 0;
    for (const SettingsPanel* panel : {static_cast<const SettingsPanel*>(&page1->SerialPanel()),
                                       static_cast<const SettingsPanel*>(page1->InfraredPanel()),
                                       static_cast<const SettingsPanel*>(&page2->SerialPanel())}) {
        for (const ControlDef& spec : panel->Controls()) {
            if (spec.captionKey.empty()) continue;
            EXPECT_TRUE(required.count(std::string(spec.captionKey))) << spec.captionKey;
            ++checked;
        }
    }
    EXPECT_GT(checked, 90);
}

// ---- Command slots.

TEST_F(ProjectorPageTest, ACommandIsWrittenWhenItsEditIsLeftAndOnlyWhenItChanged) {
    TypeCommand(*page1, 8012, QStringLiteral("41 42 SP 0d"));
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x2000, Slot({0x41, 0x42, 0x20, 0x0D}))));
    EXPECT_EQ(link.sent[0].timeoutMs, 1000u);
    link.ClearSent();
    QTest::keyClick(page1->controlAs<QLineEdit>(8012), Qt::Key_Return); // unchanged
    EXPECT_TRUE(link.sent.empty());

    // The mode only changes how the bytes show; the flags byte is written at once.
    ClickOn(*page1, 8003);
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x116, {0x81})));
    EXPECT_EQ(TextOf(*page1, 8012), QStringLiteral("A B SP 0D"));
    EXPECT_EQ(TextOf(*page1, 8072), QStringLiteral("02 B 03"));

    link.ClearSent();
    TypeCommand(*page1, 8012, QString());
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x2000, Slot({}))));
}

TEST_F(ProjectorPageTest, ASlotLongerThanItCanBeShowsTheBytesItHolds) {
    Byte("projector1.rs232.input4.command") = 200;
    page1->Refresh();
    EXPECT_EQ(TextOf(*page1, 8062).split(QLatin1Char(' ')).size(), 63);
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(ProjectorPageTest, CountsAndIntervalsGoToTheirCommandNotToTheirRow) {
    // The cut row is the seventh on the screen and the third pair in the console.
    ChooseOn(*page1, 8074, 2);
    ChooseOn(*page1, 8036, 9); // interval of input 1: the fifth pair
    EXPECT_THAT(link.Frames(),
                ElementsAre(WriteRequestFrame(0x135, {0x00, 0x20}), WriteRequestFrame(0x139, {0x00, 0x09})));
}

TEST_F(ProjectorPageTest, ATestWritesItsCommandAndAsksThatProjector) {
    ClickOn(*page1, 8078); // picture cut of projector 1
    EXPECT_THAT(link.Frames(),
                ElementsAre(WriteRequestFrame(0x2080, Slot({0x02, 'B', 0x03})), RequestFrame(0x5A, {0xA2})));
    link.ClearSent();
    ClickOn(*page2, 8020); // power query of projector 2
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x2600, Slot({'P', 'W', 'R', '?', 0x0D})),
                                           RequestFrame(0x5B, {0xB1})));
}

TEST_F(ProjectorPageTest, TimingsAreWrittenFromTheirShownValue) {
    page1->controlAs<DecimalSpinBox>(8007)->StepBy(-7); // 1.5 s − 0.7 s = 0.8 s: eight tenths
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x119, {8})));
    EXPECT_EQ(link.sent[0].timeoutMs, 300u);
    link.ClearSent();
    page1->controlAs<DecimalSpinBox>(8113)->StepBy(3); // power check every 30 s: units of 10 s
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x11B, {3})));
}

// A refresh (an infrared learn, a reply) while the name is typed keeps what is typed; leaving the
// edit writes it.
TEST_F(ProjectorPageTest, ARefreshNeverDiscardsANameBeingTyped) {
    page1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page1));
    auto* edit = page1->controlAs<QLineEdit>(2704);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("PJ-LAB"));
    page1->Refresh();
    page1->LoadCaptions();
    EXPECT_EQ(edit->text(), QStringLiteral("PJ-LAB"));
    EXPECT_TRUE(link.sent.empty());
    Settle();
    EXPECT_TRUE(link.sent.empty());
    edit->clearFocus(); // the user goes elsewhere
    ASSERT_TRUE(QTest::qWaitFor([this] { return !link.sent.empty(); }, 3000));
    Bytes expected(20, 0);
    std::copy_n("PJ-LAB", 6, expected.begin());
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x100, expected)));
    // Once written, the name is the console's and a refresh shows it.
    Set("projector1.name", "PJ-ROOM101");
    page1->Refresh();
    EXPECT_EQ(edit->text(), QStringLiteral("PJ-ROOM101"));
}

// Typed timings are truncated to a whole step and kept within their range: 2.5 s of receive time is
// 25 tenths, 15 s of power-check period one unit of 10 s.
TEST_F(ProjectorPageTest, TypedTimingsAreCutToAWholeStep) {
    struct Case {
        int id;
        const char* typed;
        const char* shown;
        uint32_t address;
        uint8_t stored;
    };
    const Case cases[] = {
        {8006, "2.5", "2.0", 0x119, 20}, {8006, "0.75", "0.7", 0x119, 7},  {8112, "15", "10", 0x11B, 1},
        {8112, "2399", "2390", 0x11B, 239}, {8122, "240", "240", 0x11C, 240}, {8142, "12.34", "10.0", 0x1A6, 100},
    };
    for (const Case& c : cases) {
        link.ClearSent();
        auto* edit = page1->controlAs<QLineEdit>(c.id);
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_TRUE(link.sent.empty()) << c.typed; // nothing half typed
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(c.address, {c.stored}))) << c.typed;
    }
}

TEST_F(ProjectorPageTest, TheInputOfASourceModeWritesBothInputBytes) {
    ChooseOn(*page2, 8108, 3); // AUX1 uses input 3
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x51A, {0x00, 0x03})));
}

// ---- Protocol files.

TEST_F(ProjectorPageTest, AnImportWritesTheWholeProtocol) {
    openFile = QString::fromStdString(folder.File("Beamer X.ini"));
    testing_support::WriteFile(folder.File("Beamer X.ini"),
                               "[PROJECTOR]\nSERIAL_INFO=19200,8,1.5,2\n"
                               "POWER_ON=\"\" P W R \"\"\nINPUT_RGB=CR LF\nLAMP_CHECK_TIME=4C\n");
    Set("projector1.rs232.char_mode", 1);
    Set("projector1.rs232.show.interval", 4);
    page1->Refresh();
    ClickOn(*page1, 2707);

    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(dialogFolder.toStdString(), data.File("VELMOR/protocol"));
    EXPECT_TRUE(std::filesystem::is_directory(data.File("VELMOR/protocol")));
    const std::vector<Bytes> frames = link.Frames();
    ASSERT_EQ(frames.size(), 4u + 8 * 2 + 5);
    Bytes name(20, 0);
    std::string_view beamer = "Beamer X";
    std::copy(beamer.begin(), beamer.end(), name.begin());
    EXPECT_EQ(frames[0], WriteRequestFrame(0x100, name));
    EXPECT_EQ(frames[1], WriteRequestFrame(0x116, {0x01}));        // character mode off
    EXPECT_EQ(frames[2], WriteRequestFrame(0x114, {6}));           // 19200
    EXPECT_EQ(frames[3], WriteRequestFrame(0x115, {0b1111'0110})); // 8 data bits, 1.5 stop bits, even
    // Each command with its pair: power on and off twice, everything else once, 0.5 s apart.
    EXPECT_EQ(frames[4], WriteRequestFrame(0x131, {0x00, 0x10}));
    EXPECT_EQ(frames[5], WriteRequestFrame(0x2000, Slot({'"', 'P', 'W', 'R', '"'})));
    EXPECT_EQ(frames[6], WriteRequestFrame(0x133, {0x00, 0x10}));
    EXPECT_EQ(frames[7], WriteRequestFrame(0x2040, Slot({})));
    EXPECT_EQ(frames[10], WriteRequestFrame(0x137, {0x00, 0x00}));
    EXPECT_EQ(frames[12], WriteRequestFrame(0x139, {0x00, 0x00}));
    EXPECT_EQ(frames[13], WriteRequestFrame(0x2100, Slot({0x0D, 0x0A})));
    EXPECT_EQ(frames.back(), WriteRequestFrame(0x2340, Slot({0x4C})));
    // The page shows what the console now holds.
    EXPECT_EQ(TextOf(*page1, 2704), QStringLiteral("Beamer X"));
    EXPECT_EQ(TextOf(*page1, 8012), QStringLiteral("22 50 57 52 22"));
    EXPECT_EQ(TextOf(*page1, 8084), QStringLiteral("1"));
}

TEST_F(ProjectorPageTest, AShortLineOrAnUnknownValueKeepsWhatTheConsoleHolds) {
    // A baud index no list carries, and a file whose line names too little.
    Byte("projector2.rs232.line.baud") = 14;
    Byte("projector2.rs232.line.data_bits") = 0b1010'0101;
    page2->Refresh();
    EXPECT_EQ(TextOf(*page2, 8093), QStringLiteral("14 (not valid)"));
    testing_support::WriteFile(folder.File("short.ini"), "[PROJECTOR]\nSERIAL_INFO=9600,8\n");
    openFile = QString::fromStdString(folder.File("short.ini"));
    ClickOn(*page2, 2707);
    const std::vector<Bytes> frames = link.Frames();
    ASSERT_GE(frames.size(), 4u);
    EXPECT_EQ(frames[2], WriteRequestFrame(0x514, {14}));          // never 0xFF for a list without selection
    EXPECT_EQ(frames[3], WriteRequestFrame(0x515, {0b1010'0101})); // the format bits as they were
}

TEST_F(ProjectorPageTest, AFileThatIsNoProtocolFileChangesNothing) {
    testing_support::WriteFile(folder.File("zep.ini"), "[UPDATE]\nINFO=x\n");
    openFile = QString::fromStdString(folder.File("zep.ini"));
    ClickOn(*page1, 2707);
    EXPECT_THAT(errors, ElementsAre("IDS_MSG_PROJFILE_READ_ERROR"));
    EXPECT_TRUE(link.sent.empty());
    EXPECT_EQ(TextOf(*page1, 2704), QStringLiteral("PJ-ROOM101"));
}

TEST_F(ProjectorPageTest, ExportAndImportGiveTheSameCommandsInEitherMode) {
    const Bytes quoted{'"', 'O', 'N', '"'};
    const Bytes blanks{' ', 'A', 0x0D, 0x0A, ' '};
    for (int charMode : {1, 0}) {
        SetSlot("projector2.rs232.power_on.command", quoted);
        SetSlot("projector2.rs232.lamp_check.reply_format", blanks);
        Set("projector2.rs232.char_mode", charMode);
        page2->Refresh();
        saveFile = openFile = QString::fromStdString(folder.File("pj.ini"));
        ClickOn(*page2, 2708);
        EXPECT_TRUE(link.sent.empty()); // an export writes nothing to the console
        SetSlot("projector2.rs232.power_on.command", {});
        SetSlot("projector2.rs232.lamp_check.reply_format", {});
        page2->Refresh();
        ClickOn(*page2, 2707);
        EXPECT_EQ(SlotOf("projector2.rs232.power_on.command"), Slot(quoted)) << charMode;
        EXPECT_EQ(SlotOf("projector2.rs232.lamp_check.reply_format"), Slot(blanks)) << charMode;
        EXPECT_EQ(IniFile(folder.File("pj.ini")).ReadString("PROJECTOR", "SERIAL_INFO", "", 100),
                  "115200,8,1,0");
        link.ClearSent();
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(ProjectorPageTest, Projector1HasAProtocolFileOnlyOverRs232) {
    Set("projector1.method", 0);
    page1->Refresh();
    int configurationImports = 0;
    QObject::connect(page1, &ProjectorPage::configurationImportRequested,
                     [&] { ++configurationImports; });
    saveFile = QString::fromStdString(folder.File("never.ini"));
    ClickOn(*page1, 2708);
    EXPECT_FALSE(std::filesystem::exists(folder.File("never.ini")));
    ClickOn(*page1, 2707);
    EXPECT_EQ(configurationImports, 1);
    EXPECT_TRUE(dialogFolder.isEmpty()); // no protocol dialog was opened
}

TEST_F(ProjectorPageTest, WithoutAConsoleNothingIsWritten) {
    link.linkInfo.address = 0;
    page1->Refresh();
    page1->SerialPanel().Refresh();
    TypeCommand(*page1, 8012, QStringLiteral("41"));
    ClickOn(*page1, 8018);
    ClickOn(*page1, 2707);
    ChooseOn(*page1, 8014, 3);
    EXPECT_TRUE(link.sent.empty());
    EXPECT_TRUE(dialogFolder.isEmpty());
}

// ---- What the console reports.

// Answers of both projectors (or two of one) may arrive before the window handles the first
// notification: every one reaches its own panel.
TEST_F(ProjectorPageTest, EveryQueuedAnswerReachesItsProjectorsPanel) {
    PageContainer pages(function);
    // Built, as the pages whose commands the console answers are (a page is built when first shown).
    pages.Projector1();
    pages.Projector2();
    pages.RefreshAllPages();
    auto answer = [&](uint8_t mainId, uint8_t module, const std::string& text) {
        Bytes payload{mainId, module, static_cast<uint8_t>(text.size()), 0};
        payload.insert(payload.end(), text.begin(), text.end());
        const Bytes frame = ReplyFrame(0x11, 0xB0, payload);
        function.HandleReceived(frame.data(), frame.size());
    };
    answer(0x40, 0x20, "PWR=1\r");
    answer(0x40, 0x40, "LAMP=567\r");
    answer(0x10, 0x11, "?"); // neither projector's
    pages.DispatchReply(48, 0x20, true, true);
    EXPECT_EQ(pages.Projector1()->controlAs<QLineEdit>(8040)->text(), QStringLiteral("50 57 52 3D 31 0D"));
    EXPECT_EQ(pages.Projector2()->controlAs<QLineEdit>(8040)->text(),
              QStringLiteral("4C 41 4D 50 3D 35 36 37 0D"));
    EXPECT_EQ(function.ModuleQueue().Size(), 0u);
    pages.DispatchReply(48, 0x40, true, true); // the second notification finds nothing left
    pages.DispatchReply(48, 0x00, true, true);
    EXPECT_EQ(pages.Projector2()->controlAs<QLineEdit>(8040)->text(),
              QStringLiteral("4C 41 4D 50 3D 35 36 37 0D"));

    QTest::mouseClick(pages.Projector1()->controlAs<QAbstractButton>(8043), Qt::LeftButton);
    EXPECT_TRUE(pages.Projector1()->controlAs<QLineEdit>(8040)->text().isEmpty());

    link.image[8] = 0x10; // lamp hours of projector 2 from a status reply
    link.image[9] = 0x27;
    pages.DispatchReply(1, 0, true, true);
    EXPECT_EQ(pages.Projector2()->controlAs<QLineEdit>(8035)->text(), QStringLiteral("10000"));
    EXPECT_TRUE(link.sent.empty());
}

// An answer for a projector page not built yet asked nothing of that page: it goes, and the page,
// built later, shows none.
TEST_F(ProjectorPageTest, AnAnswerForAPageNotBuiltGoes) {
    PageContainer pages(function);
    const Bytes payload{0x40, 0x20, 6, 0, 'P', 'W', 'R', '=', '1', '\r'};
    const Bytes frame = ReplyFrame(0x11, 0xB0, payload);
    function.HandleReceived(frame.data(), frame.size());
    pages.DispatchReply(48, 0x20, true, true);
    EXPECT_EQ(function.ModuleQueue().Size(), 0u);
    EXPECT_FALSE(pages.IsBuilt(PageContainer::kTabProjector1));
    EXPECT_TRUE(pages.Projector1()->controlAs<QLineEdit>(8040)->text().isEmpty());
    EXPECT_TRUE(link.sent.empty());
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
