// The infrared remote panel on the projector 1 page: the learned-code marks and function columns
// from the image, the function controls of the selected row, the words and bits a change writes, and
// the learn, erase and test commands.

#include "utility/pages/av/ProjectorInfraredPanel.h"

#include "support/PageTest.h"
#include "utility/controls/CheckList.h"
#include "utility/controls/DecimalSpinBox.h"
#include "utility/controls/OutsideMark.h"
#include "utility/pages/av/ProjectorPage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

using testing::ElementsAre;

// The panel lives on the projector 1 page, which shows it when the projector is controlled by infrared.
class ProjectorInfraredPanelTest : public PageTest<ProjectorPage> {
protected:
    ProjectorInfraredPanelTest() : PageTest(Opening::ByTest) {}

    void SetUp() override {
        PageTest::SetUp();
        Open(0);
    }
    void Seed() override {
        SetFirmware({2, 0, 3, 0});
        link.image[kImgUnitKind] = 0x11;
        Set("projector1.method", 0);
        // Power on: three codes (slots 1 and 3 learnt), 1.0 s apart, no long press.
        Set("projector1.ir.power_on.codes", 2);
        Set("projector1.ir.power_on.interval", 1);
        Learn(0, 0, 0x01);
        Learn(0, 2, 0x7E);
        Learn(0, 1, 0xFF); // erased
        // Power off: one code, held for 1.5 s.
        Set("projector1.ir.power_off.long_press", 1);
        Set("projector1.ir.power_off.long_press_time", 2);
        // Input 2 is used in the LAPTOP and AUX2 modes.
        Set("projector1.ir.input.laptop", 2);
        Set("projector1.ir.input.aux2", 2);
        Set("projector1.ir.input.pc", 1);
        Set("projector1.ir.offset", -5);
        Set("projector1.ir.duty", 40);
        Set("projector1.ir.processing_time", 12);
    }
    void Prepare(ProjectorPage& page) override {
        page.resize(1100, 900);
        page.InfraredPanel()->confirm = [this](QWidget*, const char* key) {
            questions.push_back(key);
            return answer;
        };
    }

    void Learn(int func, int slot, uint8_t firstByte) {
        link.image[schema::ImageOffset(
            {schema::Get("projector1.ir.learned.{}"), static_cast<uint16_t>(4 * func + slot)})] = firstByte;
    }
    ProjectorInfraredPanel& Panel() { return *P().InfraredPanel(); }
    CheckList& List() { return *W<CheckList>(9003); }
    void ClickRow(int row) { ClickRowOn(P(), 9003, row); }
    QStringList Row(int row) {
        QStringList texts;
        for (int column = 0; column < 7; ++column)
            texts << List().Text(row, column);
        return texts;
    }

    std::vector<std::string> questions;
    bool answer = true;
};

TEST_F(ProjectorInfraredPanelTest, MarksAndColumnsShowTheImage) {
    EXPECT_TRUE(Panel().isVisible());
    EXPECT_EQ(Row(0), (QStringList{"Power ON", "O", "X", "O", "", "No long press", "1.0 s"}));
    EXPECT_EQ(Row(1), (QStringList{"Power OFF", "X", "", "", "", "Hold (1.5 s)", ""}));
    // A long-press type the console never stores leaves the columns as they were.
    uint8_t& word = Byte("projector1.ir.power_off.long_press");
    word = static_cast<uint8_t>((word & 0x0F) | 0x30);
    Panel().Refresh();
    EXPECT_EQ(Row(1)[5], QStringLiteral("Hold (1.5 s)"));
    EXPECT_EQ(W<QSpinBox>(9034)->value(), -5);
    EXPECT_EQ(W<QSpinBox>(9038)->value(), 40);
    EXPECT_EQ(W<QLineEdit>(9042)->text(), QStringLiteral("1.2"));
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(ProjectorInfraredPanelTest, TheSelectedRowShowsItsFunction) {
    ClickRow(2); // picture cut: no input function
    EXPECT_EQ(Panel().SelectedFunction(), 2);
    EXPECT_TRUE(List().IsChecked(2));
    EXPECT_FALSE(Shown(9022));
    EXPECT_FALSE(Enabled(9014)); // one code: only IR 1
    EXPECT_FALSE(Enabled(9011));

    ClickRow(5); // input 2
    EXPECT_FALSE(List().IsChecked(2));
    EXPECT_TRUE(Shown(9022));
    EXPECT_FALSE(Checked(9022)); // PC uses input 1
    EXPECT_TRUE(Checked(9023));
    EXPECT_FALSE(Checked(9024));
    EXPECT_TRUE(Checked(9025));

    ClickRow(0);
    EXPECT_EQ(Text(9009), QStringLiteral("3"));
    EXPECT_EQ(Text(9011), QStringLiteral("1.0"));
    EXPECT_TRUE(Enabled(9015));
    EXPECT_FALSE(Enabled(9016));
    EXPECT_FALSE(Enabled(9006)); // no long press, no time
    EXPECT_EQ(W<QComboBox>(9006)->currentIndex(), -1);
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(ProjectorInfraredPanelTest, ChangesWriteTheSelectedFunctionsWord) {
    ClickRow(0);
    Choose(9009, 0); // one code
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x11F, {0x00, 0x01})));
    EXPECT_FALSE(Enabled(9014));
    EXPECT_FALSE(Enabled(9011));
    EXPECT_EQ(Row(0)[2], QString()); // the marks follow
    link.ClearSent();

    ClickRow(1);
    Choose(9005, 2); // repeat ...
    Choose(9006, 9); // ... for 5.0 s
    EXPECT_THAT(link.Frames(),
                ElementsAre(WriteRequestFrame(0x121, {0x22, 0x00}), WriteRequestFrame(0x121, {0x29, 0x00})));
    EXPECT_EQ(Row(1)[5], QStringLiteral("Repeat (5.0 s)"));
    link.ClearSent();

    ClickRow(7); // input 4 for the PC mode
    Click(9022);
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x11D, {0x24, 0x20})));
    Click(9022);
    EXPECT_EQ(link.Frames().back(), WriteRequestFrame(0x11D, {0x20, 0x20}));
}

TEST_F(ProjectorInfraredPanelTest, LearnEraseClearAndTestSendTheirCommands) {
    ClickRow(3); // picture show
    Choose(9009, 2);
    link.ClearSent();
    Click(9015); // IR 3
    Click(9018);
    Click(9019);
    Click(9017);
    EXPECT_THAT(link.Frames(), ElementsAre(RequestFrame(0x60, {0x01, 0x44}), RequestFrame(0x60, {0x02, 0x44}),
                                           RequestFrame(0x5A, {0xA1})));

    link.ClearSent();
    answer = false;
    Click(9002);
    EXPECT_TRUE(link.sent.empty());
    answer = true;
    Click(9002);
    EXPECT_THAT(questions, ElementsAre("IDS_MSG_PIR_CLEAR_ALL", "IDS_MSG_PIR_CLEAR_ALL"));
    ASSERT_EQ(link.sent.size(), 8u);
    for (uint8_t f = 0; f < 8; ++f)
        EXPECT_EQ(link.sent[f].bytes, RequestFrame(0x60, {0x02, static_cast<uint8_t>((f + 1) << 4 | 0x0F)}))
            << int(f);
}

TEST_F(ProjectorInfraredPanelTest, OutputValuesAreWrittenFromTheirEdits) {
    W<QSpinBox>(9038)->stepUp();
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x118, {41})));
    EXPECT_EQ(link.sent[0].timeoutMs, 300u);
    link.ClearSent();
    // The processing time is the RS-232 panel's transmit wait: one byte, two views.
    W<DecimalSpinBox>(9043)->StepBy(-4);
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x1A6, {8})));
}

// Typed numbers beyond the range become its nearest bound, never the digits that fit (12 of 120);
// the processing time takes any number, truncated to tenths.
TEST_F(ProjectorInfraredPanelTest, TypedOutputValuesAreClampedAndTruncated) {
    struct Case {
        int id;
        const char* typed;
        QString shown;
        Bytes written; // at 0x117 (offset), 0x118 (duty) or 0x1A6 (processing time)
        uint32_t address;
    };
    const Case cases[] = {
        {9038, "120", "90", {90}, 0x118},    {9038, "5", "10", {10}, 0x118},
        {9034, "-70", "-50", {0xCE}, 0x117}, {9042, "2.57", "2.5", {25}, 0x1A6},
        {9042, "15", "10.0", {100}, 0x1A6},
    };
    for (const Case& c : cases) {
        link.ClearSent();
        QWidget* edit = P().control(c.id);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(Text(c.id), c.shown) << c.typed;
        EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(c.address, c.written))) << c.typed;
    }
}

// A duty of 0 is no duty the panel offers: it shows 0, marked, and nothing is written until the user
// changes it; the first step goes to the nearest bound.
TEST_F(ProjectorInfraredPanelTest, ADutyOutsideItsRangeIsShownAsItIs) {
    Byte("projector1.ir.duty") = 0;
    P().Refresh();
    EXPECT_EQ(Text(9038), QStringLiteral("0"));
    EXPECT_TRUE(HasOutsideMark(P().control(9038)));
    EXPECT_THAT(P().control(9038)->toolTip().toStdString(), testing::HasSubstr("0"));
    Settle();
    EXPECT_TRUE(link.sent.empty());
    W<QSpinBox>(9038)->stepUp();
    EXPECT_EQ(Text(9038), QStringLiteral("10"));
    EXPECT_FALSE(HasOutsideMark(P().control(9038)));
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x118, {10})));
}

TEST_F(ProjectorInfraredPanelTest, OldFirmwareHasNoProcessingTimeAndNoConsoleNoCommands) {
    SetFirmware({2, 0, 2, 0});
    Panel().Refresh();
    EXPECT_FALSE(Enabled(9042));
    ClickRow(0);
    link.linkInfo.address = 0;
    Panel().Refresh();
    for (int id : {9018, 9019, 9017, 9002})
        Click(id);
    ClickRow(4);
    EXPECT_TRUE(link.sent.empty());
    EXPECT_TRUE(questions.empty());
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
