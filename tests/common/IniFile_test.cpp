/*
 * Tests the INI file reader and writer against files in a temporary folder. A table of ReadString
 * cases covers case-insensitive matching, trimming, quotes, a byte order mark, CRLF line ends,
 * duplicate keys and sections, comments and raw escapes. Further tests cover the default for a
 * missing file, the length cut, writes that create or edit a file while keeping its other lines,
 * refusal of texts that would form other lines or keys, and listing section and key names once
 * each.
 */
#include "common/IniFile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

struct ReadCase {
    const char* name;
    std::string text;
    std::string section;
    std::string key;
    std::string expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class IniReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(IniReadTest, FindsTheValueLikeThePrivateProfileFunctions) {
    TempFolder folder;
    WriteFile(folder.File("a.ini"), GetParam().text);
    IniFile file(folder.File("a.ini"));
    // The default "<default>" marks a key that was not found, which keeps that case apart from a
    // found empty value.
    EXPECT_EQ(file.ReadString(GetParam().section, GetParam().key, "<default>", 100), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniReadTest,
    testing::Values(
        ReadCase{"plain", "[STRING]\nIDC_A=Hello\n", "STRING", "IDC_A", "Hello"},
        ReadCase{"any_case", "[String]\nidc_a=Hello\n", "STRING", "IDC_A", "Hello"},
        ReadCase{"blanks_trimmed", "[S]\n  key  =   two words  \n", "S", "key", "two words"},
        ReadCase{"quotes_removed", "[S]\nkey=\" padded \"\n", "S", "key", " padded "},
        ReadCase{"byte_order_mark_and_crlf", "\xEF\xBB\xBF[S]\r\nkey=v\r\nnext=w\r\n", "S", "key", "v"},
        ReadCase{"first_key_wins", "[S]\nkey=first\nKEY=second\n", "S", "key", "first"},
        ReadCase{"first_section_only", "[S]\na=1\n[S]\nkey=late\n", "S", "key", "<default>"},
        ReadCase{"other_section", "[T]\nkey=v\n[S]\nother=1\n", "S", "key", "<default>"},
        ReadCase{"comment_line", "[S]\n;key=commented\n", "S", "key", "<default>"},
        ReadCase{"equals_in_value", "[S]\nkey=a=b\n", "S", "key", "a=b"},
        ReadCase{"escapes_kept_raw", "[S]\nkey=line\\nnext\n", "S", "key", "line\\nnext"},
        ReadCase{"empty_value", "[S]\nkey=\n", "S", "key", ""},
        ReadCase{"key_before_any_section", "key=v\n[S]\n", "S", "key", "<default>"},
        ReadCase{"utf8_value", "[S]\nkey=연결/해제\n", "S", "key", "연결/해제"}));

TEST(IniFileTest, MissingFileGivesTheDefault) {
    TempFolder folder;
    EXPECT_EQ(IniFile(folder.File("none.ini")).ReadString("S", "k", "Korean", 1023), "Korean");
}

TEST(IniFileTest, ValueIsCutToTheCallersLimitAtACharacterBoundary) {
    TempFolder folder;
    WriteFile(folder.File("a.ini"), "[S]\nascii=abcdef\nkorean=가나다라\n");
    IniFile file(folder.File("a.ini"));
    // The limit counts characters, not bytes: "가나다라" with a limit of 2 gives "가나", six bytes.
    EXPECT_EQ(file.ReadString("S", "ascii", "", 4), "abcd");
    EXPECT_EQ(file.ReadString("S", "korean", "", 2), "가나");
    // The default is cut to the limit too: "default" with 3 gives "def".
    EXPECT_EQ(file.ReadString("S", "missing", "default", 3), "def");
}

TEST(IniFileTest, WritingCreatesFileAndSection) {
    TempFolder folder;
    IniFile file(folder.File("new.ini"));
    ASSERT_TRUE(file.WriteString("VELMOR.ZEP UTILITY", "Language", "English"));
    // A new file gets the section heading and the key line, each ending in "\n".
    EXPECT_EQ(ReadFile(file.path()), "[VELMOR.ZEP UTILITY]\nLanguage=English\n");
    // The value reads back through section and key names written in a different case.
    EXPECT_EQ(file.ReadString("velmor.zep utility", "language", "", 100), "English");
}

TEST(IniFileTest, WritingReplacesOnlyTheKeyLineAndKeepsEverythingElse) {
    TempFolder folder;
    const std::string before = "\xEF\xBB\xBF; settings\r\n[A]\r\nx=1\r\n\r\n[B]\r\nLanguage=Korean\r\ny = 2\r\n";
    WriteFile(folder.File("a.ini"), before);
    IniFile file(folder.File("a.ini"));
    // The key line is rewritten with the caller's spelling "LANGUAGE"; the byte order mark, the
    // comment, the CRLF line ends and the blank line stay as they were.
    ASSERT_TRUE(file.WriteString("b", "LANGUAGE", "English"));
    EXPECT_EQ(ReadFile(file.path()),
              "\xEF\xBB\xBF; settings\r\n[A]\r\nx=1\r\n\r\n[B]\r\nLANGUAGE=English\r\ny = 2\r\n");
}

TEST(IniFileTest, WritingAddsANewKeyAfterTheSectionsLastEntry) {
    TempFolder folder;
    WriteFile(folder.File("a.ini"), "[A]\nx=1\n\n[B]\ny=2");
    IniFile file(folder.File("a.ini"));
    ASSERT_TRUE(file.WriteString("A", "z", "3"));
    ASSERT_TRUE(file.WriteString("C", "w", "4"));
    // The new key goes right after x=1, before the blank line. The new section goes at the end,
    // and the last line "y=2" gains the line end it lacked.
    EXPECT_EQ(ReadFile(file.path()), "[A]\nx=1\nz=3\n\n[B]\ny=2\n[C]\nw=4\n");
}

TEST(IniFileTest, WritingIntoAMissingFolderFailsWithoutCreatingAnything) {
    TempFolder folder;
    EXPECT_FALSE(IniFile(folder.File("no/such/a.ini")).WriteString("S", "k", "v"));
}

TEST(IniFileTest, RefusesTextsThatWouldWriteOtherLinesOrKeys) {
    TempFolder folder;
    WriteFile(folder.File("a.ini"), "[S]\nk=v\n");
    IniFile file(folder.File("a.ini"));
    // Each of these would add a line or a key of its own: a line break in the value, '=' in the
    // key, ']' in the section name, or a key made only of blanks.
    EXPECT_FALSE(file.WriteString("S", "k", "x\n[Other]\nkey=1"));
    EXPECT_FALSE(file.WriteString("S", "k=1", "x"));
    EXPECT_FALSE(file.WriteString("S]x", "k", "x"));
    EXPECT_FALSE(file.WriteString("S", " ", "x"));
    // The refused writes left the file untouched.
    EXPECT_EQ(ReadFile(file.path()), "[S]\nk=v\n");
}

TEST(IniFileTest, EnumeratesSectionsAndKeysOnceEachInFileOrder) {
    TempFolder folder;
    WriteFile(folder.File("a.ini"), "[S]\nb=1\na=2\nB=3\n[T]\n[s]\nc=4\n");
    IniFile file(folder.File("a.ini"));
    // "[s]" is the same section as "[S]", so it is listed once under its first spelling, and its
    // key c is not listed under it. "B" repeats "b", so only the first spelling is kept.
    EXPECT_EQ(file.SectionNames(), (std::vector<std::string>{"S", "T"}));
    EXPECT_EQ(file.KeyNames("s"), (std::vector<std::string>{"b", "a"}));
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
