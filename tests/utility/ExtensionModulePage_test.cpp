// The extension module page on a recording link: module, doors, light boxes and external switches
// byte by byte, the lamps and their tips from the status records, and the faults of the page's
// enabling, its light boxes and its mode lists.

#include "utility/pages/system/ExtensionModulePage.h"

#include "support/PageTest.h"
#include "support/TempFolder.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>
#include <map>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

using testing::ElementsAre;

// Offsets into the link's image where the door status record and the light box status records
// start; the lamp test writes single bytes relative to them.
constexpr size_t kDoorRecord = 874;
constexpr size_t kLightRecords = 880;

// Fixture for the extension module page; Seed prepares the image that the first test expects the
// page to show, control by control.
class ExtensionModulePageTest : public PageTest<ExtensionModulePage> {
protected:
    void Seed() override {
        Set("ext.module.used", "on");
        // This bit belongs to another page; every expected write to address 0x001 keeps it set, so
        // the page must change only its own bits.
        Byte("ext.module.used") |= 0b0000'0001; // a bit of the start-up page's
        Set("ext.door1.used", "on");
        Set("ext.light1.box", "5");
        Set("ext.light2.box", "2");
        Set("ext.light4.box", "4");
        // Likewise the upper four bits of box #4's byte are not the page's, so clearing that box
        // must still write them back, giving 0xF0.
        link.image[At(0x0E4)] |= 0xF0; // bits of box #4's byte that are not the page's
        Set("ext.switch2.mode", "3");
        Set("ext.switch2.option2", "on");
    }
    Lamp* LampOf(int id) { return W<Lamp>(id); }
    // Switch k's four option boxes have ids 2433 + 10k to 2436 + 10k; this returns the captions of
    // those currently visible, which depend on the switch's mode.
    std::vector<QString> OptionsShown(int k) {
        std::vector<QString> shown;
        for (int j = 0; j < 4; ++j) {
            auto* box = W<QAbstractButton>(2433 + 10 * k + j);
            if (box->isVisible()) shown.push_back(box->text());
        }
        return shown;
    }
};

TEST_F(ExtensionModulePageTest, RefreshShowsTheImageAndALanguageChangeNeverWrites) {
    EXPECT_TRUE(Checked(2304));
    EXPECT_EQ(W<QAbstractButton>(2311)->text(), "Door lock #1");
    EXPECT_TRUE(Checked(2311));
    EXPECT_FALSE(Checked(2321));
    EXPECT_TRUE(Checked(2331));
    EXPECT_EQ(W<QSpinBox>(2333)->value(), 5);
    EXPECT_FALSE(Checked(2351));
    EXPECT_EQ(W<QSpinBox>(2353)->value(), 3); // unused box #3 offers its own number
    EXPECT_FALSE(Enabled(2353));
    EXPECT_EQ(W<QComboBox>(2442)->currentText(), "Source selection");
    EXPECT_THAT(OptionsShown(1), ElementsAre("PC", "LAPTOP", "AUX1", "AUX2"));
    EXPECT_TRUE(Checked(2444));
    // Switch #1 has no mode set, so it shows "Not used" and no options, while its list still holds
    // all nine modes.
    EXPECT_EQ(W<QComboBox>(2432)->currentText(), "Not used");
    EXPECT_TRUE(OptionsShown(0).empty());
    EXPECT_EQ(W<QComboBox>(2432)->count(), 9);

    // Reloading captions refills the mode lists and relabels the controls; the empty sent list
    // after Settle proves the refill writes nothing.
    UseInstalledLanguage("Korean");
    P().LoadCaptions();
    EXPECT_EQ(W<QComboBox>(2442)->currentText(), QStringLiteral("소스 선택")); // refilled, same mode
    EXPECT_EQ(W<QAbstractButton>(2321)->text(), QStringLiteral("도어 잠금장치 #2"));
    Settle();
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(ExtensionModulePageTest, FewerModeNamesThanModesStillListEveryMode) {
    testing_support::TempFolder folder;
    const QString file = QString::fromStdString(folder.File("Short.ini"));
    QFile ini(file);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The value separates mode names with '|' and gives only two of the nine.
    ini.write("[STRING]\nIDC_COMBO_EXTSW_VALUE=Power|PC\n");
    ini.close();
    SetCurrentLanguageFile(file);
    P().LoadCaptions();
    auto* modes = W<QComboBox>(2442);
    ASSERT_EQ(modes->count(), 9);
    EXPECT_EQ(modes->itemText(0), "Power");
    EXPECT_EQ(modes->itemText(2), "Source selection"); // the missing names fall back
    // The last item carries mode 0, and the list keeps the seeded mode 3 selected after the
    // refill.
    EXPECT_EQ(modes->itemData(8).toInt(), 0);
    EXPECT_EQ(modes->currentData().toInt(), 3);
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(ExtensionModulePageTest, TheModuleBoxWritesAddress1AndAsksTheModuleWhoItIs) {
    // Unchecking the module clears the page's bit at address 0x001, leaving only the other page's
    // bit, and disables the module's settings and light boxes.
    Click(2304);
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x001, {0b0000'0001})));
    EXPECT_FALSE(Enabled(2507));
    EXPECT_FALSE(Enabled(2331));
    EXPECT_FALSE(Enabled(2333));
    EXPECT_EQ(W<QLabel>(2307)->text(), "Extension module");
    link.ClearSent();
    Click(2304);
    // Checking it again sets the bit back and, after the write, asks the module at address 0x12
    // for its identity with request 0x45.
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x001, {0b0000'0101}), RequestFrame(0x45, {}, 0x12)));

    link.ClearSent();
    // Choosing RS-485 adds bit 5 to the same byte and repeats the identity request.
    Choose(2507, 1); // RS-485
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x001, {0b0010'0101}), RequestFrame(0x45, {}, 0x12)));
}

TEST_F(ExtensionModulePageTest, AWirelessModuleHasNoDoorsAndNoExternalSwitches) {
    // A wireless module adds bit 6 instead. Doors and switches are disabled while light boxes stay
    // enabled, and choosing the first entry again enables them.
    Choose(2508, 1); // RQ-WLM
    EXPECT_EQ(link.Frames().front(), WriteRequestFrame(0x001, {0b0100'0101}));
    EXPECT_FALSE(Enabled(2311));
    EXPECT_FALSE(Enabled(2314));
    for (int id = 2431; id <= 2506; ++id) { // option 4 of switch #8 (2506) included
        if (P().control(id) != nullptr) {
            EXPECT_FALSE(Enabled(id)) << id;
        }
    }
    EXPECT_TRUE(Enabled(2331)); // the light boxes stay
    Choose(2508, 0);
    EXPECT_TRUE(Enabled(2311));
    EXPECT_TRUE(Enabled(2506));
}

TEST_F(ExtensionModulePageTest, SettingAndNumberingALightBoxWritesItsByte) {
    Click(2351); // box #3 on: it gets its own number ...
    EXPECT_TRUE(Enabled(2353));
    auto* number = W<QSpinBox>(2353);
    number->setValue(5); // ... then the user picks 5, which box #1 has too
    // Box #1 already uses number 5, yet 5 is written, so duplicate numbers are not refused; the
    // number's write has a 300 ms timeout, and Settle shows no later write follows.
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x0E3, {3}), WriteRequestFrame(0x0E3, {5})));
    EXPECT_EQ(link.sent[1].timeoutMs, 300u);
    Settle();
    EXPECT_EQ(link.sent.size(), 2u);
}

TEST_F(ExtensionModulePageTest, ClearingALightBoxWritesOnceAndNeverTurnsItBackOn) {
    Click(2361); // box #4 off
    // Only the page's bits of box #4 are cleared, and its number and buttons are disabled.
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x0E4, {0xF0})));
    for (int id : {2363, 2366, 2367, 2368}) EXPECT_FALSE(Enabled(id)) << id;

    // Box #1 has number 5: clearing it shows its own number 1, without arming that number's write.
    link.ClearSent();
    Click(2331);
    EXPECT_EQ(W<QSpinBox>(2333)->value(), 1);
    Settle();
    // Clearing box #1 writes 0 once; the displayed number 1 is not written, even after Settle.
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x0E1, {0})));
    EXPECT_EQ(link.image[At(0x0E1)], 0);
}

TEST_F(ExtensionModulePageTest, TheModeOfASwitchChoosesItsOptions) {
    Choose(2442, 5); // switch #2: projector input
    EXPECT_THAT(OptionsShown(1), ElementsAre("IN1", "IN2", "IN3", "IN4"));
    EXPECT_TRUE(Checked(2444)); // the options keep their state
    // The switch's byte holds the mode in the upper four bits and the options in the lower. The
    // expected 0101 comes from index 5 with option 2, bit 1, still set, and index 6 gives 0110
    // before unchecking option 2 clears bit 1.
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x0EC, {0b0101'0010})));
    Choose(2442, 6);
    EXPECT_THAT(OptionsShown(1), ElementsAre("SHOW", "CUT"));
    link.ClearSent();
    Click(2443 + 1); // option 2 off
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x0EC, {0b0110'0000})));
}

TEST_F(ExtensionModulePageTest, ButtonsSendDoorLightAndResetRequests) {
    const std::vector<std::pair<int, Bytes>> buttons{
        {2314, RequestFrame(0x54, {1, 0})},        {2315, RequestFrame(0x54, {1, 1})},
        {2337, RequestFrame(0x53, {1, 0x3F, 63})}, {2348, RequestFrame(0x53, {2, 0x3F, 0})},
        {2409, RequestFrame(0x40, {0x12})},
    };
    for (const auto& [id, frame] : buttons) {
        link.ClearSent();
        Click(id);
        EXPECT_THAT(link.Frames(), ElementsAre(frame)) << id;
        // Each button sends exactly one request with a 1000 ms timeout, unlike the 300 ms of a
        // light box number write.
        EXPECT_EQ(link.sent[0].timeoutMs, 1000u) << id;
    }
    // Door #2 starts unused, so its buttons are disabled until it is checked.
    Click(2321); // door #2 used: its buttons come on
    link.ClearSent();
    Click(2325);
    EXPECT_THAT(link.Frames(), ElementsAre(RequestFrame(0x54, {2, 2})));
}

TEST_F(ExtensionModulePageTest, LampsAndTipsFollowTheStatusRecords) {
    EXPECT_EQ(LampOf(2308)->State(), LampState::On);
    EXPECT_EQ(LampOf(2313)->State(), LampState::On); // door #1 used and open
    EXPECT_EQ(LampOf(2323)->State(), LampState::Off); // door #2 not used

    link.image[850] = 0x80;                  // module fault
    link.image[kDoorRecord + 2] = 0x02;      // door #1 locked
    link.image[kLightRecords + 2] = 0x21;    // box #1 has outputs on
    link.image[kLightRecords + 4] = 0x3F;    // box #2 too
    link.image[kLightRecords + 1] = 0x02;    // box #2: switch box fault
    // ShowStatus redraws the lamps from these image bytes alone, without sending any request.
    P().ShowStatus();
    EXPECT_EQ(LampOf(2308)->State(), LampState::Fault);
    EXPECT_EQ(LampOf(2313)->State(), LampState::Off);
    EXPECT_EQ(LampOf(2336)->State(), LampState::On);
    EXPECT_EQ(LampOf(2346)->State(), LampState::Fault);
    EXPECT_EQ(LampOf(2346)->toolTip(), "Switch box fault");

    link.image[kDoorRecord + 1] = 0b0000'0101; // door #1: communication pack fault
    link.image[kLightRecords + 1] = 0xFF;      // the light module itself
    // A door fault turns its lamp to Fault with the matching tip. 0xFF in the light module's byte
    // faults every used box with one shared tip, while the unused box #3 stays off.
    P().ShowStatus();
    EXPECT_EQ(LampOf(2313)->State(), LampState::Fault);
    EXPECT_EQ(LampOf(2313)->toolTip(), "Communication pack fault");
    for (int k : {0, 1, 3}) {
        EXPECT_EQ(LampOf(2336 + 10 * k)->State(), LampState::Fault) << k;
        EXPECT_EQ(LampOf(2336 + 10 * k)->toolTip(), "Light module fault") << k;
    }
    EXPECT_EQ(LampOf(2356)->State(), LampState::Off); // box #3 is not used
    link.image[kDoorRecord + 1] = 0b0000'0001;
    UseInstalledLanguage("Korean");
    // Reloading captions retranslates the tips already shown without another ShowStatus.
    P().LoadCaptions();
    EXPECT_EQ(LampOf(2313)->toolTip(), QStringLiteral("연동기 오류"));
    EXPECT_EQ(LampOf(2346)->toolTip(), QStringLiteral("조명모듈 오류"));

    link.image[kDoorRecord + 1] = 0;
    // With the fault byte cleared the door lamp loses its tip; nothing in the whole test sends a
    // request.
    P().ShowStatus();
    EXPECT_EQ(LampOf(2313)->toolTip(), "");
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(ExtensionModulePageTest, TheSecondUnitNamesItselfAfterTheModulesText) {
    const std::u16string name = u"RQ-MOD";
    // The second unit's name and four version bytes are copied into the link's info; the label
    // joins the module caption, the name and the dotted version.
    std::copy(name.begin(), name.end(), link.linkInfo.name2);
    const uint8_t version[4] = {2, 1, 0, 7};
    std::copy(version, version + 4, link.linkInfo.version2);
    P().ShowSecondUnit();
    EXPECT_EQ(W<QLabel>(2307)->text(), "Extension module  (RQ-MOD   firmware V2.1.0.7)");
}

TEST_F(ExtensionModulePageTest, ASecondUnitConnectedDirectlyIsAlwaysUsed) {
    Set("ext.module.used", "off");
    // Address 0x12 is the one the identity request targets. Connected there, the page disables the
    // module box and hides the controls 2507, 2508 and 2409. It also enables the rows although the
    // setting is off.
    link.linkInfo.address = 0x12;
    P().Refresh();
    EXPECT_FALSE(Enabled(2304));
    for (int id : {2507, 2508, 2409}) EXPECT_FALSE(Shown(id)) << id;
    EXPECT_TRUE(Enabled(2311));
    EXPECT_TRUE(Enabled(2333)); // the rows are enabled as if the module were used
    EXPECT_TRUE(Enabled(2506));
}

TEST_F(ExtensionModulePageTest, WithoutAConsoleTheSettingsStayAndTheLampsGoDark) {
    std::map<int, bool> checked;
    for (int id : {2304, 2311, 2331, 2341}) checked[id] = Checked(id);
    ASSERT_TRUE(std::any_of(checked.begin(), checked.end(), [](const auto& box) { return box.second; }));
    // Address 0 means no console on the link: the checkboxes keep their states, the lamps go Off,
    // and a light button sends no request.
    link.linkInfo.address = 0;
    P().Refresh();
    for (const auto& [id, was] : checked) EXPECT_EQ(Checked(id), was) << id;
    for (int id : {2308, 2313, 2336}) EXPECT_EQ(LampOf(id)->State(), LampState::Off) << id;
    Click(2337);
    EXPECT_TRUE(link.sent.empty());
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
