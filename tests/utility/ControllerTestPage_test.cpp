// The controller test page on a recording link: the console's state shown from the status bytes and
// the exact request of every button (gui_integration has it following the simulated console).

#include "utility/pages/av/ControllerTestPage.h"

#include "support/PageTest.h"
#include "utility/controls/OutsideMark.h"

#include <QSpinBox>

#include <ostream>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

using testing::ElementsAre;

class ControllerTestPageTest : public PageTest<ControllerTestPage> {
protected:
    void Seed() override {
        SetModelByte(0x84);        // model code 36
        SetStatus(1, 0b0000'0011); // system on (start mode #1), projector 1 on
        SetStatus(2, 0b0011'0100); // mode #3, projector 1 on input #3, cut
        SetStatus(3, 0b1001'0000); // motor 1 up, motor 2 down
        SetStatus(7, 0b0000'0100); // projector 2 off, input #3, showing
        SetStatus(11, 0x0A);       // output #1 IN #2, output #2 IN #1, output #3 IN #4
        SetStatus(12, 0x01);
        for (int channel = 1; channel <= 6; ++channel) link.image[kImgChannelLevels + channel] = uint8_t(10 * channel);
        link.image[kImgChannelLevels + 3] = 0x9E; // the current source (AUX#1): 30, muted
        link.image[kImgChannelLevels + 6] = 0x85; // MIC #2: 5, muted
    }
    // A byte of the status copy: image 0..15 and 850..865 hold the same.
    void SetStatus(size_t index, uint8_t value) {
        link.image[index] = value;
        link.image[kImgDeviceRecord + index] = value;
    }
    int Volume(int id) { return W<QSpinBox>(id)->value(); }
};

TEST_F(ControllerTestPageTest, ShowsTheConsolesStateWithoutWriting) {
    EXPECT_TRUE(Checked(23005));
    EXPECT_TRUE(Checked(23011)); // MODE #3
    EXPECT_EQ(Volume(23075), 30);
    EXPECT_TRUE(Checked(10102));
    EXPECT_EQ(Volume(23017), 50);
    EXPECT_FALSE(Checked(10103));
    EXPECT_EQ(Volume(23020), 5);
    EXPECT_TRUE(Checked(10104));
    EXPECT_TRUE(Checked(23025)); // output #1 ← IN #2
    EXPECT_TRUE(Checked(23029)); // output #2 ← IN #1
    EXPECT_TRUE(Checked(23037)); // output #3 ← IN #4
    EXPECT_TRUE(Checked(23041)); // either projector on: all projectors ON
    EXPECT_TRUE(Checked(23046)); // both on input #3
    EXPECT_TRUE(Checked(23048)); // either cut: CUT
    EXPECT_TRUE(Checked(23052));
    EXPECT_TRUE(Checked(23056));
    EXPECT_TRUE(Checked(23059));
    EXPECT_TRUE(Checked(23062));
    EXPECT_TRUE(Checked(23067));
    EXPECT_TRUE(Checked(23071));
    EXPECT_TRUE(Checked(23074)); // motor 1 up
    EXPECT_TRUE(Checked(23081)); // motor 2 down
    EXPECT_FALSE(Enabled(23005)); // the start modes only while the system is off
    EXPECT_TRUE(Enabled(23004));
    EXPECT_TRUE(link.sent.empty());
}

// A routing no input button stands for (0, or 5 of three bits) checks none of the row and marks it
// with what the console reported; a routing the console then reports takes the mark away.
TEST_F(ControllerTestPageTest, AnHdmiRoutingWithoutItsButtonMarksTheRow) {
    SetStatus(11, 0x28); // output #1: 0, output #2: 5, output #3: IN #4
    SetStatus(12, 0x01);
    P().Refresh();
    struct Row {
        int first;
        const char* reported; // empty: a button is checked
    };
    for (const Row row : {Row{23024, "0"}, Row{23029, "5"}, Row{23034, ""}}) {
        for (int id = row.first; id < row.first + 4; ++id) {
            EXPECT_EQ(HasOutsideMark(P().control(id)), *row.reported != '\0') << id;
            if (*row.reported != '\0') {
                EXPECT_FALSE(Checked(id)) << id;
                EXPECT_THAT(P().control(id)->toolTip().toStdString(), testing::HasSubstr(row.reported)) << id;
            }
        }
    }
    EXPECT_TRUE(Checked(23037));
    EXPECT_TRUE(link.sent.empty());

    SetStatus(11, 0x0A);
    P().Refresh();
    for (int id = 23024; id < 23038; ++id) EXPECT_FALSE(HasOutsideMark(P().control(id))) << id;
}

TEST_F(ControllerTestPageTest, WithTheSystemOffOnlyTheStartModesAreUsable) {
    SetStatus(1, 0b0100'0000); // system off, projector 2 on
    SetStatus(7, 0b0000'0101);
    P().Refresh();
    EXPECT_TRUE(Checked(23004));
    EXPECT_FALSE(Enabled(23004));
    EXPECT_TRUE(Enabled(23005));
    EXPECT_TRUE(Enabled(23006));
    for (int id : {23009, 10102, 10104, 23024, 23040, 23044, 23051, 23063, 23070, 23074, 23081})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(23075));
    EXPECT_TRUE(Checked(23041)); // projector 2 on
    SetStatus(1, 0);
    SetStatus(7, 0);
    SetStatus(2, 0b0001'0000); // projector 1 on input #3, projector 2 on input #1
    P().Refresh();
    EXPECT_TRUE(Checked(23040)); // both off: POWER OFF
    for (int id = 23044; id <= 23047; ++id) EXPECT_FALSE(Checked(id)) << "inputs differ: none shown";
    EXPECT_TRUE(Checked(23049)); // neither cut: SHOW
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(ControllerTestPageTest, TheLevelsAloneFollowReply83) {
    link.image[kImgChannelLevels + 5] = 0x80 | 77;
    SetStatus(1, 0); // a change of the status record that RefreshLevels does not show
    P().RefreshLevels();
    EXPECT_EQ(Volume(23017), 77);
    EXPECT_TRUE(Checked(10103));
    EXPECT_TRUE(Checked(23005));
    link.image[kImgChannelLevels + 6] = 120; // beyond the box's 0-99: shown as it is, marked
    P().RefreshLevels();
    EXPECT_EQ(Volume(23020), 120);
    EXPECT_TRUE(HasOutsideMark(P().control(23020)));
    link.image[kImgChannelLevels + 6] = 60;
    P().RefreshLevels();
    EXPECT_EQ(Volume(23020), 60);
    EXPECT_FALSE(HasOutsideMark(P().control(23020)));
}

struct ActionCase {
    int id;
    bool systemOn;
    Bytes frame; // code and payload
};

void PrintTo(const ActionCase& c, std::ostream* out) { *out << c.id; }

class Tlk3300Actions : public ControllerTestPageTest, public testing::WithParamInterface<ActionCase> {};

TEST_P(Tlk3300Actions, SendTheirRequestAtOnceAndNothingElse) {
    const ActionCase& c = GetParam();
    if (!c.systemOn) {
        SetStatus(1, 0);
        P().Refresh();
    }
    Click(c.id);
    const Bytes payload(c.frame.begin() + 1, c.frame.end());
    EXPECT_THAT(link.Frames(), ElementsAre(RequestFrame(c.frame[0], payload)));
    EXPECT_EQ(link.sent.at(0).timeoutMs, 1000u);
    EXPECT_EQ(link.image[1], c.systemOn ? 0b0000'0011 : 0) << "the page never writes the image";
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, Tlk3300Actions,
    testing::Values(ActionCase{23004, true, {0x51, 1, 0x00}}, ActionCase{23005, false, {0x51, 1, 0x01}},
                    ActionCase{23006, false, {0x51, 1, 0x81}}, ActionCase{23009, true, {0x56, 0, 0}},
                    ActionCase{23012, true, {0x56, 3, 0}},
                    // Mute boxes toggle the console's mute: AUX#1 (the source) and MIC #2 are muted.
                    ActionCase{10102, true, {0x57, 2, 0, 30}}, ActionCase{10103, true, {0x57, 4, 0, 0x80 | 50}},
                    ActionCase{10104, true, {0x57, 5, 0, 5}}, ActionCase{23026, true, {0x6A, 1, 3}},
                    ActionCase{23032, true, {0x6A, 2, 4}}, ActionCase{23034, true, {0x6A, 3, 1}},
                    ActionCase{23040, true, {0x55, 0x00}}, ActionCase{23041, true, {0x55, 0x01}},
                    ActionCase{23045, true, {0x55, 0x12}}, ActionCase{23048, true, {0x55, 0x21}},
                    ActionCase{23049, true, {0x55, 0x22}}, ActionCase{23051, true, {0x5A, 0x00}},
                    ActionCase{23052, true, {0x5A, 0x01}}, ActionCase{23057, true, {0x5A, 0x14}},
                    ActionCase{23059, true, {0x5A, 0x21}}, ActionCase{23060, true, {0x5A, 0x22}},
                    ActionCase{23062, true, {0x5B, 0x00}}, ActionCase{23063, true, {0x5B, 0x01}},
                    ActionCase{23065, true, {0x5B, 0x11}}, ActionCase{23070, true, {0x5B, 0x21}},
                    ActionCase{23071, true, {0x5B, 0x22}}, ActionCase{23074, true, {0x52, 1, 1}},
                    ActionCase{23076, true, {0x52, 1, 0}}, ActionCase{23077, true, {0x52, 1, 2}},
                    ActionCase{23079, true, {0x52, 4, 4}}, ActionCase{23080, true, {0x52, 4, 0}},
                    ActionCase{23081, true, {0x52, 4, 8}}),
    [](const testing::TestParamInfo<ActionCase>& param) { return "Control" + std::to_string(param.param.id); });

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
