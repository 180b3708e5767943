// The start-up page: real widgets clicked, the frames handed to the link checked byte by byte.

#include "utility/pages/system/StartupPage.h"

#include "support/PageTest.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QSpinBox>

#include <map>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

class StartupPageTest : public PageTest<StartupPage> {
protected:
    void Seed() override {
        SetFirmware({2, 0, 3, 4});
        link.image[At(1)] = 0b1110'0101; // beep on, power-on state 0, bits 5-7 set
        link.image[At(3)] = 0b0001'1011;
        link.image[At(4)] = 0b0000'0110;
        link.image[At(6)] = 0b0000'1000; // sensor switches the system power
        link.image[At(7)] = 0x5A;
        link.image[At(14)] = 0b1010'0111; // delay 7 s, upper bits 101
    }
};

TEST_F(StartupPageTest, RefreshFillsEveryControlFromTheImage) {
    EXPECT_TRUE(P().IsReady());
    EXPECT_TRUE(Checked(1811));
    EXPECT_FALSE(Checked(1821));
    EXPECT_TRUE(Checked(2112));
    // USB hosts 0b00'01'10'11: AUX#2 last used, AUX#1 PC, LAPTOP LAPTOP, PC 3 (no button).
    EXPECT_TRUE(Checked(2175));
    EXPECT_TRUE(Checked(2172));
    EXPECT_TRUE(Checked(2169));
    for (int id : {2163, 2164, 2165}) EXPECT_FALSE(Checked(id)) << id;
    // Audio inputs 0b01'10: PC input #2, LAPTOP input #1.
    EXPECT_TRUE(Checked(2145));
    EXPECT_TRUE(Checked(2148));
    EXPECT_EQ(W<QSpinBox>(2117)->value(), 7);
    EXPECT_TRUE(Checked(2191));
    EXPECT_TRUE(Enabled(2192));
    EXPECT_TRUE(link.sent.empty()); // filling the controls writes nothing back
}

TEST_F(StartupPageTest, AScreenReadersToggleWritesTheBoxAsAClickDoes) {
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(W<QAbstractButton>(1811));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->actionInterface(), nullptr);
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(Checked(1811));
    EXPECT_EQ(link.image[At(1)], 0b1110'0100);
    EXPECT_THAT(link.Frames(), testing::ElementsAre(WriteRequestFrame(1, {0b1110'0100})));
    // A refresh sets the box again without a word to the console.
    link.sent.clear();
    link.image[At(1)] = 0b1110'0101;
    P().Refresh();
    EXPECT_TRUE(Checked(1811));
    EXPECT_TRUE(link.sent.empty());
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
    P().Refresh();
    Click(2191);
    EXPECT_FALSE(Enabled(2192));
    EXPECT_FALSE(Enabled(2193));
    EXPECT_EQ(link.image[At(6)], 0b0001'0000);
    EXPECT_TRUE(Checked(2193));
}

TEST_F(StartupPageTest, TheDelayIsWrittenOnceItSettles) {
    auto* spin = W<QSpinBox>(2117);
    spin->stepUp();   // 8
    spin->stepDown(); // 7 again, within the settling time
    Settle();
    EXPECT_TRUE(link.sent.empty());

    spin->stepUp();
    spin->stepUp(); // 9
    EXPECT_TRUE(link.sent.empty());
    Settle();
    EXPECT_EQ(link.image[At(14)], 0b1010'1001);
    EXPECT_THAT(link.Frames(), testing::ElementsAre(WriteRequestFrame(14, {0b1010'1001})));
    EXPECT_EQ(link.sent[0].timeoutMs, 300u);
}

TEST_F(StartupPageTest, TheDelayOffersOnlyWhatFiveBitsHold) {
    auto* spin = W<QSpinBox>(2117);
    EXPECT_EQ(spin->maximum(), 31);
    EXPECT_EQ(P().control(2118), spin);
}

TEST_F(StartupPageTest, TheDelayExistsFromFirmware2034) {
    EXPECT_TRUE(Shown(2117));
    SetFirmware({2, 0, 3, 3});
    P().Refresh();
    EXPECT_FALSE(Shown(2117));
    EXPECT_FALSE(Shown(2116));
}

// After a disconnect the page keeps showing what the console held, and writes nothing.
TEST_F(StartupPageTest, WithoutAConsoleTheValuesStayAndNothingIsWritten) {
    std::map<int, bool> held;
    for (const ControlDef& spec : P().Controls())
        if (spec.kind == ControlKind::CheckBox || spec.kind == ControlKind::RadioButton) held[spec.id] = Checked(spec.id);
    auto* spin = W<QSpinBox>(2117);
    spin->stepUp(); // a pending change...
    link.linkInfo.address = 0;
    P().Refresh(); // ...then the console is gone
    Settle();
    EXPECT_TRUE(link.sent.empty());
    EXPECT_FALSE(P().IsReady());
    for (const auto& [id, checked] : held) EXPECT_EQ(Checked(id), checked) << id;
    EXPECT_FALSE(Shown(2117));
    Click(1811);
    EXPECT_TRUE(link.sent.empty());
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
