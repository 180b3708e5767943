// The model table and the settings' availability: what each model code has, what a model byte
// adds, and why a console cannot take a setting.

#include "protocol/ConsoleModel.h"
#include "protocol/schema/Availability.h"
#include "protocol/schema/Schema.h"

#include <gtest/gtest.h>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

using F = ModelFeature;

// The cases fit the low three bits kept as they are and bits five to seven moved down two places:
// 0x84 gives 4 + 0x80 / 4 = 36, and 0x18, which has only bits three and four, gives 0.
TEST(ConsoleModel, TheModelCodeLeavesOutBitsThreeAndFourOfTheModelByte) {
    const std::vector<std::pair<uint8_t, int>> cases{{0x84, 36}, {0x28, 8},  {0xE0, 56}, {0x18, 0},
                                                     {0x07, 7},  {0xA0, 40}, {0xC0, 48}, {0x80, 32}};
    for (const auto& [modelByte, code] : cases)
        EXPECT_EQ(ModelCodeOf(modelByte), code) << int(modelByte);
}

// Each row lists features the model must all have, features it must have none of, and its matrix
// output count; codes 36 and 40 differ in FourthOutput and in three versus four outputs.
TEST(ConsoleModel, EachCodeHasItsHardware) {
    struct Case {
        int code;
        ModelFeature has;
        ModelFeature lacks;
        int matrixOutputs;
    };
    const std::vector<Case> cases{
        {0, F::None, F::HdmiSwitch | F::DcOutputMode, 0},
        {1, F::HdmiSwitch | F::Multiview, F::Matrix | F::SecondOutputPort, 0},
        {5, F::HdmiSwitch, F::Multiview | F::Matrix, 0},
        {7, F::DcOutputMode, F::HdmiSwitch, 0},
        {32, F::HdmiSwitch | F::Multiview | F::SecondOutputPort | F::HdmiAudio, F::Matrix, 0},
        {36, F::HdmiSwitch | F::Matrix | F::Scaler | F::ControllerTest, F::FourthOutput | F::HdmiAudio, 3},
        {40, F::HdmiSwitch | F::Matrix | F::FourthOutput | F::HdmiAudio, F::Scaler | F::ControllerTest, 4},
        {48, F::DcOutputMode, F::HdmiSwitch, 0},
        {8, F::HdmiSwitch | F::DcOutputMode, F::Multiview | F::Matrix | F::ControllerTest,
         0}, // a code no row names
    };
    for (const Case& c : cases) {
        const ConsoleModel& model = ModelOf(c.code);
        EXPECT_TRUE(model.Has(c.has)) << c.code;
        EXPECT_EQ(model.features & c.lacks, F::None) << c.code;
        EXPECT_EQ(model.matrixOutputs, c.matrixOutputs) << c.code;
    }
    EXPECT_EQ(ModelOf(36).unitNameMark, "TLK");
}

// 0x09 is 0x01 with bit three set: it keeps model code 1 yet loses InputLossShutdown, so
// ConsoleFacts::Has reads the byte as well as the code's row.
TEST(ConsoleModel, BitThreeOfTheModelByteTakesAwayTheInputLossShutdown) {
    EXPECT_TRUE((ConsoleFacts{.modelByte = 0x01}.Has(F::InputLossShutdown)));
    EXPECT_FALSE((ConsoleFacts{.modelByte = 0x09}.Has(F::InputLossShutdown)));
    EXPECT_EQ((ConsoleFacts{.modelByte = 0x09}.Model().code), 1);
}

// Fields compare as numbers, so minor 9 sorts before 10, and Number packs one byte per field, 11
// becoming 0x0B.
TEST(ConsoleModel, FirmwareVersionsCompareAndPrintAsFourNumbers) {
    EXPECT_LT((FirmwareVersion{1, 9, 0, 1}), (FirmwareVersion{1, 10, 0, 0}));
    EXPECT_LT((FirmwareVersion{2, 0, 3, 4}), (FirmwareVersion{2, 0, 6, 11}));
    EXPECT_EQ((FirmwareVersion{2, 0, 6, 11}).Text(), "2.0.6.11");
    EXPECT_EQ((FirmwareVersion{2, 0, 6, 11}).Number(), 0x0200060Bu);
}

TEST(Availability, RulesReachTheFieldsTheyName) {
    using schema::Ref;
    EXPECT_EQ(Ref("startup.amp_delay")->available.since, firmware::kAmplifierDelay);
    // tx_wait gets kProjectorTiming instead of the kSecondProjector that other projector2 fields
    // such as name get.
    EXPECT_EQ(Ref("projector2.rs232.tx_wait")->available.since,
              firmware::kProjectorTiming); // before projector2.*
    EXPECT_EQ(Ref("projector2.name")->available.since, firmware::kSecondProjector);
    EXPECT_EQ(Ref("hdmi.mode{}.out4")->available.needs, F::HdmiSwitch | F::Matrix | F::FourthOutput);
    EXPECT_EQ(Ref("hdmi.mode{}.out1")->available.needs, F::HdmiSwitch | F::Matrix);
    // connected has no fixed elements, so its element 3 stays available on unit 0x11 below while
    // baud's does not.
    EXPECT_EQ(Ref("serial.port{}.connected")->available.fixedElements, 0u);
    EXPECT_EQ(Ref("startup.pad_beep")->available.needs, F::None);
    EXPECT_EQ(Ref("startup.pad_beep")->available.since, FirmwareVersion{});
}

TEST(Availability, WhatAConsoleLacksMostBasicFirst) {
    using schema::Lack;
    using schema::Ref;
    // All three use model byte 0x01, code 1, which has HdmiSwitch but no Matrix; they differ only
    // in firmware or unit address.
    const ConsoleFacts old{.firmware = {2, 0, 3, 3}, .modelByte = 0x01, .unit = 0x11};
    const ConsoleFacts current{.firmware = {2, 3, 9, 3}, .modelByte = 0x01, .unit = 0x11};
    const ConsoleFacts module{.firmware = {2, 3, 9, 3}, .modelByte = 0x01, .unit = 0x12};
    EXPECT_EQ(schema::WhatLacks(Ref("startup.amp_delay"), old), Lack::Firmware);
    EXPECT_EQ(schema::WhatLacks(Ref("startup.amp_delay"), current), Lack::Nothing);
    // The model decides before the firmware.
    EXPECT_EQ(schema::WhatLacks(Ref("hdmi.mode{}.out1", 2), old), Lack::Model);
    // On unit 0x11 the baud of elements 3 and 4 is fixed while element 2 is free; on unit 0x12
    // element 3 is free.
    EXPECT_EQ(schema::WhatLacks(Ref("serial.port{}.baud", 3), current), Lack::Fixed);
    EXPECT_EQ(schema::WhatLacks(Ref("serial.port{}.baud", 4), current), Lack::Fixed);
    EXPECT_EQ(schema::WhatLacks(Ref("serial.port{}.baud", 2), current), Lack::Nothing);
    EXPECT_EQ(schema::WhatLacks(Ref("serial.port{}.baud", 3), module), Lack::Nothing);
    EXPECT_EQ(schema::WhatLacks(Ref("serial.port{}.connected", 3), current), Lack::Nothing);
    EXPECT_EQ(schema::WhyUnavailable(Ref("startup.amp_delay"), old),
              "needs firmware 2.0.3.4 or later; the console has 2.0.3.3");
    EXPECT_EQ(schema::WhyUnavailable(Ref("startup.amp_delay"), current), "");
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
