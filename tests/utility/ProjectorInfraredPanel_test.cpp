// The infrared remote panel on the projector 1 page: the learned-code marks and function columns
// from the image, the function controls of the selected row, the words and bits a change writes, and
// the learn, erase and test commands.

#include "utility/pages/av/ProjectorInfraredPanel.h"

#include "protocol/FrameCodec.h"
#include "protocol/schema/FieldCodec.h"
#include "protocol/schema/Schema.h"
#include "support/QtApp.h"
#include "support/RecordingLink.h"
#include "utility/Language.h"
#include "utility/controls/CheckList.h"
#include "utility/controls/DecimalSpinBox.h"
#include "utility/pages/av/ProjectorPage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace zep::test {
namespace {

using testing::ElementsAre;

class ProjectorInfraredPanelTest : public testing::Test {
protected:
    void SetUp() override {
        TestApp();
        const char* bin = std::getenv("ZEP_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        SetCurrentLanguageFile(QString::fromStdString(
            (std::filesystem::path(bin) / "language" / "utility" / "English.ini").string()));
        link.linkInfo.address = 0x11;
        link.linkInfo.version1[0] = 2;
        link.linkInfo.version1[2] = 3;
        link.image[16] = 0x11;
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
        function.SetUdpLink(&link);
        page = std::make_unique<ProjectorPage>(function, 0);
        page->resize(1100, 900);
        page->show();
        page->LoadCaptions();
        Panel().confirm = [this](QWidget*, const char* key) {
            questions.push_back(key);
            return answer;
        };
    }
    void TearDown() override { SetCurrentLanguageFile({}); }

    void Set(std::string_view name, int64_t value) {
        ASSERT_TRUE(schema::SetNumber(link.image.data(), schema::Find(name), value)) << name;
    }
    void Learn(int func, int slot, uint8_t firstByte) {
        link.image[schema::ImageOffset(
            {schema::Get("projector1.ir.learned.{}"), static_cast<uint16_t>(4 * func + slot)})] = firstByte;
    }
    ProjectorInfraredPanel& Panel() { return *page->InfraredPanel(); }
    CheckList& List() { return *page->controlAs<CheckList>(9003); }
    QAbstractButton& Button(int id) { return *page->controlAs<QAbstractButton>(id); }
    QComboBox& Combo(int id) { return *page->controlAs<QComboBox>(id); }
    void ClickRow(int row) {
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {},
                          List().visualItemRect(List().topLevelItem(row)).center());
    }
    void Choose(int id, int value) {
        const int index = Combo(id).findData(value);
        ASSERT_GE(index, 0);
        Combo(id).setCurrentIndex(index);
        emit Combo(id).activated(index);
    }
    QStringList Row(int row) {
        QStringList texts;
        for (int column = 0; column < 7; ++column)
            texts << List().Text(row, column);
        return texts;
    }

    RecordingLink link;
    ConsoleFunctions function;
    std::unique_ptr<ProjectorPage> page;
    std::vector<std::string> questions;
    bool answer = true;
};

TEST_F(ProjectorInfraredPanelTest, MarksAndColumnsShowTheImage) {
    EXPECT_TRUE(Panel().isVisible());
    EXPECT_EQ(Row(0), (QStringList{"Power ON", "O", "X", "O", "", "No long press", "1.0 s"}));
    EXPECT_EQ(Row(1), (QStringList{"Power OFF", "X", "", "", "", "Hold (1.5 s)", ""}));
    // A long-press type the console never stores leaves the columns as they were.
    const size_t word = schema::ImageOffset(schema::Find("projector1.ir.power_off.long_press"));
    link.image[word] = static_cast<uint8_t>((link.image[word] & 0x0F) | 0x30);
    Panel().Refresh();
    EXPECT_EQ(Row(1)[5], QStringLiteral("Hold (1.5 s)"));
    EXPECT_EQ(page->controlAs<QSpinBox>(9034)->value(), -5);
    EXPECT_EQ(page->controlAs<QSpinBox>(9038)->value(), 40);
    EXPECT_EQ(page->controlAs<QLineEdit>(9042)->text(), QStringLiteral("1.2"));
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(ProjectorInfraredPanelTest, TheSelectedRowShowsItsFunction) {
    ClickRow(2); // picture cut: no input function
    EXPECT_EQ(Panel().SelectedFunction(), 2);
    EXPECT_TRUE(List().IsChecked(2));
    EXPECT_FALSE(page->control(9022)->isVisible());
    EXPECT_FALSE(Button(9014).isEnabled()); // one code: only IR 1
    EXPECT_FALSE(Combo(9011).isEnabled());

    ClickRow(5); // input 2
    EXPECT_FALSE(List().IsChecked(2));
    EXPECT_TRUE(page->control(9022)->isVisible());
    EXPECT_FALSE(Button(9022).isChecked()); // PC uses input 1
    EXPECT_TRUE(Button(9023).isChecked());
    EXPECT_FALSE(Button(9024).isChecked());
    EXPECT_TRUE(Button(9025).isChecked());

    ClickRow(0);
    EXPECT_EQ(Combo(9009).currentText(), QStringLiteral("3"));
    EXPECT_EQ(Combo(9011).currentText(), QStringLiteral("1.0"));
    EXPECT_TRUE(Button(9015).isEnabled());
    EXPECT_FALSE(Button(9016).isEnabled());
    EXPECT_FALSE(Combo(9006).isEnabled()); // no long press, no time
    EXPECT_EQ(Combo(9006).currentIndex(), -1);
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(ProjectorInfraredPanelTest, ChangesWriteTheSelectedFunctionsWord) {
    ClickRow(0);
    Choose(9009, 0); // one code
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x11F, {0x00, 0x01})));
    EXPECT_FALSE(Button(9014).isEnabled());
    EXPECT_FALSE(Combo(9011).isEnabled());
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
    QTest::mouseClick(&Button(9022), Qt::LeftButton);
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x11D, {0x24, 0x20})));
    QTest::mouseClick(&Button(9022), Qt::LeftButton);
    EXPECT_EQ(link.Frames().back(), WriteRequestFrame(0x11D, {0x20, 0x20}));
}

TEST_F(ProjectorInfraredPanelTest, LearnEraseClearAndTestSendTheirCommands) {
    ClickRow(3); // picture show
    Choose(9009, 2);
    link.ClearSent();
    QTest::mouseClick(&Button(9015), Qt::LeftButton); // IR 3
    QTest::mouseClick(&Button(9018), Qt::LeftButton);
    QTest::mouseClick(&Button(9019), Qt::LeftButton);
    QTest::mouseClick(&Button(9017), Qt::LeftButton);
    EXPECT_THAT(link.Frames(), ElementsAre(RequestFrame(0x60, {0x01, 0x44}), RequestFrame(0x60, {0x02, 0x44}),
                                           RequestFrame(0x5A, {0xA1})));

    link.ClearSent();
    answer = false;
    QTest::mouseClick(&Button(9002), Qt::LeftButton);
    EXPECT_TRUE(link.sent.empty());
    answer = true;
    QTest::mouseClick(&Button(9002), Qt::LeftButton);
    EXPECT_THAT(questions, ElementsAre("IDS_MSG_PIR_CLEAR_ALL", "IDS_MSG_PIR_CLEAR_ALL"));
    ASSERT_EQ(link.sent.size(), 8u);
    for (uint8_t f = 0; f < 8; ++f)
        EXPECT_EQ(link.sent[f].bytes, RequestFrame(0x60, {0x02, static_cast<uint8_t>((f + 1) << 4 | 0x0F)}))
            << int(f);
}

TEST_F(ProjectorInfraredPanelTest, OutputValuesAreWrittenFromTheirEdits) {
    page->controlAs<QSpinBox>(9038)->stepUp();
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x118, {41})));
    EXPECT_EQ(link.sent[0].timeoutMs, 300u);
    link.ClearSent();
    // The processing time is the RS-232 panel's transmit wait: one byte, two views.
    page->controlAs<DecimalSpinBox>(9043)->StepBy(-4);
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x1A6, {8})));
}

TEST_F(ProjectorInfraredPanelTest, OldFirmwareHasNoProcessingTimeAndNoConsoleNoCommands) {
    link.linkInfo.version1[2] = 2;
    Panel().Refresh();
    EXPECT_FALSE(page->control(9042)->isEnabled());
    ClickRow(0);
    link.linkInfo.address = 0;
    Panel().Refresh();
    for (int id : {9018, 9019, 9017, 9002})
        QTest::mouseClick(&Button(id), Qt::LeftButton);
    ClickRow(4);
    EXPECT_TRUE(link.sent.empty());
    EXPECT_TRUE(questions.empty());
}

} // namespace
} // namespace zep::test
