// Byte text: what a typed command stores, how stored bytes are shown in both modes, and that a
// command survives being shown, typed back and kept in a projector protocol file.

#include "protocol/ByteText.h"

#include "common/IniFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <ostream>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using Bytes = std::vector<uint8_t>;

struct CodecCase {
    const char* text;
    Bytes bytes;
    const char* hex;        // FormatByteText(bytes, Hex)
    const char* characters; // FormatByteText(bytes, Characters)
};

void PrintTo(const CodecCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class ByteTextCodecTest : public testing::TestWithParam<CodecCase> {};

TEST_P(ByteTextCodecTest, TextGivesTheBytesWhichShowInBothModes) {
    const CodecCase& c = GetParam();
    const Bytes bytes = ParseByteText(c.text, kProjectorCommandText);
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(FormatByteText(bytes, ByteTextMode::Hex), c.hex);
    EXPECT_EQ(FormatByteText(bytes, ByteTextMode::Characters), c.characters);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ByteTextCodecTest,
    testing::Values(
        CodecCase{"", {}, "", ""},
        CodecCase{"41 42 SP 0d", {0x41, 0x42, 0x20, 0x0D}, "41 42 20 0D", "A B SP 0D"},
        CodecCase{"sp Cr lF", {0x20, 0x0D, 0x0A}, "20 0D 0A", "SP 0D 0A"},
        // One character is taken literally, two are hexadecimal: "0" is the digit, "00" the byte.
        CodecCase{"0 00 a ff", {0x30, 0x00, 0x61, 0xFF}, "30 00 61 FF", "0 00 a FF"},
        // Only leading hexadecimal digits count; none gives 0.
        CodecCase{"1G G1 -1 x", {0x01, 0x00, 0x00, 0x78}, "01 00 00 78", "01 00 00 x"},
        // Tokens of three or more characters and empty tokens give nothing.
        CodecCase{"123  41 ABCD ", {0x41}, "41", "A"},
        // Without the checksum rule "CS" is the hexadecimal C.
        CodecCase{"FA CS", {0xFA, 0x0C}, "FA 0C", "FA 0C"},
        CodecCase{"~ 7F 21", {0x7E, 0x7F, 0x21}, "7E 7F 21", "~ 7F !"},
        // A character beyond ASCII stores its low byte; an invalid UTF-8 byte is U+FFFD.
        CodecCase{"\xEA\xB0\x80 \xC3\xA9 \xE9", {0x00, 0xE9, 0xFD}, "00 E9 FD", "00 E9 FD"},
        // Only the space separates: a tab belongs to its token.
        CodecCase{"\t5 41\t 42", {0x00, 0x42}, "00 42", "00 B"}));

TEST(ByteTextTest, OnlyTheFirstTokensCountEmptyOnesIncluded) {
    std::string text;
    for (int i = 0; i < 64; ++i) text += (i ? " " : "") + std::string("01");
    EXPECT_EQ(ParseByteText(text, kProjectorCommandText).size(), 63u);

    // The empty token between the two spaces is the 63rd token, so "02" is not looked at.
    std::string withGap;
    for (int i = 0; i < 62; ++i) withGap += "01 ";
    withGap += " 02";
    EXPECT_EQ(ParseByteText(withGap, kProjectorCommandText), Bytes(62, 0x01));

    std::string external;
    for (int i = 0; i < 125; ++i) external += (i ? " " : "") + std::to_string(i % 10);
    const Bytes stored = ParseByteText(external, kExternalProtocolText);
    ASSERT_EQ(stored.size(), 124u);
    EXPECT_EQ(stored.back(), '3'); // token 124 is "3"; token 125 ("4") is ignored
}

TEST(ByteTextTest, ChecksumTokenSumsTheBytesBeforeItExceptTheFirst) {
    EXPECT_EQ(ParseByteText("FA 11 5A 01 CS", kExternalProtocolText), (Bytes{0xFA, 0x11, 0x5A, 0x01, 0x6C}));
    EXPECT_EQ(ParseByteText("cs", kExternalProtocolText), (Bytes{0x00}));
    EXPECT_EQ(ParseByteText("FA Cs", kExternalProtocolText), (Bytes{0xFA, 0x00}));
    // Modulo 128, and an earlier checksum counts as a byte like any other.
    EXPECT_EQ(ParseByteText("00 7F 7F CS CS", kExternalProtocolText), (Bytes{0x00, 0x7F, 0x7F, 0x7E, 0x7C}));
    EXPECT_EQ(ParseByteText("FA SP CR LF CS", kExternalProtocolText), (Bytes{0xFA, 0x20, 0x0D, 0x0A, 0x37}));
}

TEST(ByteTextTest, EveryByteShownInEitherModeIsTypedBackToItself) {
    Bytes all(256);
    for (int b = 0; b < 256; ++b) all[static_cast<size_t>(b)] = static_cast<uint8_t>(b);
    for (size_t at = 0; at < all.size(); at += 63) {
        const Bytes slot(all.begin() + static_cast<long>(at), all.begin() + static_cast<long>(std::min(at + 63, all.size())));
        for (ByteTextMode mode : {ByteTextMode::Hex, ByteTextMode::Characters}) {
            EXPECT_EQ(ParseByteText(FormatByteText(slot, mode), kProjectorCommandText), slot);
            EXPECT_EQ(ParseByteText(FormatByteText(slot, mode), kExternalProtocolText), slot);
        }
    }
}

TEST(ByteTextTest, SwitchingTheModeNeverChangesTheBytes) {
    const Bytes bytes = ParseByteText("41 42 SP 0d", kProjectorCommandText);
    const std::string shown = FormatByteText(bytes, ByteTextMode::Characters);
    EXPECT_EQ(shown, "A B SP 0D");
    EXPECT_EQ(FormatByteText(ParseByteText(shown, kProjectorCommandText), ByteTextMode::Hex), "41 42 20 0D");
}

// Through a real protocol file: format in a mode, write the value, read it back, type it again.
class ProtocolFileValueTest : public testing::TestWithParam<Bytes> {
protected:
    testing_support::TempFolder folder;
};

TEST_P(ProtocolFileValueTest, CommandSurvivesExportAndImportInBothModes) {
    const IniFile file(folder.File("PROJECTOR-X.ini"));
    for (ByteTextMode mode : {ByteTextMode::Hex, ByteTextMode::Characters}) {
        const std::string shown = FormatByteText(GetParam(), mode);
        ASSERT_TRUE(file.WriteString("PROJECTOR", "POWER_ON", ProtocolFileValue(shown)));
        const std::string read = file.ReadString("PROJECTOR", "POWER_ON", "", 1023);
        EXPECT_EQ(read, shown);
        EXPECT_EQ(ParseByteText(read, kProjectorCommandText), GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, ProtocolFileValueTest,
                         testing::Values(Bytes{'"', 'P', 'W', 'R', '"'}, Bytes{'\'', 'O', 'N', '\''}, Bytes{'"', '"'},
                                         Bytes{'"'}, Bytes{'"', 'A', '\''}, Bytes{'%', '1', 'P', 'O', 'W', 'R', ' ', '1', 0x0D},
                                         Bytes{0x02, 'P', 'O', 'N', 0x03}, Bytes{'=', ';', '#', '['}, Bytes{}));

TEST(ProtocolFileValueTest, OnlyTextsTheReaderWouldChangeAreWrapped) {
    EXPECT_EQ(ProtocolFileValue("02 P O N 03"), "02 P O N 03");
    EXPECT_EQ(ProtocolFileValue("\" A"), "\" A");
    EXPECT_EQ(ProtocolFileValue(""), "");
    EXPECT_EQ(ProtocolFileValue("\" P \""), "\"\" P \"\"");
    EXPECT_EQ(ProtocolFileValue("' P '"), "\"' P '\"");
    EXPECT_EQ(ProtocolFileValue(" 41 42"), "\" 41 42\""); // typed with a leading space, written as shown
}

TEST(ProtocolFileValueTest, TextTypedWithBlanksAtItsEndsIsKeptAsTyped) {
    testing_support::TempFolder folder;
    const IniFile file(folder.File("p.ini"));
    for (const char* typed : {" 41 42", "41 42 ", "\t41", " \" A \" "}) {
        ASSERT_TRUE(file.WriteString("PROJECTOR", "LAMP_CHECK", ProtocolFileValue(typed)));
        EXPECT_EQ(file.ReadString("PROJECTOR", "LAMP_CHECK", "", 1023), typed);
    }
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
