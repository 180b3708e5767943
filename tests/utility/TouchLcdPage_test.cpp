// The touch LCD and schedules page: real widgets clicked, the frames handed to the link checked byte by
// byte, and the clock display and the input-loss rule as the console's replies drive them.

#include "utility/pages/system/TouchLcdPage.h"

#include "protocol/CommandCatalogue.h"
#include "support/PageTest.h"
#include "utility/controls/TimePicker.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QSpinBox>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

using testing::ElementsAre;

constexpr DeviceClock kRunningClock{2026, 3, 0, 1, 9, 5, 7, 0};

// The clock and schedule controls, by row: label, picker, system, lights, doors, extension protocol.
constexpr int kScheduleControls[] = {1832, 1833, 1834, 1835, 1836, 1837, 1838, 1839, 1840, 1841, 1842, 1843,
                                     1844, 1845, 1846, 1847, 1848, 1849, 1851, 1852, 1853, 1861, 1862, 1863,
                                     1864, 1865, 1866, 1867, 1868, 1869, 1870, 1871, 1872, 1873, 1874, 1875};

class TouchLcdPageTest : public PageTest<TouchLcdPage> {
protected:
    void Seed() override {
        SetFirmware({2, 1, 0, 0});
        SetModelByte(0x01);
        link.image[At(12)] = 30 << 1 | 1;        // input loss on, 30 minutes
        link.image[At(0x080)] = 0b1011'0111;     // mode select, password, saver, saver password; bits 0, 5 not ours
        for (uint8_t i = 0; i < 4; ++i) link.image[At(0x081) + i] = static_cast<uint8_t>('1' + i); // no terminator
        link.image[At(0x085)] = 5;               // hold 5 s
        link.image[At(0x087)] = 60;              // screen off after 60 s
        link.image[At(0x089)] = 10;              // saver after 10 min
        link.image[At(0x08D)] = 30;              // automatic shutdown after 30 s
        link.image[At(0x08F)] = 0b1000'0001;     // logo clock; bit 7 not ours
        SetWord(0x0A0, 0x1A9E);                  // OFF #1 10:30, system and lights
        SetWord(0x0A2, 0xFA9E);                  // OFF #2 10:30, every switch and bit 15
        SetWord(0x0A4, 25 << 6);                 // OFF #3 at hour 25: no clock has it
        function.SetDeviceClock(kRunningClock);
    }
    void Prepare(TouchLcdPage& page) override {
        page.askQuestion = [this](QWidget*, const char* key) {
            questions.push_back(key);
            return answer;
        };
    }
    void SetWord(uint32_t address, uint16_t word) {
        link.image[At(address)] = static_cast<uint8_t>(word);
        link.image[At(address) + 1] = static_cast<uint8_t>(word >> 8);
    }
    TimePicker& Picker(int id) { return *W<TimePicker>(id); }

    std::vector<std::string> questions;
    bool answer = false;
};

TEST_F(TouchLcdPageTest, RefreshFillsEveryControlFromTheImageAndWritesNothing) {
    EXPECT_TRUE(P().IsReady());
    EXPECT_EQ(W<QSpinBox>(1904)->value(), 5);
    EXPECT_TRUE(Checked(1910));
    EXPECT_TRUE(Checked(1912));
    // Four digits and no terminator: the field is read to its end, not into the next setting.
    EXPECT_EQ(W<QLineEdit>(1913)->text(), "1234");
    EXPECT_EQ(W<QLineEdit>(1913)->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(Enabled(1915));
    EXPECT_FALSE(Shown(1916));
    EXPECT_FALSE(Checked(1919));
    EXPECT_FALSE(Enabled(1920));
    EXPECT_EQ(W<QSpinBox>(1920)->value(), 60);
    EXPECT_TRUE(Checked(1924));
    EXPECT_EQ(W<QSpinBox>(1925)->value(), 10);
    EXPECT_TRUE(Checked(1929));
    EXPECT_FALSE(Checked(1935));
    EXPECT_FALSE(Enabled(1936));
    EXPECT_EQ(W<QSpinBox>(1936)->value(), 30);
    EXPECT_TRUE(Checked(1854));
    EXPECT_EQ(W<QSpinBox>(1855)->value(), 30);
    EXPECT_TRUE(Enabled(1855));
    EXPECT_TRUE(Checked(1850));
    EXPECT_TRUE(Shown(1850));
    // 0x9E 0x1A at address 160: 10:30 with system shutdown and all lights off.
    EXPECT_EQ(Picker(1833).time(), QTime(10, 30));
    EXPECT_TRUE(Checked(1834));
    EXPECT_TRUE(Checked(1835));
    EXPECT_FALSE(Checked(1836));
    EXPECT_FALSE(Checked(1837));
    // Hour 25 cannot be shown: the picker says so and waits for the user.
    EXPECT_TRUE(Picker(1845).IsInvalid());
    EXPECT_EQ(Text(1858), "Set clock (2026/03/01  09:05:07)");

    P().LoadCaptions();
    P().Refresh();
    P().RefreshInputLossEnable();
    P().ShowClock(kRunningClock);
    Settle();
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(TouchLcdPageTest, ClicksWriteTheByteOfTheirBitAtOnce) {
    struct Step {
        int id;
        Bytes frame;
        uint32_t timeoutMs;
    };
    const std::vector<Step> steps{
        {1929, WriteRequestFrame(0x080, {0b0011'0111}), 1000},   // no password after the screen saver
        {1935, WriteRequestFrame(0x080, {0b0111'0111}), 1000},   // automatic shutdown on
        {1909, WriteRequestFrame(0x080, {0b0111'0101}), 1000},   // start at once
        {1854, WriteRequestFrame(12, {30 << 1}), 1000},          // no input-loss shutdown; the minutes kept
        {1850, WriteRequestFrame(0x08F, {0b1000'0000}), 1000},   // no logo clock
        {1836, WriteRequestFrame(0x0A0, {0x9E, 0x3A}), 300},     // OFF #1 locks all doors: its word, bit 13
        {1863, WriteRequestFrame(0x0A8, {0x00, 0x20}), 300},     // ON #1 opens all doors
    };
    for (const Step& step : steps) {
        link.ClearSent();
        Click(step.id);
        EXPECT_THAT(link.Frames(), ElementsAre(step.frame)) << step.id;
        ASSERT_EQ(link.sent.size(), 1u);
        EXPECT_EQ(link.sent[0].timeoutMs, step.timeoutMs) << step.id;
    }
    // What the clicks enable.
    EXPECT_FALSE(Enabled(1912)); // start at once: no mode-select options
    EXPECT_FALSE(Enabled(1915));
    EXPECT_TRUE(Enabled(1936));
    EXPECT_FALSE(Enabled(1855));
}

TEST_F(TouchLcdPageTest, ATimeIsWrittenOnceItSettledWithTheRowsOtherBitsKept) {
    Picker(1839).setTime(QTime(11, 0));
    Picker(1839).setTime(QTime(11, 45));
    EXPECT_TRUE(link.sent.empty());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !link.sent.empty(); }, 3000));
    Settle();
    // 11:45 with bits 11-15 as they were.
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x0A2, {0xED, 0xFA})));
    EXPECT_EQ(link.sent[0].timeoutMs, 300u);
}

TEST_F(TouchLcdPageTest, AnImpossibleStoredTimeIsWrittenOnlyOnceTheUserSetsOne) {
    P().Refresh();
    Settle();
    EXPECT_TRUE(link.sent.empty());
    EXPECT_EQ(link.image[At(0x0A4) + 1], 0x06); // kept as read

    Picker(1845).stepBy(1); // from "--:--" the first step starts at midnight
    ASSERT_TRUE(QTest::qWaitFor([this] { return !link.sent.empty(); }, 3000));
    EXPECT_FALSE(Picker(1845).IsInvalid());
    const QTime chosen = Picker(1845).time();
    const uint16_t word = static_cast<uint16_t>(chosen.hour() << 6 | chosen.minute());
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x0A4, {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)})));
}

TEST_F(TouchLcdPageTest, ANewPasswordStoresItsDigitsAndZerosAndCancelSendsNothing) {
    Click(1915);
    EXPECT_FALSE(Enabled(1915));
    EXPECT_TRUE(Shown(1916));
    QTest::keyClicks(P().control(1916), "9x8");
    EXPECT_EQ(W<QLineEdit>(1916)->text(), "98"); // digits only
    Click(1918);
    EXPECT_FALSE(Shown(1916));
    EXPECT_TRUE(Enabled(1915));
    EXPECT_TRUE(link.sent.empty());

    Click(1915);
    EXPECT_TRUE(W<QLineEdit>(1916)->text().isEmpty());
    QTest::keyClicks(P().control(1916), "42");
    Click(1917);
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x081, {'4', '2', 0, 0})));
    EXPECT_EQ(link.sent[0].timeoutMs, 1000u);
    EXPECT_FALSE(Shown(1917));
    P().Refresh();
    EXPECT_EQ(W<QLineEdit>(1913)->text().size(), 2);
}

TEST_F(TouchLcdPageTest, TheButtonsSendTheirRequests) {
    Click(1928);
    EXPECT_EQ(link.Last(), RequestFrame(0x5F, {1})); // screen-saver preview

    link.ClearSent();
    Click(1858); // the clock, answered No
    EXPECT_THAT(questions, ElementsAre("IDS_MSGBOX_RTC_TIMESET"));
    EXPECT_TRUE(link.sent.empty());
    answer = true;
    Click(1858);
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.Last()[2], 0x4D); // the PC's time

    // The RTC buttons are for service staff only.
    EXPECT_FALSE(Shown(1859));
    EXPECT_FALSE(Shown(1860));
    P().ShowRtcButtons(true);
    link.ClearSent();
    Click(1859);
    Click(1860);
    EXPECT_THAT(link.Frames(),
                ElementsAre(RequestFrame(0x4D, {kRtcEnableMarker[0], kRtcEnableMarker[1], kRtcEnableMarker[2], 0, 0, 0, 0}),
                            RequestFrame(0x4D, {0, 0, 0, 0, 0, 0, 0})));
}

// The input-loss shutdown: one rule whether a refresh or the console's status asks, and its time only
// while the box is set.
struct InputLossCase {
    Bytes firmware;
    uint8_t modelByte;
    bool on;
    bool boxEnabled;
    bool timeEnabled;
};
void PrintTo(const InputLossCase& c, std::ostream* os) {
    *os << int(c.firmware[0]) << '.' << int(c.firmware[1]) << '.' << int(c.firmware[2]) << '.' << int(c.firmware[3])
        << " model byte " << int(c.modelByte) << (c.on ? " on" : " off");
}

class TouchLcdInputLoss : public TouchLcdPageTest, public testing::WithParamInterface<InputLossCase> {};

TEST_P(TouchLcdInputLoss, RefreshAndStatusAgree) {
    const InputLossCase& c = GetParam();
    SetFirmware(c.firmware);
    SetModelByte(c.modelByte);
    link.image[At(12)] = static_cast<uint8_t>(30 << 1 | (c.on ? 1 : 0));
    P().Refresh();
    EXPECT_EQ(Enabled(1854), c.boxEnabled);
    EXPECT_EQ(Enabled(1855), c.timeEnabled);
    P().RefreshInputLossEnable();
    EXPECT_EQ(Enabled(1854), c.boxEnabled);
    EXPECT_EQ(Enabled(1855), c.timeEnabled);
    EXPECT_EQ(Enabled(1857), c.timeEnabled);
}

INSTANTIATE_TEST_SUITE_P(Rule, TouchLcdInputLoss,
                         testing::Values(InputLossCase{{1, 9, 0, 1}, 0x01, true, true, true},
                                         InputLossCase{{1, 9, 0, 1}, 0x01, false, true, false},
                                         InputLossCase{{1, 9, 0, 1}, 0x09, true, false, false}, // model byte bit 3
                                         InputLossCase{{1, 8, 10, 0}, 0x01, true, false, false}));

TEST_F(TouchLcdPageTest, TheClockDecidesWhetherTheScheduleCanBeChanged) {
    // Fields no calendar has: the button goes, the schedules cannot be changed until the clock is set.
    P().ShowClock({2026, 3, 0, 1, 25, 0, 0, 0});
    EXPECT_FALSE(Shown(1858));
    EXPECT_FALSE(Shown(1850));
    for (int id : kScheduleControls) EXPECT_FALSE(Enabled(id)) << id;
    for (int id : kScheduleControls) EXPECT_TRUE(Shown(id)) << id;

    P().ShowClock({2026, 12, 4, 31, 23, 59, 59, 0});
    EXPECT_TRUE(Shown(1858));
    EXPECT_TRUE(Shown(1850));
    EXPECT_EQ(Text(1858), "Set clock (2026/12/31  23:59:59)");
    for (int id : kScheduleControls) EXPECT_TRUE(Enabled(id)) << id;

    // The language changes the clock's words, not its time.
    UseInstalledLanguage("Korean");
    P().LoadCaptions();
    EXPECT_EQ(Text(1858), QString::fromUtf8("시간 (2026/12/31  23:59:59) 재설정"));
}

// The number boxes of the times (start-up hold, screen off, screen saver, automatic shutdown, no input
// signal) stand one under the other in every language, in both frames.
TEST_F(TouchLcdPageTest, EveryTimesNumberBoxStandsInOneColumn) {
    P().resize(1100, 700);
    for (const char* language : {"English", "Korean"}) {
        ShowIn(language);
        auto left = [this](int id) { return PlaceOf(id).x(); };
        const int column = left(1904);
        for (const int id : {1920, 1925, 1936, 1855}) EXPECT_EQ(left(id), column) << language << " " << id;
        // Each box is right of its caption.
        for (const auto& [caption, box] : {std::pair{1903, 1904}, {1919, 1920}, {1924, 1925}, {1935, 1936}, {1854, 1855}})
            EXPECT_LT(left(caption) + P().control(caption)->width(), left(box)) << language << " " << box;
    }
}

TEST_F(TouchLcdPageTest, AConsoleWithoutAClockHasNoScheduleToShow) {
    function.SetDeviceClock({});
    P().Refresh();
    EXPECT_FALSE(Shown(1858));
    EXPECT_FALSE(Shown(1850));
    for (int id : kScheduleControls) EXPECT_FALSE(Enabled(id)) << id;
    for (int id : kScheduleControls) EXPECT_FALSE(Shown(id)) << id;
    EXPECT_TRUE(Shown(1854)); // the input-loss shutdown stays
    EXPECT_TRUE(Shown(1830));
}

TEST_F(TouchLcdPageTest, TheLogoClockCameWithFirmware2100AlsoWhenTheClockComesBack) {
    SetFirmware({2, 0, 0, 0});
    P().Refresh();
    EXPECT_FALSE(Shown(1850));
    P().ShowClock({});
    P().ShowClock(kRunningClock);
    EXPECT_TRUE(Shown(1858));
    EXPECT_FALSE(Shown(1850));

    SetFirmware({2, 1, 0, 0});
    P().Refresh();
    EXPECT_TRUE(Shown(1850));
}

TEST_F(TouchLcdPageTest, Firmware1900HasNeitherTheInputLossNorTheClockGroup) {
    SetFirmware({1, 9, 0, 0});
    P().Refresh();
    for (int id : {1854, 1855, 1857, 1858, 1850, 1830, 1831}) EXPECT_FALSE(Shown(id)) << id;
    for (int id : kScheduleControls) EXPECT_FALSE(Shown(id)) << id;
    P().ShowClock(kRunningClock);
    EXPECT_FALSE(Shown(1858));
}

TEST_F(TouchLcdPageTest, WithoutAConsoleNothingIsWrittenAndTheClockGoes) {
    Click(1915);
    link.linkInfo.address = 0;
    P().Refresh();
    EXPECT_FALSE(P().IsReady());
    EXPECT_FALSE(Shown(1916)); // the password editor closed
    EXPECT_FALSE(Shown(1858));
    for (int id : kScheduleControls) EXPECT_FALSE(Enabled(id)) << id;
    Click(1924);
    Click(1928);
    P().ShowClock(kRunningClock);
    EXPECT_FALSE(Shown(1858));
    Settle();
    EXPECT_TRUE(link.sent.empty());
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
