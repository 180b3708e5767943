// The page framework with a panel that has one control of every kind, bound to fields shaped like
// the console's: what a user change writes (frame by frame), when, and that filling the controls or
// changing the language never writes anything.

#include "utility/pages/SettingsPanel.h"

#include "support/PageTest.h"
#include "utility/controls/CheckList.h"
#include "utility/controls/DecimalSpinBox.h"
#include "utility/controls/OutsideMark.h"
#include "utility/controls/TimePicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include <functional>
#include <map>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

using schema::Field;
using schema::Kind;
using testing::ElementsAre;

constexpr schema::ValueName kModes[] = {
    {0, "IDC_RADIO_STARTUP_POWERON0"}, {1, "IDC_RADIO_STARTUP_POWERON1"}, {2, "IDC_RADIO_STARTUP_POWERON2"}};
constexpr Field kFlag{.name = "t.flag", .address = 1, .kind = Kind::Bits, .bit = 0, .width = 1,
                      .caption = "IDC_CHECK_PAD_BEEP"};
constexpr Field kMode{.name = "t.mode", .address = 1, .kind = Kind::Bits, .bit = 3, .width = 2, .max = 2,
                      .names = kModes};
constexpr Field kDelay{.name = "t.delay", .address = 14, .kind = Kind::Bits, .bit = 0, .width = 5};
constexpr Field kCard{.name = "t.card", .address = 0x070, .kind = Kind::U16, .min = 500, .max = 2000,
                      .scale = {1, 1000}};
constexpr Field kTenths{.name = "t.tenths", .address = 0x119, .kind = Kind::U8, .max = 20, .scale = {1, 10}};
constexpr Field kGain{.name = "t.gain", .address = 0x402, .kind = Kind::S8, .min = -10, .max = 10};
constexpr Field kName{.name = "t.name", .address = 0x100, .kind = Kind::Text, .bytes = 20};
constexpr Field kIp{.name = "t.ip", .address = 0x017, .kind = Kind::IPv4};
constexpr Field kMac{.name = "t.mac", .address = 0x010, .kind = Kind::Mac};
constexpr Field kTime{.name = "t.time", .address = 0x0A0, .kind = Kind::TimeWord};
constexpr Field kSensor{.name = "t.sensor", .address = 6, .kind = Kind::Bits, .bit = 2, .width = 1, .writeBytes = 2};
// A byte of a record in an area where no block starts: it travels with its whole four-byte record.
constexpr Field kRecordByte{.name = "t.record", .address = 0x1801, .kind = Kind::U8, .writeOffset = -1,
                            .writeBytes = 4};

// Image offsets of the fields above.
size_t OffsetOf(const Field& field) { return schema::ImageOffset({&field}); }

class InnerPanel : public SettingsPanel {
public:
    explicit InnerPanel(ConsoleFunctions& function)
        : SettingsPanel(function, {Check(900, {&kSensor}).Key("IDC_CHECK_SENSOR_PD")}) {}
};

class EveryKindPanel : public SettingsPanel {
public:
    explicit EveryKindPanel(ConsoleFunctions& function)
        : SettingsPanel(function,
                        {
                            Caption(100, "IDC_STATIC_STARTUP_POWERON"),
                            Check(101, {&kFlag}),
                            Radio(102, {&kMode}, 0),
                            Radio(103, {&kMode}, 2),
                            Combo(104, {&kMode}),
                            Number(105, 106, {&kDelay}),
                            Decimal(107, 108, {&kCard}, 0.1).Timing(WriteTiming::AtOnceAndSettled, kEditWriteTimeoutMs),
                            Decimal(109, 110, {&kTenths}, 0.1),
                            Slider(111, {&kGain}, true).Timeout(0),
                            TextField(112, {&kName}),
                            IpAddress(113, {&kIp}).Section(2),
                            MacAddress(114, {&kMac}).Timing(WriteTiming::OnApply, 0).Section(2),
                            TimeField(115, {&kTime}),
                            LampControl(116, "IDC_STATIC_AMP_DELAY"),
                            CheckListControl(117),
                            Button(118, "IDC_BUTTON_CONNECT"),
                            Number(119, 120, {&kGain}).Timing(WriteTiming::AtOnce, kEditWriteTimeoutMs),
                        }),
          inner(new InnerPanel(function)) {
        AddPanel(inner);
    }
    using SettingsPanel::SetLamp;
    using SettingsPanel::StoreFromControl;
    using SettingsPanel::WriteField;
    void OnUserChange(int id) override { changes.push_back(id); }
    void OnClicked(int id) override { clicks.push_back(id); }
    std::vector<int> changes;
    std::vector<int> clicks;
    InnerPanel* inner;
};

// A panel, not a page: the fixture of the pages serves it as well.
class SettingsPanelTest : public PageTest<EveryKindPanel> {
protected:
    void SetUp() override {
        PageTest::SetUp();
        P().inner->Refresh();
    }

    void Seed() override {
        link.image[OffsetOf(kFlag)] = 0b1110'1001; // flag on, mode 1, bits 5-7 set
        link.image[OffsetOf(kDelay)] = 0b1010'0111;
        link.image[OffsetOf(kCard)] = 0x14; // 1300 ms
        link.image[OffsetOf(kCard) + 1] = 0x05;
        link.image[OffsetOf(kTenths)] = 15;
        link.image[OffsetOf(kGain)] = static_cast<uint8_t>(-4);
        const char name[] = "ROOM 101";
        std::copy(name, name + 8, link.image.begin() + static_cast<std::ptrdiff_t>(OffsetOf(kName)));
        for (uint8_t i = 0; i < 4; ++i) link.image[OffsetOf(kIp) + i] = Bytes{192, 168, 0, 10}[i];
        for (uint8_t i = 0; i < 6; ++i) link.image[OffsetOf(kMac) + i] = static_cast<uint8_t>(0xA0 + i);
        // 07:30, and bits 11 and 15.
        link.image[OffsetOf(kTime)] = static_cast<uint8_t>(7 << 6 | 30);
        link.image[OffsetOf(kTime) + 1] = static_cast<uint8_t>(0b1000'1000 | (7 << 6) >> 8);
        link.image[OffsetOf(kSensor) + 1] = 0x5A;
    }
};

TEST_F(SettingsPanelTest, RefreshAndLanguageChangesNeverWrite) {
    EXPECT_TRUE(W<QCheckBox>(101)->isChecked());
    EXPECT_EQ(W<QComboBox>(104)->currentData().toInt(), 1);
    EXPECT_EQ(W<QSpinBox>(105)->value(), 7);
    EXPECT_EQ(W<QLineEdit>(107)->text(), QStringLiteral("1.3"));
    EXPECT_EQ(W<QLineEdit>(109)->text(), QStringLiteral("1.5"));
    EXPECT_EQ(W<QSlider>(111)->value(), -4);
    EXPECT_EQ(W<QLineEdit>(112)->text(), QStringLiteral("ROOM 101"));
    EXPECT_EQ(W<QLineEdit>(113)->text(), QStringLiteral("192.168.0.10"));
    EXPECT_EQ(W<QLineEdit>(114)->text(), QStringLiteral("A0:A1:A2:A3:A4:A5"));
    EXPECT_EQ(W<TimePicker>(115)->time(), QTime(7, 30));
    const QString english = W<QComboBox>(104)->itemText(2);

    for (const char* language : {"Korean", "English", "Korean"}) {
        UseInstalledLanguage(language);
        P().LoadCaptions();
        P().Refresh();
        P().Refresh(2);
    }
    Settle(); // no settle timer may have been started either
    EXPECT_TRUE(link.sent.empty());
    EXPECT_TRUE(P().changes.empty());
    EXPECT_NE(W<QComboBox>(104)->itemText(2), english); // the list was refilled in Korean ...
    EXPECT_EQ(W<QComboBox>(104)->currentData().toInt(), 1); // ... keeping the console's value
    EXPECT_FALSE(P().control(900)->property("text").toString().isEmpty()); // the inner panel's caption too
}

TEST_F(SettingsPanelTest, ClicksAndChoicesWriteAtOnceWithTheirBytes) {
    Click(101);
    Click(103);
    Choose(104, 0);
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(1, {0b1110'1000}), WriteRequestFrame(1, {0b1111'0000}),
                                           WriteRequestFrame(1, {0b1110'0000})));
    EXPECT_EQ(link.sent[0].timeoutMs, kClickWriteTimeoutMs);
    EXPECT_THAT(P().changes, ElementsAre(101, 103, 104));
}

// Every kind of control shows a value the console holds outside its range or list as it is (a track
// bar, which cannot, at its nearer end), marked with a tool tip that names the value; refreshes and
// language changes keep it so and write nothing.
TEST_F(SettingsPanelTest, AValueOutsideAControlsRangeOrListIsShownAsItIsAndMarked) {
    struct Case {
        const char* what;
        size_t offset;
        Bytes stored;
        std::vector<int> ids; // the controls that show it
        QString shown;        // what the first of them shows
        QString reported;     // the value its mark names
    };
    const Case cases[] = {
        {"a mode no item or button stands for", OffsetOf(kMode), {0b1111'1001}, {104, 102, 103}, "3 (not valid)", "3"},
        {"a card time below its minimum", OffsetOf(kCard), {0, 0}, {107}, "0.0", "0"},
        {"a card time between two steps", OffsetOf(kCard), {0x46, 0x05}, {107}, "1.35", "1.35"},
        {"tenths above their maximum", OffsetOf(kTenths), {25}, {109}, "2.5", "2.5"},
        {"a gain below its range", OffsetOf(kGain), {0xF4}, {119, 111}, "-12", "-12"},
    };
    const auto shownBy = [this](int id) {
        if (auto* slider = W<QSlider>(id)) return QString::number(slider->value());
        return Text(id);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes before(link.image.begin(), link.image.end());
        std::map<int, bool> markedBefore; // the seed's mode 1 has no radio button: those two are marked
        for (int id : c.ids) markedBefore[id] = HasOutsideMark(P().control(id));
        std::copy(c.stored.begin(), c.stored.end(), link.image.begin() + static_cast<std::ptrdiff_t>(c.offset));
        for (const char* language : {"Korean", "English"}) {
            UseInstalledLanguage(language);
            P().LoadCaptions();
            P().Refresh();
            for (int id : c.ids) {
                EXPECT_TRUE(HasOutsideMark(P().control(id))) << id << " " << language;
                EXPECT_THAT(P().control(id)->toolTip().toStdString(), testing::HasSubstr(c.reported.toStdString()));
            }
        }
        EXPECT_EQ(shownBy(c.ids.front()), c.shown);
        EXPECT_EQ(W<QSlider>(111)->value(), c.offset == OffsetOf(kGain) ? -10 : -4); // a track bar at its end
        Settle();
        EXPECT_TRUE(link.sent.empty());
        EXPECT_TRUE(P().changes.empty());
        std::copy(before.begin(), before.end(), link.image.begin());
        P().Refresh();
        for (int id : c.ids) EXPECT_EQ(HasOutsideMark(P().control(id)), markedBefore[id]) << id;
    }
    EXPECT_EQ(W<QComboBox>(104)->count(), 3); // the item of the value not listed is gone with it
}

// The first change the user makes goes into the range or list, is written, and takes the mark away.
TEST_F(SettingsPanelTest, TheUsersFirstChangeOfAValueOutsideLeavesItForOneOfTheControls) {
    struct Case {
        const char* what;
        size_t offset;
        Bytes stored;
        int id;
        std::function<void()> change;
        Bytes written;
        uint32_t address;
    };
    const Case cases[] = {
        {"a list item chosen", OffsetOf(kMode), {0b1111'1001}, 104, [this] { Choose(104, 2); }, {0b1111'0001}, 1},
        {"a radio button clicked", OffsetOf(kMode), {0b1111'1001}, 102, [this] { Click(102); }, {0b1110'0001}, 1},
        {"a step up from below", OffsetOf(kCard), {0, 0}, 107, [this] { W<DecimalSpinBox>(108)->StepBy(1); },
         {0xF4, 0x01}, 0x070},
        {"a step down from above", OffsetOf(kTenths), {25}, 109, [this] { W<DecimalSpinBox>(110)->StepBy(-1); },
         {20}, 0x119},
        {"a number stepped up", OffsetOf(kGain), {0xF4}, 119, [this] { W<QSpinBox>(119)->stepUp(); },
         {0xF6}, 0x402},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link.ClearSent();
        std::copy(c.stored.begin(), c.stored.end(), link.image.begin() + static_cast<std::ptrdiff_t>(c.offset));
        P().Refresh();
        ASSERT_TRUE(HasOutsideMark(P().control(c.id)));
        c.change();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !link.sent.empty(); }, 3000));
        EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(c.address, c.written)));
        EXPECT_FALSE(HasOutsideMark(P().control(c.id)));
        Settle();
    }
    EXPECT_EQ(W<QComboBox>(104)->count(), 3);
    EXPECT_FALSE(HasOutsideMark(P().control(103)));
}

// A typed decimal is taken when the edit is finished: truncated to a whole step, within the range;
// what is no number brings the console's value back.
TEST_F(SettingsPanelTest, TypedDecimalsAreCutToAWholeStepWithinTheirRange) {
    struct Case {
        int id;
        const char* typed;
        QString shown;
        Bytes written; // empty: nothing
        uint32_t address;
    };
    const Case cases[] = {
        {109, "abc", "1.5", {}, 0},        {109, "0.95", "0.9", {9}, 0x119},
        {109, "7", "2.0", {20}, 0x119},    {107, "1.77", "1.7", {0xA4, 0x06}, 0x070},
        {107, "0.1", "0.5", {0xF4, 0x01}, 0x070},
    };
    for (const Case& c : cases) {
        link.ClearSent();
        auto* edit = W<QLineEdit>(c.id);
        EXPECT_FALSE(edit->isReadOnly());
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(edit->text(), c.shown) << c.typed;
        Settle();
        if (c.written.empty()) EXPECT_TRUE(link.sent.empty()) << c.typed;
        else EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(c.address, c.written))) << c.typed;
    }
}

TEST_F(SettingsPanelTest, AnEditedNumberIsWrittenOnceItSettles) {
    auto* spin = W<QSpinBox>(105);
    spin->stepUp();
    spin->stepDown(); // back to 7 within the settle time
    Settle();
    EXPECT_TRUE(link.sent.empty());
    spin->stepUp();
    spin->stepUp();
    EXPECT_TRUE(link.sent.empty());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !link.sent.empty(); }, 3000));
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(14, {0b1010'1001})));
    EXPECT_EQ(link.sent[0].timeoutMs, kEditWriteTimeoutMs);
}

// A page locked while a firmware upload runs writes nothing, not even an edit that settles after
// the lock; once unlocked and refreshed it writes again.
TEST_F(SettingsPanelTest, ALockedPanelWritesNothingNotEvenAnEditSettlingLate) {
    W<QSpinBox>(105)->stepUp(); // starts the settle timer ...
    P().setEnabled(false);     // ... and the upload locks the page before it runs out
    Settle();
    EXPECT_TRUE(link.sent.empty());
    P().setEnabled(true);
    P().Refresh();
    Click(101);
    EXPECT_EQ(link.sent.size(), 1u);
}

TEST_F(SettingsPanelTest, DecimalSpinsWriteTheExactValueOfTheirText) {
    auto* card = W<DecimalSpinBox>(108);
    EXPECT_EQ(P().control(107), W<QLineEdit>(107));
    card->StepBy(1); // 1.4 s: written at once ...
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x070, {0x78, 0x05})));
    Settle(); // ... and not again when it settles unchanged
    EXPECT_EQ(link.sent.size(), 1u);

    link.ClearSent();
    auto* tenths = W<DecimalSpinBox>(110);
    tenths->StepBy(-7); // 1.5 − 0.7 = 0.8 s, in tenths 8 (a sum of doubles would truncate to 7)
    ASSERT_TRUE(QTest::qWaitFor([this] { return !link.sent.empty(); }, 3000));
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x119, {8})));
}

TEST_F(SettingsPanelTest, SliderMovesWriteWithTheirOwnTimeout) {
    W<QSlider>(111)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x402, {static_cast<uint8_t>(-3)})));
    EXPECT_EQ(link.sent[0].timeoutMs, 0u);
    EXPECT_EQ(W<QSlider>(111)->minimum(), -10); // the field's range
}

TEST_F(SettingsPanelTest, TextsAreCutToTheirFieldInBytes) {
    auto* edit = W<QLineEdit>(112);
    edit->selectAll();
    // Korean arrives from the input method as committed text.
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("가나다라마바사"));
    QApplication::sendEvent(edit, &typed);
    EXPECT_EQ(edit->text(), QStringLiteral("가나다라마바")); // 18 of the 19 bytes a 20-byte name holds
    ASSERT_TRUE(QTest::qWaitFor([this] { return !link.sent.empty(); }, 3000));
    Bytes expected(20, 0);
    const QByteArray utf8 = QStringLiteral("가나다라마바").toUtf8();
    std::copy(utf8.begin(), utf8.end(), expected.begin());
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x100, expected)));
}

TEST_F(SettingsPanelTest, AddressesAreWrittenOnlyWhenComplete) {
    auto* ip = W<QLineEdit>(113);
    ip->clear();
    QTest::keyClicks(ip, QStringLiteral("10.0.300")); // the validator refuses the third octet's 0
    Settle();
    EXPECT_TRUE(link.sent.empty()); // "10.0.30" is no address yet
    QTest::keyClicks(ip, QStringLiteral(".1"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !link.sent.empty(); }, 3000));
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x017, {10, 0, 30, 1})));
}

TEST_F(SettingsPanelTest, HeldEditsReachTheConsoleOnlyWhenThePageAppliesThem) {
    auto* mac = W<QLineEdit>(114);
    mac->selectAll();
    QTest::keyClicks(mac, QStringLiteral("001a2b3c4d5e"));
    Settle();
    EXPECT_TRUE(link.sent.empty());
    EXPECT_THAT(P().changes, testing::Contains(114));
    ASSERT_TRUE(P().StoreFromControl(114));
    P().WriteField({&kMac}, 0);
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x010, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E})));
}

TEST_F(SettingsPanelTest, TimesKeepTheSwitchBitsAndAnImpossibleTimeWaitsForTheUser) {
    auto* picker = W<TimePicker>(115);
    picker->setTime(QTime(8, 0));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !link.sent.empty(); }, 3000));
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x0A0, {static_cast<uint8_t>(8 << 6), 0b1000'1010})));

    link.ClearSent();
    link.image[OffsetOf(kTime)] = 0xFF; // hour 31, minute 63
    link.image[OffsetOf(kTime) + 1] = 0x07;
    P().Refresh();
    EXPECT_TRUE(picker->IsInvalid());
    EXPECT_EQ(picker->text(), QStringLiteral("--:--"));
    Settle();
    EXPECT_TRUE(link.sent.empty());
    picker->stepBy(1); // the user's first step starts from midnight
    EXPECT_FALSE(picker->IsInvalid());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !link.sent.empty(); }, 3000));
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x0A0, {1, 0})));
}

TEST_F(SettingsPanelTest, LampsChecklistsButtonsAndInnerPanels) {
    P().SetLamp(116, LampState::Fault, QStringLiteral("door #1: interlock fault"));
    EXPECT_EQ(W<Lamp>(116)->State(), LampState::Fault);
    EXPECT_EQ(W<Lamp>(116)->toolTip(), QStringLiteral("door #1: interlock fault"));

    auto* list = W<CheckList>(117);
    list->SetColumns({}, {20, 0});
    list->AddRow({QString(), QStringLiteral("eth0")});
    list->AddRow({QString(), QStringLiteral("eth1")}, true);
    list->CheckOnly(0); // by code: no user change
    EXPECT_TRUE(P().changes.empty());
    list->show();
    ClickRowOn(P(), 117, 1);
    EXPECT_THAT(P().changes, ElementsAre(117));

    Click(118);
    EXPECT_THAT(P().clicks, ElementsAre(118));

    // The inner panel has its own ready flag: until it is refreshed with a console it writes nothing.
    link.linkInfo.address = 0;
    P().inner->Refresh();
    link.linkInfo.address = 0x11;
    Click(900);
    EXPECT_TRUE(link.sent.empty());
    P().inner->Refresh();
    Click(900);
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(6, {0b0000'0100, 0x5A})));
}

TEST_F(SettingsPanelTest, AGroupFrameIsAFramedChildOfItsPanel) {
    QFrame* frame = GroupFrame(&P());
    EXPECT_EQ(frame->parentWidget(), &P());
    EXPECT_EQ(frame->frameShape(), QFrame::StyledPanel);
}

TEST_F(SettingsPanelTest, FieldsWhereNoBlockStartsAreWrittenByTheirAddress) {
    const size_t record = OffsetOf(kRecordByte) - 1;
    for (uint8_t i = 0; i < 4; ++i) link.image[record + i] = static_cast<uint8_t>(0x10 + i);
    P().WriteField({&kRecordByte}, kClickWriteTimeoutMs);
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x1800, {0x10, 0x11, 0x12, 0x13})));
    EXPECT_EQ(link.sent[0].timeoutMs, kClickWriteTimeoutMs);
}

// The large regions have no blocks: a field there is written at its own address.
TEST_F(SettingsPanelTest, AFieldOfALargeRegionIsWrittenAtItsAddress) {
    constexpr Field slot{.name = "t.slot", .address = 0x2040, .kind = Kind::Bytes, .bytes = 4};
    const Bytes bytes{3, 'O', 'N', 0x0D};
    schema::SetBytes(link.image.data(), {&slot}, bytes);
    P().WriteField({&slot}, 1000);
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x2040, bytes)));
    EXPECT_EQ(link.sent[0].timeoutMs, 1000u);
}

// A number edit whose range starts above 0.
class NumberPanel : public SettingsPanel {
public:
    explicit NumberPanel(ConsoleFunctions& function)
        : SettingsPanel(function, {Number(200, 201, {&kDelay}).Range(5, 31), Check(202, {&kFlag})}) {}
    using SettingsPanel::IsChecked;
};

TEST_F(SettingsPanelTest, NumberEditsTakeATypedNumberBelowTheirRangeAsItsNearestEnd) {
    NumberPanel numbers(function);
    numbers.show();
    numbers.Refresh();
    auto* spin = numbers.controlAs<QSpinBox>(200);
    spin->selectAll();
    QTest::keyClicks(spin, "1");
    QTest::keyClick(spin, Qt::Key_Return);
    EXPECT_EQ(spin->value(), 5);
    Settle();
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(14, {0b1010'0101})));
    EXPECT_TRUE(numbers.IsChecked(202));
    EXPECT_FALSE(numbers.IsChecked(200)); // no check box
}

TEST_F(SettingsPanelTest, ANumberTypedBeyondItsRangeBecomesTheNearestBound) {
    const ControlDef delay = Number(1, 2, {&kDelay}).Timing(WriteTiming::AtOnceAndSettled, kEditWriteTimeoutMs);
    SettingsPanel single(function, {delay});
    single.show();
    single.Refresh();
    auto* spin = single.controlAs<QSpinBox>(1);
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, "75"); // the delay holds 0..31
    QTest::keyClick(spin, Qt::Key_Return);
    // Not the 7 a plain spin box keeps when it refuses the "5".
    EXPECT_EQ(spin->value(), 31);
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(14, {0b1011'1111})));
}

TEST(ControlDefs, ACheckBoxOfAnArrayElementTakesThatElementsCaption) {
    static constexpr std::string_view captions[] = {"IDC_CHECK_RTC_OFF1_DOOR", "IDC_CHECK_RTC_OFF2_DOOR"};
    static constexpr Field doors{.name = "t.row{}.doors", .address = 0x0A0, .kind = Kind::Bits, .bit = 13, .width = 1,
                          .bytes = 2, .count = 2, .stride = 2, .captions = captions};
    EXPECT_EQ(Check(1, {&doors, 1}).captionKey, "IDC_CHECK_RTC_OFF2_DOOR");
    EXPECT_EQ(Check(1, {&kFlag}).captionKey, "IDC_CHECK_PAD_BEEP");
}

TEST_F(SettingsPanelTest, ASectionRefreshLeavesTheOtherSectionsAlone) {
    W<QLineEdit>(112)->setText(QStringLiteral("typed, not written"));
    link.image[OffsetOf(kIp) + 3] = 11;
    P().Refresh(2);
    EXPECT_EQ(W<QLineEdit>(113)->text(), QStringLiteral("192.168.0.11"));
    EXPECT_EQ(W<QLineEdit>(112)->text(), QStringLiteral("typed, not written"));
    EXPECT_TRUE(P().IsReady());
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
