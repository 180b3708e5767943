// The settings schema: the table itself (no two settings claim one bit), names and patterns, and the
// codec of every kind of field against hand-made fields with the shapes the console uses.

#include "protocol/LinkInformation.h"
#include "protocol/schema/FieldCodec.h"
#include "protocol/schema/Schema.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace zep::schema {
namespace {
namespace ZEP_UNITY_ID {

using testing::ElementsAre;

// Every bit of the image belongs to at most one setting, unless a field says it is another view of
// the same bits.
TEST(SettingsSchema, NoTwoSettingsShareABit) {
    // Keyed by image byte; the pair holds the mask of bits claimed so far and the last claimant's
    // full name for the failure message. operator[] inserts {0, ""} on first touch, so the first
    // field to reach a byte never fails.
    std::map<size_t, std::pair<uint8_t, std::string>> owners; // image offset → bits claimed, by whom
    for (const FieldRef ref : AllElements()) {
        // A field with a non-empty viewOf reads bits that another field already owns, so it is
        // skipped rather than reported as a clash.
        if (!ref->viewOf.empty()) continue;
        const size_t offset = ImageOffset(ref);
        for (size_t i = 0; i < ref->Size(); ++i) {
            auto& [claimed, owner] = owners[offset + i];
            // OwnedBits is the mask this field occupies in its i-th byte, and it must not overlap
            // the mask already claimed. For example, claimed 0b0001'1000 against a new mask
            // 0b0000'1000 fails, while 0b0110'0000 passes and raises claimed to 0b0111'1000.
            const uint8_t bits = OwnedBits(*ref.field, i);
            EXPECT_EQ(claimed & bits, 0) << FullName(ref) << " and " << owner << " share image byte " << offset + i;
            claimed |= bits;
            // Only the latest claimant is kept, so a later clash names the last field to touch
            // that byte.
            owner = FullName(ref);
        }
    }
}

// A round trip: each element's full name must lead Find back to that same element, and an unknown
// or empty name must give a false result.
TEST(SettingsSchema, EveryFullNameFindsItsElement) {
    for (const FieldRef ref : AllElements()) EXPECT_EQ(Find(FullName(ref)), ref) << FullName(ref);
    EXPECT_FALSE(Find("startup.no_such_setting"));
    EXPECT_FALSE(Find(""));
}

TEST(SettingsSchema, PatternsMatchByShellPatternOrByPrefix) {
    // The counts are tied to the current table. "*" and "?" act as shell wildcards, and a bare
    // name matches every setting beneath it.
    EXPECT_EQ(Match("startup.sensor").size(), 6u);
    EXPECT_EQ(Match("startup.usb.*").size(), 4u);
    EXPECT_EQ(Match("startup.*.aux?").size(), 4u);
    EXPECT_TRUE(Match("startup.sens").empty()); // a prefix counts only up to a dot
    // "*" must reach every element, so its count equals AllElements().
    EXPECT_EQ(Match("*").size(), AllElements().size());
}

TEST(SettingsSchema, TheSensorFlagsTravelWithTheByteAfterThem) {
    // The mute flag does not go out alone: the write covers 2 bytes at address 6 of the block
    // based at 16, and its image offset of 22 is 16 plus 6.
    const BlockWrite sensor = WriteOf(Ref("startup.sensor.mute"));
    EXPECT_EQ(sensor.address, 6u);
    EXPECT_EQ(sensor.length, 2u);
    EXPECT_EQ(sensor.blockBase, 16u);
    EXPECT_EQ(sensor.imageOffset, 22u);
    // The delay is the byte after the flags but has a write of its own, 1 byte long.
    const BlockWrite delay = WriteOf(Ref("startup.amp_delay"));
    EXPECT_EQ(delay.address, 14u);
    EXPECT_EQ(delay.length, 1u);
}

// The large regions have no blocks: a command slot or learned code is written at its own address.
TEST(SettingsSchema, FieldsOfTheLargeRegionsAreWrittenAtTheirOwnAddress) {
    // The cut command sits in slot index 2 of 64-byte slots, so its image offset is 7066 + 2 * 64
    // = 7194, and it is written whole at 0x2480.
    const BlockWrite cut = WriteOf(Find("projector2.rs232.cut.command"));
    EXPECT_TRUE(cut.ByAddress());
    EXPECT_EQ(cut.address, 0x2480u);
    EXPECT_EQ(cut.imageOffset, 7066u + 2 * 64);
    EXPECT_EQ(cut.length, 64u);
    const BlockWrite code = WriteOf(Find("projector1.ir.learned.show.2"));
    EXPECT_TRUE(code.ByAddress());
    // The learned code lies 13 slots of 128 bytes past 0x4000, which is 0x4680.
    EXPECT_EQ(code.address, 0x4000u + 128 * 13);
    EXPECT_EQ(code.length, 128u);
    // The pair of a command's send count and interval goes out as its two bytes, through block 0x100.
    const BlockWrite sends = WriteOf(Find("projector1.rs232.input1.sends"));
    EXPECT_FALSE(sends.ByAddress());
    // Unlike the large regions this write goes through a block, based at 249, at address 0x131 + 2
    // * 4 = 0x139.
    EXPECT_EQ(sends.address, 0x131u + 2 * 4);
    EXPECT_EQ(sends.length, 2u);
    EXPECT_EQ(sends.blockBase, 249u);
}

// ---- The codec, on fields shaped like the console's.

constexpr ValueName kModes[] = {{0, "MODE_KEY", "standby"}, {1, "", "start mode #1"}, {2, "LIST_KEY", "fallback", 1}};
// Two bits starting at bit 3 of byte 1. A max of 2 keeps out the 3 that two bits could hold. Its
// names cover a translation key, a fixed text only, and a key paired with a list index of 1.
constexpr Field kPowerOn{.name = "t.power_on", .address = 1, .kind = Kind::Bits, .bit = 3, .width = 2, .max = 2,
                         .names = kModes};
// Four bits starting at bit 6 of a 2-byte word, so the field crosses from the low byte into the
// high one.
constexpr Field kWide{.name = "t.wide", .address = 0x286, .kind = Kind::Bits, .bit = 6, .width = 4, .bytes = 2};
constexpr Field kSigned{.name = "t.gain", .address = 0x402, .kind = Kind::S8, .min = -10, .max = 10};
// scale {1, 1000} shows the raw count divided by 1000: raw 500..2000 appears as 0.5..2, and raw
// 1350 as "1.35".
constexpr Field kCardTime{.name = "t.card", .address = 0x070, .kind = Kind::U16, .min = 500, .max = 2000,
                          .scale = {1, 1000}};
// Scale {1, 10} shows tenths: raw 15 is "1.5". kTensOfSeconds below multiplies by 10, so raw 1 is
// "10" and the max of 240 is shown as 2400.
constexpr Field kTenths{.name = "t.tenths", .address = 0x119, .kind = Kind::U8, .max = 20, .scale = {1, 10}};
constexpr Field kTensOfSeconds{.name = "t.period", .address = 0x11B, .kind = Kind::U8, .max = 240, .scale = {10, 1}};
constexpr Field kName{.name = "t.name", .address = 0x100, .kind = Kind::Text, .bytes = 20};
// Four bytes with a max of 4, leaving no room for a terminator. The password test reads it to its
// last byte.
constexpr Field kPassword{.name = "t.password", .address = 0x081, .kind = Kind::Text, .bytes = 4, .max = 4};
constexpr Field kAddress{.name = "t.ip", .address = 0x017, .kind = Kind::IPv4};
constexpr Field kMac{.name = "t.mac", .address = 0x010, .kind = Kind::Mac};
constexpr Field kTime{.name = "t.time", .address = 0x0A0, .kind = Kind::TimeWord};
constexpr Field kCode{.name = "t.code", .address = 0x4000, .kind = Kind::Bytes, .bytes = 4};
// A field of the status space: Parse refuses it with "cannot be set".
constexpr Field kStatus{.name = "t.status", .address = 4, .kind = Kind::U16, .space = Space::Status};
constexpr std::string_view kLightLabels[] = {"a", "b", "c"};
// Three copies, one byte apart, at 0x0E1, 0x0E2 and 0x0E3. The {} in the name is filled from
// kLightLabels by index, so index 2 gives "t.lightc.box".
constexpr Field kLights{.name = "t.light{}.box", .address = 0x0E1, .kind = Kind::Bits, .bit = 0, .width = 4,
                        .count = 3, .stride = 1, .labels = kLightLabels};

// gtest builds a fresh fixture for each test, so every test starts from a zeroed image. ByteOf
// addresses a field's bytes by its image offset, and ParseError expects Parse to fail and returns
// its message.
class FieldCodecTest : public testing::Test {
protected:
    uint8_t* Image() { return image.data(); }
    uint8_t& ByteOf(const Field& field, size_t i = 0) { return image[ImageOffset({&field}) + i]; }
    std::string ParseError(const Field& field, std::string_view text) {
        std::string error;
        EXPECT_FALSE(Parse(Image(), {&field}, text, error)) << text;
        return error;
    }
    SettingsImage image{};
};

TEST_F(FieldCodecTest, BitsChangeOnlyTheirOwnBits) {
    // Bits 3 and 4 of 0b1110'0101 are both clear, so the field reads 0 even though the
    // neighbouring bits are set.
    ByteOf(kPowerOn) = 0b1110'0101;
    EXPECT_EQ(GetNumber(Image(), {&kPowerOn}), 0);
    EXPECT_TRUE(SetNumber(Image(), {&kPowerOn}, 2));
    // Writing 2 (0b10) sets only bit 4, and every other bit of the byte stays as it was.
    EXPECT_EQ(ByteOf(kPowerOn), 0b1111'0101);
    EXPECT_FALSE(SetNumber(Image(), {&kPowerOn}, 3)); // two bits hold 3, the range stops at 2
    EXPECT_EQ(ByteOf(kPowerOn), 0b1111'0101);

    // Bits 6..9 of a little-endian word span its two bytes.
    ByteOf(kWide, 0) = 0xFF;
    // Both bytes start at 0xFF. Writing 0b0101 sets bits 6 and 9 and clears bits 7 and 8: bit 7
    // clears in the low byte, giving 0b0111'1111, and bit 8 clears in the high byte while bit 9
    // stays set, giving 0b1111'1101.
    ByteOf(kWide, 1) = 0xFF;
    EXPECT_TRUE(SetNumber(Image(), {&kWide}, 0b0101));
    EXPECT_EQ(ByteOf(kWide, 0), 0b0111'1111);
    EXPECT_EQ(ByteOf(kWide, 1), 0b1111'1101);
    EXPECT_EQ(GetNumber(Image(), {&kWide}), 0b0101);
}

// A text between two raw units is cut to the unit below, as the page's edits cut a typed value.
TEST_F(FieldCodecTest, NumbersThroughTheirScaleAreExactOrCutToTheUnitBelow) {
    struct Case {
        const Field* field;
        std::string_view text;
        int64_t raw;
        std::string_view shown;
    };
    // Each case gives the typed text, the raw value expected, and the text Format shows back.
    // "1.3005" is 1300.5 ms and is cut to 1300. "0.09" tenths is 0.9 and is cut to 0. "15" in tens
    // of seconds is 1.5 units and is cut to raw 1, shown as "10".
    const Case cases[] = {
        {&kCardTime, "1.3", 1300, "1.3"}, {&kCardTime, "1.35", 1350, "1.35"}, {&kCardTime, "1.3005", 1300, "1.3"},
        {&kCardTime, "2", 2000, "2"},     {&kTenths, "0.8", 8, "0.8"},        {&kTenths, "1.0", 10, "1"},
        {&kTenths, "1.55", 15, "1.5"},    {&kTenths, "0.09", 0, "0"},         {&kSigned, "-10", -10, "-10"},
        {&kSigned, "+7", 7, "7"},         {&kTensOfSeconds, "15", 1, "10"},   {&kTensOfSeconds, "2400", 240, "2400"},
    };
    // All cases write into the same image, so the byte check after the loop sees the last
    // kCardTime case, "2".
    for (const Case& c : cases) {
        std::string error;
        EXPECT_TRUE(Parse(Image(), {c.field}, c.text, error)) << c.text << ": " << error;
        EXPECT_EQ(GetNumber(Image(), {c.field}), c.raw) << c.text;
        EXPECT_EQ(Format(Image(), {c.field}), c.shown) << c.text;
    }
    EXPECT_EQ(ByteOf(kCardTime, 0), 0xD0); // 2000 ms, the last written, low byte first
    EXPECT_EQ(ByteOf(kCardTime, 1), 0x07);
    // Range messages are given in shown units: 240 * 10 = 2400, and 2000 / 1000 = 2.
    EXPECT_THAT(ParseError(kTensOfSeconds, "2410"), testing::HasSubstr("out of range (0..2400)"));
    EXPECT_THAT(ParseError(kCardTime, "2.1"), testing::HasSubstr("out of range (0.5..2)"));
    EXPECT_THAT(ParseError(kSigned, "-11"), testing::HasSubstr("out of range (-10..10)"));
    EXPECT_THAT(ParseError(kSigned, "ten"), testing::HasSubstr("not a value"));
    EXPECT_THAT(ParseError(kTenths, ""), testing::HasSubstr("not a value"));
}

TEST_F(FieldCodecTest, ValueNamesComeFromKeysListsOrFixedTexts) {
    // The key lookup returns an empty string for any key it does not know. LIST_KEY gives a list
    // split at "|", whose entries come back trimmed.
    const Translate translate = [](std::string_view key) -> std::string {
        if (key == "MODE_KEY") return "Standby";
        if (key == "LIST_KEY") return "first | Mode Two |third";
        return {};
    };
    // Value 0 takes its key's translation, value 1 has no key and keeps its fixed text, and value
    // 2 picks entry 1 of the list, "Mode Two".
    EXPECT_THAT(ValueNames({&kPowerOn}, translate),
                ElementsAre(std::pair<int64_t, std::string>{0, "Standby"}, std::pair<int64_t, std::string>{1, "start mode #1"},
                            std::pair<int64_t, std::string>{2, "Mode Two"}));
    // Without a language file the fixed texts serve.
    EXPECT_EQ(NameOfValue({&kPowerOn}, 2, [](std::string_view) { return std::string(); }), "fallback");
    // Parse matches the typed name against the translated names without regard to case, so "mode
    // two" gives 2.
    std::string error;
    EXPECT_TRUE(Parse(Image(), {&kPowerOn}, "mode two", error, translate));
    EXPECT_EQ(GetNumber(Image(), {&kPowerOn}), 2);
}

// Lists of numbers (baud rates, stop bits) store an index: their names are taken before numbers.
TEST_F(FieldCodecTest, ANameThatIsANumberMeansItsValue) {
    // Stop bits store an index whose names are numerals. "1" finds the name for 0 before being
    // taken as the number 1, "1.5" means 3, "2" is both a name and its own value, and "3" has no
    // name, so it is the number 3, which still fits two bits.
    static constexpr ValueName stopBits[] = {{0, {}, "1"}, {1, {}, "0.5"}, {2, {}, "2"}, {3, {}, "1.5"}};
    static constexpr Field stop{.name = "t.stop", .address = 1, .kind = Kind::Bits, .bit = 1, .width = 2, .names = stopBits};
    std::string error;
    for (const auto& [text, value] : std::vector<std::pair<std::string, int64_t>>{{"1", 0}, {"1.5", 3}, {"2", 2}, {"3", 3}}) {
        EXPECT_TRUE(Parse(Image(), {&stop}, text, error)) << text << ": " << error;
        EXPECT_EQ(GetNumber(Image(), {&stop}), value) << text;
    }
    // 4 needs a third bit, so it is out of range.
    EXPECT_THAT(ParseError(stop, "4"), testing::HasSubstr("out of range"));
}

TEST_F(FieldCodecTest, ValueListsOfTheLanguageFileSkipMalformedItems) {
    constexpr Field dcMode{.name = "t.dc", .address = 10, .kind = Kind::Bits, .bit = 5, .width = 2,
                           .valueList = "DC_LIST"};
    // Only "number:name" items survive, trimmed. "x" and "3" have no colon, and "1:on:now" has
    // two, so all three are dropped. " 7 :max" is kept as 7, "max".
    const Translate translate = [](std::string_view) { return std::string("0: off | 2:delayed|x|3|1:on:now| 7 :max"); };
    EXPECT_THAT(ValueNames({&dcMode}, translate),
                ElementsAre(std::pair<int64_t, std::string>{0, "off"}, std::pair<int64_t, std::string>{2, "delayed"},
                            std::pair<int64_t, std::string>{7, "max"}));
}

TEST_F(FieldCodecTest, TextsAreBoundedInBytesAndCutAtCharacterBoundaries) {
    // Seven Korean characters are 21 bytes; a 20-byte name keeps 19 bytes of text: six characters.
    const std::string korean = "가나다라마바사";
    // Each of these characters is 3 bytes. The 19 bytes left after the terminator hold six whole
    // characters, 18 bytes, which is the count SetText returns.
    EXPECT_EQ(SetText(Image(), {&kName}, korean), 18u);
    EXPECT_EQ(GetText(Image(), {&kName}), "가나다라마바");
    EXPECT_EQ(ByteOf(kName, 18), 0);
    EXPECT_EQ(ByteOf(kName, 19), 0);
    // Parse does not cut as SetText does: an over-long text is refused with its limit.
    EXPECT_THAT(ParseError(kName, korean), testing::HasSubstr("at most 19 bytes"));

    // A full field without a terminator is read to its end and no further.
    for (size_t i = 0; i < 4; ++i) ByteOf(kPassword, i) = static_cast<uint8_t>('1' + i);
    // The byte just past the field is marked, to show that reading stops at the field's fourth
    // byte and that writing "98" zero-fills only up to it.
    ByteOf(kPassword, 4) = 'X';
    EXPECT_EQ(GetText(Image(), {&kPassword}), "1234");
    std::string error;
    EXPECT_TRUE(Parse(Image(), {&kPassword}, "98", error));
    EXPECT_THAT(std::vector<uint8_t>(&ByteOf(kPassword), &ByteOf(kPassword) + 5),
                ElementsAre('9', '8', 0, 0, 'X'));
    // Bytes that are not valid UTF-8 are refused.
    EXPECT_THAT(ParseError(kName, "\xff\xfe"), testing::HasSubstr("UTF-8"));
}

TEST_F(FieldCodecTest, AddressesAreStrict) {
    std::string error;
    EXPECT_TRUE(Parse(Image(), {&kAddress}, "192.168.0.10", error));
    EXPECT_EQ(Format(Image(), {&kAddress}), "192.168.0.10");
    EXPECT_EQ(ByteOf(kAddress, 0), 192);
    // Refused in turn: an octet over 255, three parts, five parts, an empty part, letters, and
    // empty input.
    for (std::string_view bad : {"192.168.0.300", "1.2.3", "1.2.3.4.5", "1..2.3", "a.b.c.d", ""})
        EXPECT_THAT(ParseError(kAddress, bad), testing::HasSubstr("IPv4")) << bad;

    // Either ":" or "-" separators are taken, in either case, and Format always gives upper case
    // with colons.
    EXPECT_TRUE(Parse(Image(), {&kMac}, "00:1a:2B:3c:4D:5e", error));
    EXPECT_EQ(Format(Image(), {&kMac}), "00:1A:2B:3C:4D:5E");
    EXPECT_TRUE(Parse(Image(), {&kMac}, "00-1A-2B-3C-4D-5F", error));
    EXPECT_EQ(ByteOf(kMac, 5), 0x5F);
    // Refused in turn: five groups, a non-hex digit, no separators, and seven groups.
    for (std::string_view bad : {"00:1A:2B:3C:4D", "0G:1E:2B:3C:4D:5E", "001A2B3C4D5E", "00:1A:2B:3C:4D:5E:6F"})
        EXPECT_THAT(ParseError(kMac, bad), testing::HasSubstr("MAC")) << bad;
}

TEST_F(FieldCodecTest, TimeWordsKeepTheirSwitchBitsAndRefuseImpossibleTimes) {
    ByteOf(kTime, 0) = 0;
    // The minute takes the low 6 bits and the hour starts at bit 6, so 07:30 is 7 << 6 | 30 = 478.
    // The switch bits 11, 13 and 15 must come through Parse unchanged.
    ByteOf(kTime, 1) = 0b1010'1000; // bits 11, 13 and 15 are switches
    std::string error;
    EXPECT_TRUE(Parse(Image(), {&kTime}, "07:30", error));
    EXPECT_EQ(ByteOf(kTime, 0) | ByteOf(kTime, 1) << 8, 0b1010'1000'0000'0000 | 7 << 6 | 30);
    EXPECT_EQ(GetTime(Image(), {&kTime}), (TimeOfDay{7, 30}));
    for (std::string_view bad : {"24:00", "7:60", "0730", "", "-1:00"})
        EXPECT_THAT(ParseError(kTime, bad), testing::HasSubstr("HH:MM")) << bad;

    // Hour 25 minute 3, as an old console may hold it: no time of day, and shown as such.
    ByteOf(kTime, 0) = static_cast<uint8_t>((25 << 6 | 3) & 0xFF);
    ByteOf(kTime, 1) = static_cast<uint8_t>(0b1010'1000 | (25 << 6) >> 8);
    EXPECT_FALSE(GetTime(Image(), {&kTime}));
    EXPECT_EQ(Format(Image(), {&kTime}), "invalid (25:03)");
}

TEST_F(FieldCodecTest, BytesStatusAndArrays) {
    std::string error;
    // Three hex pairs fill three of the four bytes and the fourth stays 0. Hex is read in either
    // case and shown in upper case.
    EXPECT_TRUE(Parse(Image(), {&kCode}, "01 a2 ff", error));
    EXPECT_EQ(Format(Image(), {&kCode}), "01 A2 FF 00");
    EXPECT_THAT(ParseError(kCode, "01 02 03 04 05"), testing::HasSubstr("at most 4 bytes"));
    // No block starts at 0x4000: the write goes by the console address.
    EXPECT_TRUE(WriteOf({&kCode}).ByAddress());
    EXPECT_EQ(WriteOf({&kCode}).address, 0x4000u);
    EXPECT_EQ(WriteOf({&kCode}).imageOffset, ImageOffset({&kCode}));
    // kTime, at 0x0A0, is written through a block, unlike kCode.
    EXPECT_FALSE(WriteOf({&kTime}).ByAddress());
    EXPECT_THAT(ParseError(kStatus, "5"), testing::HasSubstr("cannot be set"));

    EXPECT_EQ(FullName({&kLights, 2}), "t.lightc.box");
    // Index 1 lies one stride, 1 byte, past the base. 9 fits the 4 bits at bit 0, so the whole
    // byte reads 9.
    EXPECT_TRUE(SetNumber(Image(), {&kLights, 1}, 9));
    EXPECT_EQ(image[ImageOffset({&kLights}) + 1], 9);
    EXPECT_EQ(WriteOf({&kLights, 2}).address, 0x0E3u);
}

// A text refuses what its page's edit never takes; the web server takes "host[:port]" as the network
// page splits it. A refused text stores nothing, not even its port.
TEST_F(FieldCodecTest, TextsRefuseWhatTheirPageRefuses) {
    // An empty error marks text that must be taken; otherwise the message must contain it.
    struct Case {
        std::string_view setting;
        std::string text;
        std::string error; // empty: taken
    };
    const std::vector<Case> cases{
        {"touchlcd.password.code", "0815", ""},
        {"touchlcd.password.code", "", ""},
        {"touchlcd.password.code", "12a4", "digits only"},
        {"touchlcd.password.code", "１２", "digits only"}, // full-width digits
        {"touchlcd.password.code", "가나", "digits only"},
        {"network.tcp.server", "서버.example", ""},
        {"network.tcp.server", "a\tb", "control character"},
        {"network.tcp.server", "a\r\nb", "control character"},
        {"network.tcp.server", std::string("a\0b", 3), "control character"},
        {"network.tcp.server", "a\x7f", "control character"},
        {"network.tcp.server", "a\u0085b", "control character"}, // NEL, a C1 control
        {"network.tcp.server", "a\u00a0b", ""},                   // a no-break space is text
        {"network.web.server", "monitor.example:http", "no port from 0 to 65535"},
        {"network.web.server", "monitor.example:70000", "no port from 0 to 65535"},
        {"network.web.server", "monitor.example:", "no port from 0 to 65535"},
        {"network.web.server", "monitor.example:+80", "no port from 0 to 65535"},
        {"network.web.server", std::string(60, 'x') + ":8080", "at most 59 bytes"},
        {"network.web.server", "monitor\n.example:8080", "control character"},
    };
    for (const Case& c : cases) {
        // The port byte is preset so that a refused web-server text, which would also set the
        // port, can be seen to leave it untouched; the whole image is compared.
        SettingsImage before{};
        before[ImageOffset(Ref("network.web.server_port"))] = 0x34;
        image = before;
        std::string error;
        const bool taken = Parse(Image(), Find(c.setting), c.text, error);
        EXPECT_EQ(taken, c.error.empty()) << c.setting << " " << c.text << ": " << error;
        if (!c.error.empty()) {
            EXPECT_THAT(error, testing::HasSubstr(c.error)) << c.text;
            EXPECT_EQ(image, before) << c.text;
        }
    }

    struct Split {
        std::string_view typed;
        std::string host;
        int64_t port;
    };
    // The port follows the last colon, so "a:b:9000" keeps "a:b" as the host. Surrounding blanks
    // are trimmed, a missing port stores 80, and the host may be empty.
    for (const Split& c : {Split{"monitor.example:8081", "monitor.example", 8081}, Split{" 10.1.2.3 ", "10.1.2.3", 80},
                           Split{"a:b:9000", "a:b", 9000}, Split{"host:0", "host", 0}, Split{":65535", "", 65535}}) {
        std::string error;
        ASSERT_TRUE(Parse(Image(), Ref("network.web.server"), c.typed, error)) << c.typed << ": " << error;
        EXPECT_EQ(GetText(Image(), Ref("network.web.server")), c.host) << c.typed;
        EXPECT_EQ(GetNumber(Image(), Ref("network.web.server_port")), c.port) << c.typed;
    }
    // Other texts keep their colons and blanks.
    std::string error;
    // The TCP server text has no port split, so its leading blank and colon are stored as typed.
    ASSERT_TRUE(Parse(Image(), Ref("network.tcp.server"), " host:8080", error));
    EXPECT_EQ(GetText(Image(), Ref("network.tcp.server")), " host:8080");
}

TEST_F(FieldCodecTest, DifferencesNameOnlyTheSettingsWhoseOwnBitsDiffer) {
    SettingsImage other = image;
    // Bit 7 of the delay's byte belongs to no setting, so flipping it alone makes no difference.
    other[ImageOffset(Ref("startup.amp_delay"))] ^= 0b1000'0000; // bit 7 of the delay's byte: no setting's
    EXPECT_TRUE(Differences(image.data(), other.data()).empty());
    other[ImageOffset(Ref("startup.power_on_state"))] ^= 0b0001'0000;
    other[ImageOffset(Ref("startup.amp_delay"))] = 9;
    // Only bits some setting owns count: one flipped power-on bit and a new delay name exactly
    // those two settings.
    EXPECT_THAT(Differences(image.data(), other.data()),
                ElementsAre(Ref("startup.power_on_state"), Ref("startup.amp_delay")));
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::schema
