// The motor page on a recording link: the interlocks' pairs of bits, the delays and times, the
// manual moves in the page's own MotorControl layout and the run-time measurement.

#include "utility/pages/system/MotorPage.h"

#include "support/PageTest.h"

#include <QComboBox>
#include <QSpinBox>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

using testing::ElementsAre;

// The measurement's one-second ticks, without waiting for them.
class TickingMotorPage : public MotorPage {
public:
    using MotorPage::MotorPage;
    void Tick(Motor motor, int times) {
        for (int i = 0; i < times; ++i) OnMeasureTick(motor);
    }
};

Bytes MotorFrame(uint8_t select, uint8_t state) { return RequestFrame(0x52, {select, state}); }

class MotorPageTest : public PageTest<TickingMotorPage> {
protected:
    void Seed() override {
        Set("motor.screen_down.projector1", "on");
        Set("motor.lift_up.projector1", "on");
        for (const auto& [name, value] : {std::pair{"motor.screen_up.delay", "1"}, {"motor.screen_up.time", "2"},
                                          {"motor.screen_down.delay", "3"}, {"motor.screen_down.time", "4"},
                                          {"motor.lift_up.delay", "5"}, {"motor.lift_up.time", "6"},
                                          {"motor.lift_down.delay", "7"}, {"motor.lift_down.time", "240"}})
            Set(name, value);
    }
    int Spin(int id) { return W<QSpinBox>(id)->value(); }
    uint8_t Flags() { return link.image[At(0x030)]; }
};

TEST_F(MotorPageTest, RefreshShowsTheInterlocksAndTimesAndNeverWrites) {
    EXPECT_TRUE(Checked(2831));
    EXPECT_EQ(W<QComboBox>(2832)->currentData().toInt(), 0);
    EXPECT_FALSE(Checked(2841));
    EXPECT_FALSE(Enabled(2842));
    EXPECT_FALSE(Enabled(2844)); // the delay goes with the check box ...
    EXPECT_TRUE(Enabled(2847));  // ... the time does not
    EXPECT_TRUE(Checked(2861));
    const std::vector<std::pair<int, int>> shown{{2834, 3}, {2837, 4}, {2844, 7}, {2847, 240},
                                                 {2854, 1}, {2857, 2}, {2864, 5}, {2867, 6}};
    for (const auto& [id, value] : shown) EXPECT_EQ(Spin(id), value) << id;

    // Bits 4 and 5: screen-on and screen-off follow projector #2.
    link.image[At(0x030)] = 0x30;
    UseInstalledLanguage("Korean");
    P().LoadCaptions();
    P().Refresh();
    for (int c : {2831, 2851}) {
        EXPECT_TRUE(Checked(c)) << c;
        EXPECT_EQ(W<QComboBox>(c + 1)->currentData().toInt(), 1) << c;
    }
    EXPECT_FALSE(Checked(2861));
    Settle();
    EXPECT_TRUE(link.sent.empty());
}

// Four rows of the same controls: a screen reader says which row.
TEST_F(MotorPageTest, EachInterlockRowsControlsAreNamedAfterTheirRow) {
    P().NameControls(); // as the window does once a page is built
    EXPECT_EQ(W<QWidget>(2844)->accessibleName(), QStringLiteral("Lift down, Delay (sec)"));
    EXPECT_EQ(W<QWidget>(2867)->accessibleName(), QStringLiteral("Lift up, Raising time (sec)"));
    EXPECT_EQ(W<QWidget>(2832)->accessibleName(), QStringLiteral("Screen down, Projector"));
}

TEST_F(MotorPageTest, ChoosingProjector2MovesTheInterlockToItsBit) {
    Choose(2862, 1); // lift-off follows projector #2
    EXPECT_EQ(Flags(), 0b1000'0001);
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x030, {0b1000'0001})));
    EXPECT_EQ(link.sent[0].timeoutMs, 1000u);
}

TEST_F(MotorPageTest, ClearingAnInterlockClearsBothBitsAndDisablesItsDelay) {
    link.image[At(0x030)] = 0b0001'0001; // a console that set both
    P().Refresh();
    Click(2831);
    EXPECT_EQ(Flags(), 0);
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x030, {0})));
    for (int id : {2832, 2833, 2834, 2836}) EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(2837));
    Click(2831);
    EXPECT_EQ(Flags(), 0b0001'0000); // back on, with the projector the list shows
}

TEST_F(MotorPageTest, DelaysAndTimesAreWrittenAtOnceAndOnlyWhenChanged) {
    W<QSpinBox>(2864)->stepUp(); // lift-off delay 5 -> 6
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x035, {6})));
    EXPECT_EQ(link.sent[0].timeoutMs, 300u);
    Settle();
    EXPECT_EQ(link.sent.size(), 1u); // not again once it settled unchanged
    W<QSpinBox>(2847)->stepUp(); // 240 is the most
    Settle();
    EXPECT_EQ(link.sent.size(), 1u);
}

TEST_F(MotorPageTest, ManualMovesSendThePagesMotorControlLayout) {
    // Select: the driven motor's pair 11; state: its pair 01 up, 10 down, 00 stop, the other's 11.
    const std::vector<std::pair<int, Bytes>> moves{
        {2809, MotorFrame(0b0011, 0b1101)}, {2810, MotorFrame(0b0011, 0b1110)}, {2811, MotorFrame(0b0011, 0b1100)},
        {2812, MotorFrame(0b1100, 0b0111)}, {2813, MotorFrame(0b1100, 0b1011)}, {2814, MotorFrame(0b1100, 0b0011)},
    };
    for (const auto& [button, frame] : moves) {
        link.ClearSent();
        Click(button);
        ASSERT_FALSE(link.sent.empty()) << button;
        EXPECT_EQ(link.sent[0].bytes, frame) << button;
        EXPECT_EQ(link.sent[0].timeoutMs, 1000u);
    }
}

TEST_F(MotorPageTest, AMeasuredRunBecomesTheLoweringAndRaisingTime) {
    EXPECT_FALSE(Enabled(2811));
    Click(2810); // check: the screen goes down, the clock runs
    EXPECT_FALSE(Enabled(2809));
    EXPECT_FALSE(Enabled(2810));
    EXPECT_TRUE(Enabled(2811));
    P().Tick(MotorPage::kScreen, 37);
    link.ClearSent();
    Click(2811);
    EXPECT_THAT(link.Frames(),
                ElementsAre(MotorFrame(0b0011, 0b1100), WriteRequestFrame(0x034, {38}), WriteRequestFrame(0x032, {38})));
    EXPECT_EQ(link.sent[1].timeoutMs, 300u);
    EXPECT_EQ(Spin(2837), 38);
    EXPECT_EQ(Spin(2857), 38);
    EXPECT_TRUE(Enabled(2809));
    EXPECT_FALSE(Enabled(2811));
    Settle();
    EXPECT_EQ(link.sent.size(), 3u);

    // A second or less is not a run: nothing is taken over.
    Click(2813);
    link.ClearSent();
    Click(2814);
    EXPECT_THAT(link.Frames(), ElementsAre(MotorFrame(0b1100, 0b0011)));
}

TEST_F(MotorPageTest, LosingTheConsoleMidMeasurementReturnsTheButtonsToIdleAndKeepsTheValues) {
    const bool interlockShown = Checked(2831);
    const QString timeShown = W<QSpinBox>(2837)->text();
    ASSERT_FALSE(timeShown.isEmpty());
    Click(2813);
    EXPECT_TRUE(Enabled(2814));
    link.linkInfo.address = 0;
    P().Refresh();
    EXPECT_TRUE(Enabled(2812));
    EXPECT_TRUE(Enabled(2813));
    EXPECT_FALSE(Enabled(2814));
    // What the console held stays on show after the connection ended.
    EXPECT_EQ(Checked(2831), interlockShown);
    EXPECT_EQ(W<QSpinBox>(2837)->text(), timeShown);
    link.ClearSent();
    Click(2812);
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(MotorPageTest, BeforeFirmware1901ThereIsNoProjectorChoice) {
    SetFirmware({1, 8, 5, 0});
    link.image[At(0x030)] = 0b0100'0000; // lift-on with projector #2, as stored
    P().Refresh();
    for (int c : {2831, 2841, 2851, 2861}) EXPECT_FALSE(Shown(c + 1)) << c;
    EXPECT_TRUE(Checked(2841));
    SetFirmware({1, 9, 0, 1});
    P().Refresh();
    EXPECT_TRUE(Shown(2842));
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
