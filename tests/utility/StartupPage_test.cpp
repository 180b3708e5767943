// The start-up page: real widgets clicked, the frames handed to the link checked byte by byte.

#include "utility/pages/system/StartupPage.h"

#include "protocol/FrameCodec.h"
#include "support/QtApp.h"
#include "support/RecordingLink.h"

#include <QAbstractButton>
#include <QSpinBox>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace zep::test {
namespace {

// Console address a of the block at 0x000 lives at image offset a + 16.
constexpr size_t At(uint32_t address) { return address + 16; }

class StartupPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        link.linkInfo.address = 0x11;
        SetFirmware({2, 0, 3, 4});
        link.image[At(1)] = 0b1110'0101; // beep on, power-on state 0, bits 5-7 set
        link.image[At(3)] = 0b0001'1011;
        link.image[At(4)] = 0b0000'0110;
        link.image[At(6)] = 0b0000'1000; // sensor switches the system power
        link.image[At(7)] = 0x5A;
        link.image[At(14)] = 0b1010'0111; // delay 7 s, upper bits 101
        function.SetUdpLink(&link);
        page_ = std::make_unique<StartupPage>(function);
        Page().show();
        Page().Refresh();
    }
    StartupPage& Page() { return *page_; }
    void SetFirmware(Bytes version) { std::copy(version.begin(), version.end(), link.linkInfo.version1); }
    QAbstractButton& Button(int id) { return *Page().controlAs<QAbstractButton>(id); }
    void Click(int id) { QTest::mouseClick(&Button(id), Qt::LeftButton); }

    RecordingLink link;
    ConsoleFunctions function;
    std::unique_ptr<StartupPage> page_; // made once the application exists
};

TEST_F(StartupPageTest, RefreshFillsEveryControlFromTheImage) {
    EXPECT_TRUE(Page().IsReady());
    EXPECT_TRUE(Button(1811).isChecked());
    EXPECT_FALSE(Button(1821).isChecked());
    EXPECT_TRUE(Button(2112).isChecked());
    // USB hosts 0b00'01'10'11: AUX#2 last used, AUX#1 PC, LAPTOP LAPTOP, PC 3 (no button).
    EXPECT_TRUE(Button(2175).isChecked());
    EXPECT_TRUE(Button(2172).isChecked());
    EXPECT_TRUE(Button(2169).isChecked());
    for (int id : {2163, 2164, 2165}) EXPECT_FALSE(Button(id).isChecked()) << id;
    // Audio inputs 0b01'10: PC input #2, LAPTOP input #1.
    EXPECT_TRUE(Button(2145).isChecked());
    EXPECT_TRUE(Button(2148).isChecked());
    EXPECT_EQ(Page().controlAs<QSpinBox>(2117)->value(), 7);
    EXPECT_TRUE(Button(2191).isChecked());
    EXPECT_TRUE(Button(2192).isEnabled());
    EXPECT_TRUE(link.sent.empty()); // filling the controls writes nothing back
}

TEST_F(StartupPageTest, StartModeTwoChangesOnlyItsBitsAndSendsOneByte) {
    Click(2114);
    EXPECT_EQ(link.image[At(1)], 0b1111'0101);
    EXPECT_THAT(link.Frames(), testing::ElementsAre(WriteRequestFrame(1, {0b1111'0101})));
    EXPECT_EQ(link.sent[0].timeoutMs, 1000u);
}

TEST_F(StartupPageTest, UsbLaptopOfAux2SetsBits6And7Only) {
    Click(2163 + 4 * 3 + 2);
    EXPECT_EQ(link.image[At(3)], 0b1001'1011);
    EXPECT_THAT(link.Frames(), testing::ElementsAre(WriteRequestFrame(3, {0b1001'1011})));
}

TEST_F(StartupPageTest, AudioInputTwoOfLaptop) {
    Click(2143 + 4 * 1 + 2);
    EXPECT_EQ(link.image[At(4)], 0b0000'1010);
    EXPECT_THAT(link.Frames(), testing::ElementsAre(WriteRequestFrame(4, {0b0000'1010})));
}

TEST_F(StartupPageTest, SensorClicksSendAddressesSixAndSevenTogether) {
    Click(2184); // N.C
    Click(2189); // EM on
    EXPECT_THAT(link.Frames(), testing::ElementsAre(WriteRequestFrame(6, {0b0000'1001, 0x5A}),
                                                    WriteRequestFrame(6, {0b0010'1001, 0x5A})));
}

TEST_F(StartupPageTest, ClearingSystemPowerDisablesTheStartModeWithoutChangingIt) {
    link.image[At(6)] |= 0x10; // start mode #2
    Page().Refresh();
    Click(2191);
    EXPECT_FALSE(Button(2192).isEnabled());
    EXPECT_FALSE(Button(2193).isEnabled());
    EXPECT_EQ(link.image[At(6)], 0b0001'0000);
    EXPECT_TRUE(Button(2193).isChecked());
}

TEST_F(StartupPageTest, TheDelayIsWrittenOnceItSettles) {
    auto* spin = Page().controlAs<QSpinBox>(2117);
    spin->stepUp();   // 8
    spin->stepDown(); // 7 again, within the settling time
    QTest::qWait(700);
    EXPECT_TRUE(link.sent.empty());

    spin->stepUp();
    spin->stepUp(); // 9
    EXPECT_TRUE(link.sent.empty());
    QTest::qWait(700);
    EXPECT_EQ(link.image[At(14)], 0b1010'1001);
    EXPECT_THAT(link.Frames(), testing::ElementsAre(WriteRequestFrame(14, {0b1010'1001})));
    EXPECT_EQ(link.sent[0].timeoutMs, 300u);
}

TEST_F(StartupPageTest, TheDelayOffersOnlyWhatFiveBitsHold) {
    auto* spin = Page().controlAs<QSpinBox>(2117);
    EXPECT_EQ(spin->maximum(), 31);
    EXPECT_EQ(Page().control(2118), spin);
}

TEST_F(StartupPageTest, TheDelayExistsFromFirmware2034) {
    EXPECT_TRUE(Page().control(2117)->isVisible());
    SetFirmware({2, 0, 3, 3});
    Page().Refresh();
    EXPECT_FALSE(Page().control(2117)->isVisible());
    EXPECT_FALSE(Page().control(2116)->isVisible());
}

TEST_F(StartupPageTest, WithoutAConsoleEverythingIsClearedAndNothingIsWritten) {
    auto* spin = Page().controlAs<QSpinBox>(2117);
    spin->stepUp(); // a pending change...
    link.linkInfo.address = 0;
    Page().Refresh(); // ...then the console is gone
    QTest::qWait(700);
    EXPECT_TRUE(link.sent.empty());
    EXPECT_FALSE(Page().IsReady());
    for (const ControlDef& spec : Page().Controls()) {
        if (spec.kind == ControlKind::CheckBox || spec.kind == ControlKind::RadioButton) {
            EXPECT_FALSE(Button(spec.id).isChecked()) << spec.id;
        }
    }
    EXPECT_FALSE(Page().control(2117)->isVisible());
    Click(1811);
    EXPECT_TRUE(link.sent.empty());
}

} // namespace
} // namespace zep::test
