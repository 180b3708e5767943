// The sound page with its channel panels and both equalisers: real widgets clicked, dragged and
// typed into, the frames handed to the link checked byte by byte.

#include "utility/pages/av/SoundPage.h"

#include "protocol/PeqResponse.h"
#include "support/PageTest.h"
#include "utility/RequiredLanguageKeys.h"
#include "utility/controls/OutsideMark.h"
#include "utility/pages/av/ChannelPanel.h"
#include "utility/pages/av/GraphicEqPanel.h"
#include "utility/pages/av/ParametricEqPanel.h"
#include "utility/pages/av/PeqCurveView.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>

#include <set>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

using testing::ElementsAre;

// Channel indices as the page's buttons, panels and the level reply number them; index 1 is not
// used here. The microphones are channels 4 and 5 but mic 0 and 1 for Band, SetBand and the
// equaliser panels.
constexpr int kPc = 0, kAux1 = 2, kAux2 = 3, kMic1 = 4, kMic2 = 5;

// Image offsets of the console addresses the page writes ...
const size_t kRecords = At(1024); // six bytes per channel
// The byte of microphone options. The tests below show bit 0 as phantom power and bit 2 as the
// compressor, and UseParametric sets bit 1. The seed's upper bits 0b1010'0000 prove that each
// write keeps the other bits.
const size_t kMicOptions = At(5);
// MIC#2's graphic bands start ten bytes later, so its band 3 is kGraphic + 13, at console address
// 1073.
const size_t kGraphic = At(1060);    // ten bytes per microphone
// Each band is four bytes: frequency low byte, frequency high byte, Q, then signed gain. That
// makes 20 bytes per microphone.
const size_t kParametric = At(1080); // five four-byte bands per microphone
// ... and of reply 0x83: the current channel, then the level of channels 0-5.
constexpr size_t kLiveChannel = kImgChannelLevels;

// For example, kAux1 (2) byte 1 is 1024 + 12 + 1 = 1037. Byte 0 holds the start-up volume, with
// bit 7 meaning the volume is set at start. Byte 1 holds the volume, with bit 7 as mute. Bytes 2,
// 3 and 5 hold gain, bass and treble.
uint32_t RecordAddress(int channel, int byte) { return 1024 + 6 * channel + byte; }
// For example, mic 0 band 2 is 1080 + 0 + 8 = 1088. Its Q is at +2 and its gain at +3.
uint32_t BandAddress(int mic, int band) { return 1080 + 20 * mic + 4 * band; }

// The channel switch is checked as a frame to console 0x11 with its code and payload, built like a
// reply frame.
Bytes Request(uint8_t code, const Bytes& payload) { return ReplyFrame(0x11, code, payload); }

class SoundPageTest : public PageTest<SoundPage> {
protected:
    // Every channel gets the same record, so only the chosen channel decides what a test sees.
    void Seed() override {
        for (int channel = 0; channel < 6; ++channel) {
            Record(channel, 0) = 20;             // keep the last volume; 20 at start
            Record(channel, 1) = 40;             // volume 40, not muted
            Record(channel, 2) = 2;              // gain +2
            Record(channel, 3) = 0xFD;           // bass -3
            // The reported level matches the volume, so no panel starts with a level that differs
            // from its record.
            link.image[kLiveChannel + 1 + channel] = 40;
        }
        link.image[kMicOptions] = 0b1010'0000;  // graphic equalisers, phantom power and compressor off
        // The console reports AUX1 as current, so the fixture's first refresh chooses it.
        link.image[kLiveChannel] = kAux1;
    }
    // Gives the page a fixed size before the tests look at visibility and positions.
    void Prepare(SoundPage& page) override { page.resize(1100, 700); }

    // Returns a reference into the image. Setting it changes what the next Refresh shows, and
    // reading it shows what a write stored.
    uint8_t& Record(int channel, int byte) { return link.image[kRecords + 6 * channel + byte]; }
    uint8_t& Band(int mic, int band, int byte) { return link.image[kParametric + 20 * mic + 4 * band + byte]; }
    // The frequency is stored low byte first: 1000 Hz becomes 0xE8, 0x03.
    void SetBand(int mic, int band, uint16_t frequency, uint8_t q, int8_t gain) {
        Band(mic, band, 0) = static_cast<uint8_t>(frequency);
        Band(mic, band, 1) = static_cast<uint8_t>(frequency >> 8);
        Band(mic, band, 2) = q;
        Band(mic, band, 3) = static_cast<uint8_t>(gain);
    }
    // The user clicks a channel button; what that sends is forgotten.
    void PickChannel(int channel) {
        QTest::mouseClick(&P().ChannelButton(channel), Qt::LeftButton);
        link.ClearSent();
    }
    ChannelPanel& Channel(int channel) { return P().Channel(channel); }
    // Looks a control up by id as the given widget type, so panels of any kind can be driven the
    // same way.
    template <typename Widget> Widget& In(SettingsPanel& panel, int id) {
        Widget* widget = panel.controlAs<Widget>(id);
        EXPECT_NE(widget, nullptr) << id;
        return *widget;
    }
    // Selecting all makes the typed text replace the shown value. Return then finishes the edit so
    // the spin box takes it.
    void Type(QSpinBox& spin, const QString& text) {
        spin.setFocus();
        spin.selectAll();
        QTest::keyClicks(&spin, text);
        QTest::keyClick(&spin, Qt::Key_Return);
    }
    // Gives one timeout per sent frame, in send order. The tests compare it next to Frames.
    std::vector<uint32_t> Timeouts() const {
        std::vector<uint32_t> timeouts;
        for (const SentFrame& frame : link.sent) timeouts.push_back(frame.timeoutMs);
        return timeouts;
    }
    // Bands of MIC#1 in distinct places: 60, 250, 1000, 4000 and 12000 Hz, Q 10, flat.
    void SpreadBands(int mic) {
        // These frequencies differ from the defaults a never-set band shows (30, 100, 360, 1500,
        // 6000). Q 10 and gain 0 match those defaults.
        const uint16_t frequencies[] = {60, 250, 1000, 4000, 12000};
        for (int band = 0; band < kPeqBandCount; ++band) SetBand(mic, band, frequencies[band], 10, 0);
    }
    // Only the image changes. The tests refresh or pick a channel before they look at the panels.
    void UseParametric() { link.image[kMicOptions] |= 0x02; }
};

// ---- Channels

TEST_F(SoundPageTest, ARefreshChoosesTheConsolesChannelAndSendsNothing) {
    // After the fixture's refresh: the volume is 40 from byte 1, and the bass track bar is -3 from
    // 0xFD.
    EXPECT_EQ(P().CurrentChannel(), kAux1);
    EXPECT_TRUE(P().ChannelButton(kAux1).isChecked());
    EXPECT_TRUE(Channel(kAux1).isVisible());
    EXPECT_FALSE(Channel(kPc).isVisible());
    EXPECT_EQ(In<QSpinBox>(Channel(kAux1), 5013).value(), 40);
    EXPECT_EQ(In<QSlider>(Channel(kAux1), 5032).value(), -3);

    // The console reports channel levels again and again: the chosen channel stays, nothing is sent.
    link.image[kLiveChannel] = kAux2;
    // The reply now names AUX2, but once a channel is chosen, later refreshes keep it and send
    // nothing.
    for (int notification = 0; notification < 3; ++notification) P().Refresh();
    P().LoadCaptions();
    EXPECT_EQ(P().CurrentChannel(), kAux1);
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(SoundPageTest, AChannelTheConsoleCannotHaveShowsPcWithoutSwitching) {
    // Address 0 stands for no console. The disconnected refresh clears the choice, so the next
    // connected refresh chooses again.
    link.linkInfo.address = 0;
    P().Refresh(); // disconnected: nothing chosen
    link.linkInfo.address = 0x11;
    // 9 is no channel index (0 to 5), so the page falls back to PC and sends no switch.
    link.image[kLiveChannel] = 9;
    P().Refresh();
    EXPECT_EQ(P().CurrentChannel(), kPc);
    EXPECT_TRUE(Channel(kPc).isVisible());
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(SoundPageTest, ChoosingASourceSwitchesTheConsoleToItAndAMicrophoneDoesNot) {
    QTest::mouseClick(&P().ChannelButton(kAux2), Qt::LeftButton);
    // A source sends code 0x56 with a one-second timeout. A microphone button below sends nothing,
    // yet it still becomes the checked one.
    EXPECT_THAT(link.Frames(), ElementsAre(Request(0x56, {0x13, 0})));
    EXPECT_THAT(Timeouts(), ElementsAre(1000u));
    EXPECT_TRUE(P().ChannelButton(kAux2).isChecked());
    EXPECT_FALSE(P().ChannelButton(kAux1).isChecked());

    link.ClearSent();
    QTest::mouseClick(&P().ChannelButton(kMic1), Qt::LeftButton);
    EXPECT_TRUE(link.sent.empty());
    // A second click on the pressed button keeps it pressed.
    QTest::mouseClick(&P().ChannelButton(kMic1), Qt::LeftButton);
    EXPECT_TRUE(P().ChannelButton(kMic1).isChecked());
}

TEST_F(SoundPageTest, OnlyTheMicrophonesShowTheirOptions) {
    struct Case {
        int channel;
        bool phantomPower;
        bool micOptions;
    } cases[] = {{kMic1, true, true}, {kMic2, false, true}, {kPc, false, false}};
    for (const Case& c : cases) {
        PickChannel(c.channel);
        SettingsPanel& panel = Channel(c.channel);
        // A control the panel lacks counts as not shown.
        auto shown = [&panel](int id) { return panel.control(id) != nullptr && panel.control(id)->isVisible(); };
        EXPECT_EQ(shown(5074), c.phantomPower) << c.channel;
        EXPECT_EQ(shown(5077), c.micOptions) << c.channel;
        EXPECT_EQ(shown(5080), c.micOptions) << c.channel;
    }
}

// After a disconnect the channel shown stays, with its values; a click switches nothing.
TEST_F(SoundPageTest, WithoutAConsoleTheShownChannelStaysAndNothingIsSent) {
    // Clicking AUX1 while it is current may send a frame, so the sent frames are cleared before
    // the disconnect.
    QTest::mouseClick(&P().ChannelButton(kAux1), Qt::LeftButton);
    const int level = In<QSlider>(Channel(kAux1), 5032).value();
    link.ClearSent();
    link.linkInfo.address = 0;
    P().Refresh();
    // Without a console no channel is current (-1), yet AUX1's button and panel stay as they were.
    EXPECT_EQ(P().CurrentChannel(), -1);
    for (int channel = 0; channel < SoundPage::kChannels; ++channel) {
        EXPECT_EQ(P().ChannelButton(channel).isChecked(), channel == kAux1) << channel;
        EXPECT_EQ(Channel(channel).isVisible(), channel == kAux1) << channel;
    }
    EXPECT_EQ(In<QSlider>(Channel(kAux1), 5032).value(), level);
    // With no console a click neither checks the new button nor sends a switch.
    QTest::mouseClick(&P().ChannelButton(kAux2), Qt::LeftButton);
    EXPECT_FALSE(P().ChannelButton(kAux2).isChecked());
    EXPECT_TRUE(P().ChannelButton(kAux1).isChecked());
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(SoundPageTest, TheConsolesLevelOfTheChannelIsShown) {
    // Bit 7 marks the level as muted and the low seven bits give the level: 0x80 | 33 is shown as
    // "33 (muted)".
    link.image[kLiveChannel + 1 + kAux1] = 0x80 | 33;
    P().Refresh();
    EXPECT_EQ(In<QLabel>(Channel(kAux1), 5085).text(), QStringLiteral("Controller level now: 33 (muted)"));
}

// ---- The channel panel

TEST_F(SoundPageTest, TheVolumeTrackBarRunsFromZeroAtTheBottomToNinetyNineAtTheTop) {
    QSlider& volume = In<QSlider>(Channel(kAux1), 5012);
    volume.setFocus();
    // Home and End take the track bar to 0 and 99. Each move writes byte 1 with a 300 ms timeout,
    // and the number 5013 follows.
    QTest::keyClick(&volume, Qt::Key_Home);
    QTest::keyClick(&volume, Qt::Key_End);
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(RecordAddress(kAux1, 1), {0}),
                                           WriteRequestFrame(RecordAddress(kAux1, 1), {99})));
    EXPECT_THAT(Timeouts(), ElementsAre(300u, 300u));
    EXPECT_EQ(In<QSpinBox>(Channel(kAux1), 5013).value(), 99);
}

TEST_F(SoundPageTest, TypingAVolumeUnmutesTheChannel) {
    // The volume is 30 with the mute bit set, so the mute button 5081 starts checked. Typing 50
    // writes byte 1 with bit 7 clear.
    Record(kAux1, 1) = 0x80 | 30;
    P().Refresh();
    ASSERT_TRUE(In<QAbstractButton>(Channel(kAux1), 5081).isChecked());
    Type(In<QSpinBox>(Channel(kAux1), 5013), QStringLiteral("50"));
    EXPECT_FALSE(In<QAbstractButton>(Channel(kAux1), 5081).isChecked());
    EXPECT_EQ(In<QSlider>(Channel(kAux1), 5012).value(), 50);
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(RecordAddress(kAux1, 1), {50})));
    EXPECT_THAT(Timeouts(), ElementsAre(300u));
}

TEST_F(SoundPageTest, MuteWritesOnlyItsBitOfTheVolumeByte) {
    // Mute sets only bit 7 of byte 1, in the image and on the wire: 40 becomes 0xA8. It uses a
    // 1000 ms timeout, where the volume edits use 300 ms.
    ClickOn(Channel(kAux1), 5081);
    EXPECT_EQ(Record(kAux1, 1), 0x80 | 40);
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(RecordAddress(kAux1, 1), {0x80 | 40})));
    EXPECT_THAT(Timeouts(), ElementsAre(1000u));
}

TEST_F(SoundPageTest, ANewStartUpVolumeKeepsItsMode) {
    // Bit 7 of byte 0 enables the start-up number 5064. Typing 35 keeps that bit: 0x80 + 35.
    Record(kAux1, 0) = 0x80 | 20; // the console sets the volume at start
    P().Refresh();
    QSpinBox& startup = In<QSpinBox>(Channel(kAux1), 5064);
    EXPECT_TRUE(startup.isEnabled());
    Type(startup, QStringLiteral("35"));
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(RecordAddress(kAux1, 0), {0x80 + 35})));
    EXPECT_THAT(Timeouts(), ElementsAre(300u));

    link.ClearSent();
    // Keeping the last volume clears bit 7 but keeps the 35, and it disables the start-up number.
    ClickOn(Channel(kAux1), 5062); // keep the last volume instead
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(RecordAddress(kAux1, 0), {35})));
    EXPECT_FALSE(startup.isEnabled());
}

TEST_F(SoundPageTest, ALevelsTrackBarAndNumberShowEachOther) {
    QSlider& bass = In<QSlider>(Channel(kAux1), 5032);
    bass.setFocus();
    // The bass pair is 5032/5033 at byte 3: -3 goes to -2, written as 0xFE. The treble pair is
    // 5052/5053 at byte 5: -14 is written as 0xF2.
    QTest::keyClick(&bass, Qt::Key_Up); // one step up: -2
    EXPECT_EQ(In<QSpinBox>(Channel(kAux1), 5033).value(), -2);
    Type(In<QSpinBox>(Channel(kAux1), 5053), QStringLiteral("-14")); // treble
    EXPECT_EQ(In<QSlider>(Channel(kAux1), 5052).value(), -14);
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(RecordAddress(kAux1, 3), {0xFE}),
                                           WriteRequestFrame(RecordAddress(kAux1, 5), {0xF2})));
    EXPECT_THAT(Timeouts(), ElementsAre(300u, 300u));
}

TEST_F(SoundPageTest, AStoredValueOutOfRangeIsShownLimitedAndNotWrittenBack) {
    // The gain track bar 5022 stops at 10, and the number 5023 shows 20. Both carry the outside
    // mark, and after settling the image still holds 20 with nothing sent.
    Record(kAux1, 2) = 20; // gain +20; the console takes -10 to +10
    P().Refresh();
    EXPECT_EQ(In<QSlider>(Channel(kAux1), 5022).value(), 10); // at its end, marked
    EXPECT_TRUE(HasOutsideMark(&In<QSlider>(Channel(kAux1), 5022)));
    EXPECT_EQ(In<QSpinBox>(Channel(kAux1), 5023).text(), QStringLiteral("20")); // as it is, marked
    EXPECT_TRUE(HasOutsideMark(&In<QSpinBox>(Channel(kAux1), 5023)));
    Settle();
    EXPECT_TRUE(link.sent.empty());
    EXPECT_EQ(Record(kAux1, 2), 20);
}

// A number typed beyond a level's range is its nearest end, not the digits that fit (-5 of -50).
TEST_F(SoundPageTest, TypedLevelsBeyondTheirRangeAreClamped) {
    // -50 becomes -14 (0xF2) and 999 becomes 99. The frames come in the order typed.
    Type(In<QSpinBox>(Channel(kAux1), 5053), QStringLiteral("-50")); // treble: -14 to +14
    Type(In<QSpinBox>(Channel(kAux1), 5013), QStringLiteral("999")); // volume: 0 to 99
    EXPECT_EQ(In<QSpinBox>(Channel(kAux1), 5053).value(), -14);
    EXPECT_EQ(In<QSlider>(Channel(kAux1), 5012).value(), 99);
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(RecordAddress(kAux1, 5), {0xF2}),
                                           WriteRequestFrame(RecordAddress(kAux1, 1), {99})));
}

TEST_F(SoundPageTest, MicrophoneOptionsChangeOnlyTheirBitOfAddressFive) {
    // Phantom power turns on bit 0 (0xA0 to 0xA1), then the compressor bit 2 (to 0xA5). Each uses
    // 1000 ms.
    PickChannel(kMic1);
    ClickOn(Channel(kMic1), 5074); // phantom power on
    ClickOn(Channel(kMic1), 5077); // compressor on
    EXPECT_THAT(link.Frames(),
                ElementsAre(WriteRequestFrame(5, {0b1010'0001}), WriteRequestFrame(5, {0b1010'0101})));
    EXPECT_THAT(Timeouts(), ElementsAre(1000u, 1000u));
}

// ---- Equalisers

TEST_F(SoundPageTest, EachMicrophoneShowsTheEqualiserOfTheKindTheConsoleUses) {
    // Bit 1 is still clear, so MIC#1 shows the graphic equaliser, and MIC#2's panels stay hidden
    // while MIC#1 is shown.
    PickChannel(kMic1);
    EXPECT_TRUE(P().GraphicPanel(0).isVisible());
    EXPECT_FALSE(P().ParametricPanel(0).isVisible());
    EXPECT_FALSE(P().GraphicPanel(1).isVisible());

    UseParametric();
    PickChannel(kMic2);
    EXPECT_TRUE(P().ParametricPanel(1).isVisible());
    EXPECT_FALSE(P().GraphicPanel(1).isVisible());
    EXPECT_FALSE(P().GraphicPanel(0).isVisible());

    // G.EQ for MIC#2: written, and the graphic equaliser of MIC#2 takes the parametric one's place.
    ClickOn(Channel(kMic2), 5082);
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(5, {0b1010'0000})));
    EXPECT_TRUE(P().GraphicPanel(1).isVisible());
    EXPECT_FALSE(P().ParametricPanel(1).isVisible());

    // A source shows neither equaliser of either microphone.
    PickChannel(kPc);
    for (int mic = 0; mic < 2; ++mic) {
        EXPECT_FALSE(P().GraphicPanel(mic).isVisible());
        EXPECT_FALSE(P().ParametricPanel(mic).isVisible());
    }
}

// The equaliser block stays where it is from channel to channel: MIC#1's panel has a phantom-power
// row more than MIC#2's, and the block below moved 24 px.
TEST_F(SoundPageTest, TheEqualiserStaysInPlaceFromChannelToChannel) {
    P().resize(1090, 640); // as the window shows it
    // PlaceOf gives the widget's place, and only its vertical coordinate is compared.
    auto top = [this](const QWidget& widget) { return PlaceOf(widget).y(); };
    PickChannel(kMic1);
    const int graphicTop = top(P().GraphicPanel(0));
    PickChannel(kMic2);
    EXPECT_TRUE(P().GraphicPanel(1).isVisible());
    EXPECT_EQ(top(P().GraphicPanel(1)), graphicTop);
    UseParametric();
    P().Refresh();
    EXPECT_TRUE(P().ParametricPanel(1).isVisible());
    EXPECT_EQ(top(P().ParametricPanel(1)), graphicTop);
    PickChannel(kMic1);
    EXPECT_EQ(top(P().ParametricPanel(0)), graphicTop);
}

TEST_F(SoundPageTest, AGraphicBandRunsFromPlus15AtTheTopToMinus15AtTheBottomWrittenAtOnce) {
    // MIC#2's band 3 at +15 puts its track bar at the maximum. Home writes -15 as 0xF1 with a zero
    // timeout, and label 5124 shows it.
    link.image[kGraphic + 10 + 3] = 15; // MIC#2, 630 Hz
    PickChannel(kMic2);
    QSlider& band = In<QSlider>(P().GraphicPanel(1), 5114);
    EXPECT_EQ(band.value(), band.maximum());
    band.setFocus();
    QTest::keyClick(&band, Qt::Key_Home);
    EXPECT_EQ(link.image[kGraphic + 10 + 3], 0xF1);
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(1060 + 10 + 3, {0xF1})));
    EXPECT_THAT(Timeouts(), ElementsAre(0u));
    EXPECT_EQ(In<QLabel>(P().GraphicPanel(1), 5124).text(), QStringLiteral("-15 dB"));
}

TEST_F(SoundPageTest, BandsNeverSetShowTheirDefaultsAndWriteNothing) {
    UseParametric();
    // All of MIC#2's band bytes are zero. The list's column 1 shows frequency, column 2 gain and
    // column 3 Q.
    PickChannel(kMic2); // MIC#2's bands are all zero
    ParametricEqPanel& peq = P().ParametricPanel(1);
    const int frequencies[] = {30, 100, 360, 1500, 6000};
    for (int band = 0; band < kPeqBandCount; ++band) {
        EXPECT_EQ(peq.List().item(band, 1)->text().toInt(), frequencies[band]);
        EXPECT_EQ(peq.List().item(band, 3)->text(), QStringLiteral("10"));
        EXPECT_EQ(peq.List().item(band, 2)->text(), QStringLiteral("0"));
    }
    EXPECT_EQ(peq.SelectedBand(), 0);
    // The shown defaults are already what Default All sets, so nothing is written and the image
    // stays zero.
    QTest::mouseClick(&In<QPushButton>(peq, ParametricEqPanel::kDefaultAllId), Qt::LeftButton);
    EXPECT_TRUE(link.sent.empty());
    EXPECT_EQ(Band(1, 0, 0), 0); // the image still mirrors the console
}

TEST_F(SoundPageTest, FlattenAllAndDefaultAllWriteWhatDiffersBandByBand) {
    UseParametric();
    SpreadBands(0);
    SetBand(0, 1, 250, 10, 3);
    SetBand(0, 3, 4000, 5, -2);
    PickChannel(kMic1);
    ParametricEqPanel& peq = P().ParametricPanel(0);
    // Flatten All writes only the gain byte (+3) of bands 1 and 3, the bands whose gain is not 0.
    QTest::mouseClick(&In<QPushButton>(peq, ParametricEqPanel::kFlattenAllId), Qt::LeftButton);
    EXPECT_THAT(link.Frames(),
                ElementsAre(WriteRequestFrame(BandAddress(0, 1) + 3, {0}), WriteRequestFrame(BandAddress(0, 3) + 3, {0})));
    link.ClearSent();
    QTest::mouseClick(&In<QPushButton>(peq, ParametricEqPanel::kDefaultAllId), Qt::LeftButton);
    // Only band 3's Q (5) differs from 10, so one byte at +2 is written with a 1000 ms timeout.
    // Frequencies and gains are left alone.
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(BandAddress(0, 3) + 2, {10})));
    EXPECT_THAT(Timeouts(), ElementsAre(1000u));
    EXPECT_EQ(peq.List().item(3, 3)->text(), QStringLiteral("10"));
}

// ---- The response graph

class PeqGraphTest : public SoundPageTest {
protected:
    // Each graph test starts on MIC#1 with the parametric equaliser and the spread bands, with the
    // channel switch already cleared.
    void SetUp() override {
        SoundPageTest::SetUp();
        UseParametric();
        SpreadBands(0);
        PickChannel(kMic1);
    }
    ParametricEqPanel& Peq() { return P().ParametricPanel(0); }
    PeqCurveView& Graph() { return Peq().Graph(); }
    // Press and release carry the left button, while a move carries none. The held buttons are
    // passed separately, so a move holding the left button counts as a drag.
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), Graph().mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(&Graph(), &event);
    }
    void Press(QPoint at) { Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton); }
    void MoveTo(QPoint at) { Mouse(QEvent::MouseMove, at, Qt::LeftButton); }
    void Release(QPoint at) { Mouse(QEvent::MouseButtonRelease, at, Qt::NoButton); }
    // Turns the graph's handle coordinates into a widget point for the mouse events.
    static QPoint Point(PeqPoint point) { return {point.x, point.y}; }
};

TEST_F(PeqGraphTest, DraggingACentreHandleSidewaysWritesOnlyTheFrequency) {
    const PeqHandles handles = Graph().Handles(2); // 1000 Hz
    Press(Point(handles.centre));
    EXPECT_EQ(Peq().SelectedBand(), 2);
    EXPECT_EQ(Graph().HighlightedBand(), 2);
    MoveTo(Point(handles.centre) + QPoint(17, 0));
    Release(Point(handles.centre) + QPoint(17, 0));
    // The expected frequency is derived from the column through the same mapping the graph uses,
    // not written as a number.
    const int frequency = static_cast<int>(PeqColumnFrequency(handles.centre.x + 17)); // 1412 Hz
    // Only the two frequency bytes at the band's address are written. Q and gain are left out of
    // the frame.
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(BandAddress(0, 2), {static_cast<uint8_t>(frequency),
                                                                               static_cast<uint8_t>(frequency >> 8)})));
    EXPECT_THAT(Timeouts(), ElementsAre(0u));
    EXPECT_EQ(Peq().List().item(2, 1)->text().toInt(), frequency);
    EXPECT_EQ(Graph().Handles(2).centre.x, handles.centre.x + 17); // the handle followed the mouse
}

TEST_F(PeqGraphTest, ADragBeyondTheGraphStopsAtItsEdgeAndAReleaseThereEndsIt) {
    const PeqHandles handles = Graph().Handles(2);
    Press(Point(handles.centre));
    // The drag is clamped to the graph's top right corner, so one four-byte write at the band's
    // start holds 19672 Hz (0x4CD8 as 0xD8, 0x4C), Q 10 and gain 25.
    MoveTo(QPoint(600, -40)); // far right of and above the graph: the top right corner counts
    Release(QPoint(600, -40));
    EXPECT_FALSE(Graph().Dragging());
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(BandAddress(0, 2), {0xD8, 0x4C, 10, 25}))); // 19672 Hz
    link.ClearSent();
    // After the release a move no longer drags, so nothing is written.
    MoveTo(QPoint(100, 150));
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(PeqGraphTest, ASideHandleDraggedBackToItsPlaceKeepsQAndFurtherOutNarrowsTheBand) {
    const PeqHandles handles = Graph().Handles(2);
    Press(Point(handles.right));
    // Moving the handle out one pixel and back leaves Q at 10, so nothing is written yet.
    MoveTo(Point(handles.right) + QPoint(1, 0));
    MoveTo(Point(handles.right));
    EXPECT_TRUE(link.sent.empty());
    // Twelve pixels out gives Q 4, written alone at +2, and the list's Q column follows.
    MoveTo(Point(handles.right) + QPoint(12, 0));
    Release(Point(handles.right) + QPoint(12, 0));
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(BandAddress(0, 2) + 2, {4})));
    EXPECT_EQ(Peq().List().item(2, 3)->text(), QStringLiteral("4"));
}

TEST_F(PeqGraphTest, TheFirstChangeOfABandNeverSetWritesItsDefaultsToo) {
    // A band of zero bytes is shown at its defaults, so its centre handle sits on the column of 30
    // Hz.
    SetBand(0, 0, 0, 0, 0); // band 1 never set: shown at 30 Hz, Q 10
    P().Refresh();
    const PeqHandles handles = Graph().Handles(0);
    EXPECT_EQ(handles.centre.x, PeqColumnOfFrequency(30));
    Press(Point(handles.centre));
    // The write happens during the move, before any release. Because the band was never set, all
    // four bytes go out: the column's frequency (under 256, so high byte 0), the default Q 10 and
    // the new gain 5.
    MoveTo(Point(handles.centre) + QPoint(0, -20)); // up 20 rows: +5 dB
    const auto frequency = static_cast<uint8_t>(PeqColumnFrequency(handles.centre.x));
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(BandAddress(0, 0), {frequency, 0, 10, 5})));
}

TEST_F(PeqGraphTest, TheCurveAndHandlesArePaintedWhereTheBandsAre) {
    SetBand(0, 2, 1000, 10, 10); // +10 dB at 1000 Hz
    P().Refresh();
    // The expected rows come from each shown band's response, computed apart from the painting,
    // and are then looked up in the picture.
    const QImage picture = Graph().Picture();
    EXPECT_EQ(picture.size(), QSize(kPeqColumns, kPeqRows));
    std::vector<PeqBandResponse> responses;
    for (int band = 0; band < kPeqBandCount; ++band) responses.push_back(ResponseOfBand(Peq().ShownBand(band)));
    const std::array<int, kPeqColumns> rows = PeqCurveRows(responses);
    // With +10 dB at 1000 Hz the curve peaks at column 233, row 62. The centre handle is drawn at
    // row 60 of the same column.
    EXPECT_EQ(rows[233], 62); // the peak, +9.6 dB
    for (const int column : {20, 100, 229, 240, 380})
        EXPECT_EQ(QColor(picture.pixel(column, rows[static_cast<size_t>(column)])), QColor(0, 255, 0)) << column;
    EXPECT_EQ(Graph().Handles(2).centre, (PeqPoint{233, 60}));

    // The selected band's centre handle is cyan, the others' white, the side handles yellow.
    auto colourBeside = [this](PeqPoint handle) {
        return QColor(Graph().Picture().pixel(handle.x + 2, handle.y)).name();
    };
    Peq().SelectBand(2);
    EXPECT_EQ(colourBeside(Graph().Handles(2).centre), QStringLiteral("#00ffff"));
    EXPECT_EQ(colourBeside(Graph().Handles(1).centre), QStringLiteral("#ffffff"));
    EXPECT_EQ(colourBeside(Graph().Handles(2).left), QStringLiteral("#ffff00"));
    EXPECT_TRUE(link.sent.empty());
}

// ---- Screenshots and captions

TEST_F(SoundPageTest, ASingleChannelForAPictureSendsNothingAndComesBack) {
    for (int channel = 0; channel < SoundPage::kChannels; ++channel) {
        // Each single-channel view shows only that channel's button and panel.
        P().ShowSingleChannel(channel);
        for (int other = 0; other < SoundPage::kChannels; ++other) {
            EXPECT_EQ(P().ChannelButton(other).isVisible(), other == channel);
            EXPECT_EQ(Channel(other).isVisible(), other == channel);
        }
    }
    // -1 brings every button back, with AUX1 still current and checked, and nothing sent.
    P().ShowSingleChannel(-1);
    EXPECT_TRUE(link.sent.empty());
    EXPECT_EQ(P().CurrentChannel(), kAux1);
    EXPECT_TRUE(Channel(kAux1).isVisible());
    EXPECT_FALSE(Channel(kMic2).isVisible());
    for (int channel = 0; channel < SoundPage::kChannels; ++channel) {
        EXPECT_TRUE(P().ChannelButton(channel).isVisible());
        EXPECT_EQ(P().ChannelButton(channel).isChecked(), channel == kAux1);
    }
}

TEST_F(SoundPageTest, EveryCaptionKeyOfThePageAndItsPanelsIsRequiredOfTheLanguageFiles) {
    std::set<std::string> required;
    for (const auto& key : testing_support::RequiredLanguageKeys()) required.insert(key.key);
    std::vector<SettingsPanel*> panels{&P()};
    // The panels are the page, six channel panels, and two graphic and two parametric equalisers:
    // 11 in all.
    for (SettingsPanel* panel : P().findChildren<SettingsPanel*>()) panels.push_back(panel);
    EXPECT_EQ(panels.size(), 1u + 6u + 2u + 2u);
    for (const SettingsPanel* panel : panels) {
        for (const ControlDef& def : panel->Controls()) {
            // A control without a caption key needs no language entry. Every other key must be one
            // the language files are required to hold.
            if (def.captionKey.empty()) continue;
            EXPECT_TRUE(required.count(std::string(def.captionKey))) << def.captionKey;
        }
    }
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
