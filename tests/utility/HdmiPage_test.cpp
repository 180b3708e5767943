// The HDMI page: which groups each model offers (a table), what a user change writes byte by byte,
// item texts and values from the language file, and that filling the page never writes.

#include "utility/pages/av/HdmiPage.h"

#include "common/DebugLog.h"
#include "support/PageTest.h"

#include <QComboBox>
#include <QLabel>

#include <ostream>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

using testing::ElementsAre;

// The model byte (image 865) whose model code is `code`.
uint8_t ModelByte(int code) { return static_cast<uint8_t>(((code & 0x20) << 2) | ((code & 0x18) << 2) | (code & 7)); }

int VideoList(int mode, int output) { return 10214 + 5 * mode + output; }

class HdmiPageTest : public PageTest<HdmiPage> {
protected:
    HdmiPageTest() : PageTest(Opening::ByTest) {} // each test opens the page of its model

    void Seed() override {
        link.image[At(2)] = 0b1'011'0010;  // colour 1, output #1 shows input #3, resolution 2
        link.image[At(13)] = 0xC5;         // audio 6 (selected device), display 0, port 2 resolution 5
        link.image[At(15)] = 0xF1;         // lamp off after system off; other bits set
        for (uint32_t mode = 0; mode < 4; ++mode) {
            link.image[At(64 + 6 * mode)] = 0b11'100'011; // output #4 IN #4, output #3 IN #3
            link.image[At(65 + 6 * mode)] = 0b11'000'010; // output #2 CUT, output #1 IN #2
            link.image[At(66 + 6 * mode)] = static_cast<uint8_t>(1 + mode);
        }
    }
    void TearDown() override {
        PageTest::TearDown();
        SetDebugLogEnabled(false);
    }

    HdmiPage& OpenModel(int model) {
        SetModelByte(ModelByte(model));
        return Open();
    }
    QComboBox& List(int id) { return *W<QComboBox>(id); }
    // A language file of our own: English with some entries replaced.
    void UseEnglishWith(const std::string& key, const std::string& value) {
        std::string text = testing_support::ReadFile(LanguageFile("English"));
        const size_t line = text.find("\n" + key + "=");
        ASSERT_NE(line, std::string::npos) << key;
        const size_t end = text.find('\n', line + 1);
        text.replace(line + 1, end - line - 1, key + "=" + value);
        testing_support::WriteFile(data.File("Test.ini"), text);
        SetCurrentLanguageFile(QString::fromStdString(data.File("Test.ini")));
    }
};

// ---- The model rules.

struct ModelCase {
    int model;
    int videoItems;            // items of a matrix video list
    int usableOutputs;         // matrix outputs whose lists are enabled
    bool hdmiAudio;            // the audio radios are usable
    bool matrixResolution;     // the matrix-model resolution radios are usable
    bool fourthResolution;     // ... and the fourth one is there
    const char* resolutionLabel;
    bool port1;                // the output port 1 list is usable
    int port1Items;            // a model without port items shows only the stored value, marked
    bool port2;                // the output port 2 list is usable
    bool output1;              // what output #1 shows
    bool colour;
};

void PrintTo(const ModelCase& c, std::ostream* out) { *out << "model " << c.model; }

class HdmiModelRules : public HdmiPageTest, public testing::WithParamInterface<ModelCase> {};

TEST_P(HdmiModelRules, OfferWhatTheModelHas) {
    const ModelCase& c = GetParam();
    OpenModel(c.model);
    EXPECT_EQ(List(VideoList(0, 0)).count(), c.videoItems);
    for (int output = 0; output < 4; ++output)
        EXPECT_EQ(Enabled(VideoList(2, output)), output < c.usableOutputs) << "output " << output + 1;
    EXPECT_EQ(Enabled(10218), c.usableOutputs > 0) << "audio list";
    EXPECT_EQ(Enabled(10206), c.usableOutputs == 4) << "OUT #4 title";
    EXPECT_EQ(Enabled(10108), c.hdmiAudio);
    EXPECT_EQ(Enabled(1962), c.matrixResolution);
    EXPECT_EQ(Shown(1965), c.fourthResolution);
    EXPECT_EQ(W<QLabel>(10112)->text(), LangText(c.resolutionLabel));
    EXPECT_EQ(Enabled(2131), c.port1);
    EXPECT_EQ(List(2131).count(), c.port1Items);
    EXPECT_EQ(Enabled(2133), c.port2);
    EXPECT_EQ(Enabled(2122), c.output1);
    EXPECT_EQ(Enabled(1959), c.colour);
    EXPECT_FALSE(Shown(2135)); // the audio output port is never offered
    EXPECT_FALSE(Shown(1957)); // the display list needs the debug log
    EXPECT_TRUE(Enabled(2283));
    EXPECT_TRUE(Checked(2284));
    EXPECT_TRUE(link.sent.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Models, HdmiModelRules,
    testing::Values(
        //       model items outs audio  matrix 4th    label                       port1 items port2  out#1  colour
        ModelCase{40, 6, 4, true, true, false, "IDC_STATIC_HDMI4_EDID_E4", false, 1, false, false, false},
        ModelCase{36, 4, 3, false, true, true, "IDC_STATIC_HDMI4_EDID_D1", false, 4, false, false, false},
        ModelCase{32, 0, 0, true, false, false, "IDC_STATIC_HDMI4_EDID_E4", true, 10, true, true, true},
        ModelCase{1, 0, 0, false, false, false, "IDC_STATIC_HDMI4_EDID_E4", true, 8, false, true, false},
        ModelCase{33, 0, 0, false, false, false, "IDC_STATIC_HDMI4_EDID_E4", true, 8, false, true, false},
        ModelCase{5, 0, 0, false, false, false, "IDC_STATIC_HDMI4_EDID_AT", true, 11, false, false, false},
        ModelCase{34, 0, 0, false, false, false, "IDC_STATIC_HDMI4_EDID_AT", true, 11, false, false, false},
        ModelCase{8, 0, 0, false, false, false, "IDC_STATIC_HDMI4_EDID_E4", true, 1, false, false, false}),
    [](const testing::TestParamInfo<ModelCase>& param) { return "Model" + std::to_string(param.param.model); });

TEST_F(HdmiPageTest, TheFourOutputMatrixShowsTheStoredRouting) {
    OpenModel(40);
    EXPECT_EQ(List(VideoList(1, 0)).currentText(), QStringLiteral("IN #2"));
    EXPECT_EQ(List(VideoList(1, 1)).currentText(), QStringLiteral("CUT"));
    EXPECT_EQ(List(VideoList(1, 3)).currentText(), QStringLiteral("IN #4"));
    EXPECT_EQ(List(10223).currentText(), QStringLiteral("IN #1")); // mode 2's audio: value 2
    EXPECT_TRUE(Checked(10109));
    EXPECT_TRUE(Checked(1964)); // resolution 2
    // A screen reader tells the twenty lists apart by their mode and column.
    P().NameControls();
    EXPECT_EQ(List(VideoList(1, 3)).accessibleName(), QStringLiteral("MODE #2, OUT #4"));
    EXPECT_EQ(List(10223).accessibleName(), QStringLiteral("MODE #2, AUDIO"));
}

TEST_F(HdmiPageTest, TheThreeOutputMatrixLeavesTheFourthColumnEmptyAndOffersAFourthResolution) {
    OpenModel(36);
    for (int mode = 0; mode < 4; ++mode) {
        EXPECT_EQ(List(VideoList(mode, 3)).currentIndex(), -1);
        EXPECT_EQ(List(VideoList(mode, 2)).currentText(), QStringLiteral("IN #3"));
    }
    // CUT is no item here: the list shows the stored value as not valid.
    EXPECT_THAT(List(VideoList(0, 1)).currentText().toStdString(), testing::EndsWith("(not valid)"));
    EXPECT_TRUE(Shown(1965));
    EXPECT_TRUE(Checked(10109)); // shown, though not usable
}

TEST_F(HdmiPageTest, TwoPortModelShowsItsAudioAndPortTwoAndWritesTheAudioBitsAlone) {
    OpenModel(32);
    EXPECT_TRUE(Checked(10109));
    EXPECT_EQ(List(2133).currentData().toInt(), 5);
    EXPECT_EQ(List(2131).currentData().toInt(), 2);
    EXPECT_TRUE(Checked(2125)); // input #3
    EXPECT_EQ(List(1959).currentData().toInt(), 1);
    Click(10108);
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(13, {0x05})));
    EXPECT_EQ(link.sent[0].timeoutMs, 1000u);
}

TEST_F(HdmiPageTest, EveryUserChangeWritesItsOneByte) {
    OpenModel(32);
    Click(2283); // lamp always on
    Click(2127); // output #1: multiview
    Choose(2131, QStringLiteral("1280x720 60Hz"));      // value 8
    Choose(2133, QStringLiteral("Auto (display EDID)"));
    Choose(1959, QStringLiteral("RGB"));
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(15, {0xF0}), WriteRequestFrame(2, {0b1'101'0010}),
                                           WriteRequestFrame(2, {0b1'101'1000}), WriteRequestFrame(13, {0xC0}),
                                           WriteRequestFrame(2, {0b0'101'1000})));
}

TEST_F(HdmiPageTest, NoSelForOutputTwoOfModeThreeWritesAddress77) {
    OpenModel(40);
    Choose(VideoList(2, 1), QStringLiteral("NO SEL"));
    Choose(10228, QStringLiteral("OUT #1 Interlocking"));
    Click(1962);
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(77, {0b11'111'010}), WriteRequestFrame(78, {1}),
                                           WriteRequestFrame(2, {0b1'011'0000})));
}

TEST_F(HdmiPageTest, AShortLanguageEntryKeepsTheBuiltInTextsOfTheMissingItems) {
    UseEnglishWith("IDC_COMBO_HDMI4_MODE_VIDEO", "Off|First|Second");
    OpenModel(40);
    QStringList items;
    for (int i = 0; i < List(VideoList(0, 0)).count(); ++i) items << List(VideoList(0, 0)).itemText(i);
    EXPECT_EQ(items, (QStringList{"Off", "First", "Second", "IN #3", "IN #4", "NO SEL"}));
}

TEST_F(HdmiPageTest, AnItemValueWiderThanItsFieldKeepsOnlyTheFieldsBits) {
    UseEnglishWith("IDC_COMBO_HDMI_EDID_E2", "0:Auto|20:Twenty");
    OpenModel(32);
    EXPECT_EQ(List(2131).findText(QStringLiteral("Twenty")), -1); // port 1 offers values up to 14
    Choose(2133, QStringLiteral("Twenty"));
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(13, {0xC4}))); // 20 & 0x0F; bits 4-7 kept
}

TEST_F(HdmiPageTest, TheDisplayListIsAServiceSettingOfTheTwoPortModel) {
    SetDebugLogEnabled(true);
    OpenModel(32);
    EXPECT_TRUE(Shown(1957));
    EXPECT_EQ(List(1957).currentData().toInt(), 0);
    OpenModel(40);
    EXPECT_FALSE(Shown(1957));
}

TEST_F(HdmiPageTest, RefreshAndLanguageChangesNeverWrite) {
    OpenModel(40);
    for (const char* language : {"Korean", "English"}) {
        UseInstalledLanguage(language);
        P().LoadCaptions();
        P().Refresh();
    }
    EXPECT_EQ(List(VideoList(1, 0)).currentText(), QStringLiteral("IN #2"));
    Settle();
    EXPECT_TRUE(link.sent.empty());
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
