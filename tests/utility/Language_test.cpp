/*
 * Checks the language lookups by writing small language files into a temporary program folder and
 * making one of them current, then reading keys through LangText, LangMessage, LangCaption and
 * LangFormat. Separate groups cover the printf fit check, remembering a chosen language in a
 * choice file, and choosing the language a start applies from the remembered name, the desktop
 * language and the files present. The current language is global, so the fixture clears it after
 * each test, and tests that replace or remove a file check that the next lookup sees the file as
 * it is on disk.
 */
#include "utility/Language.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cstdio>
#include <ostream>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using testing_support::TempFolder;
using testing_support::WriteFile;

// A program folder with language files, the current language cleared again afterwards.
class LanguageTest : public testing::Test {
protected:
    // The language folder is created up front so every test can write its files straight into it.
    void SetUp() override { QDir().mkpath(LanguageFolder(programFolder())); }
    void TearDown() override { SetCurrentLanguageFile({}); }

    QString programFolder() const { return QString::fromStdString(m_folder.path()); }
    // Every file gets the STRING section header that the lookups read; the strings follow as
    // key=value lines.
    void WriteLanguage(const QString& name, const std::string& strings) {
        WriteFile(LanguageFilePath(programFolder(), name).toStdString(), "[STRING]\n" + strings);
    }
    void UseTestLanguage(const std::string& strings) {
        WriteLanguage(QStringLiteral("Test"), strings);
        SetCurrentLanguageFile(LanguageFilePath(programFolder(), QStringLiteral("Test")));
    }

private:
    TempFolder m_folder;
};

// One way a stored value splits into a message and a caption.
struct SplitCase {
    const char* name;
    // Backslash-n here is the two characters in the file, which the lookup turns into a line feed
    // before splitting.
    std::string value; // as written in the file
    QString message;
    QString caption;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class MessageSplitTest : public LanguageTest, public testing::WithParamInterface<SplitCase> {};

// The split is at the last line feed, except that one at the very start does not split:
// "\nmessage" stays whole with an empty caption, and "a\r\nb" keeps the carriage return in the
// message.
TEST_P(MessageSplitTest, SplitsAtTheLastLineFeed) {
    UseTestLanguage("IDS_MSG_X=" + GetParam().value + "\n");
    EXPECT_EQ(LangMessage("IDS_MSG_X"), GetParam().message);
    EXPECT_EQ(LangCaption("IDS_MSG_X"), GetParam().caption);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageSplitTest,
    testing::Values(
        SplitCase{"three_lines", "first\\nsecond\\nCaption", "first\nsecond", "Caption"},
        SplitCase{"no_line_feed", "just a message", "just a message", ""},
        SplitCase{"only_leading_line_feed", "\\nmessage", "\nmessage", ""},
        SplitCase{"leading_and_another", "\\nmessage\\nCaption", "\nmessage", "Caption"},
        SplitCase{"trailing_line_feed", "message\\n", "message", ""},
        SplitCase{"file_dialog", "Files (*.cfg)|*.cfg||\\ncfg", "Files (*.cfg)|*.cfg||", "cfg"},
        SplitCase{"carriage_return", "a\\r\\nb", "a\r", "b"}));

// The line-feed escape is replaced first, so in IDC_B the pair after the first backslash becomes a
// line feed and that backslash stays; a backslash before any other letter, as in IDC_C, is kept as
// written.
TEST_F(LanguageTest, EscapesBecomeLineFeedsFirstThenCarriageReturns) {
    UseTestLanguage("IDC_A=one\\ntwo\\r\nIDC_B=back\\\\nslash\nIDC_C=\\x stays\n");
    EXPECT_EQ(LangText("IDC_A"), QStringLiteral("one\ntwo\r"));
    EXPECT_EQ(LangText("IDC_B"), QStringLiteral("back\\\nslash"));
    EXPECT_EQ(LangText("IDC_C"), QStringLiteral("\\x stays"));
}

// Before any language is set, after a key that is absent, and with a current file that does not
// exist, every lookup gives an empty string.
TEST_F(LanguageTest, EveryLookupIsEmptyWithoutALanguageOrKey) {
    EXPECT_EQ(LangText("IDC_A"), QString());
    EXPECT_EQ(LangMessage("IDC_A"), QString());
    EXPECT_EQ(LangFormat("IDC_A", 1), QString());
    UseTestLanguage("IDC_A=x\n");
    // "idc_a" finds IDC_A because keys compare without regard to case.
    EXPECT_EQ(LangText("idc_a"), QStringLiteral("x")); // keys compare without regard to case
    EXPECT_EQ(LangText("IDC_MISSING"), QString());
    SetCurrentLanguageFile(LanguageFilePath(programFolder(), QStringLiteral("Missing")));
    EXPECT_EQ(LangText("IDC_A"), QString());
}

// Each lookup must see the file as it is now, even when a replacement has the same size and may
// carry the same modification time.
TEST_F(LanguageTest, EditsTakeEffectAtTheNextLookup) {
    UseTestLanguage("IDC_A=before\n");
    EXPECT_EQ(LangText("IDC_A"), QStringLiteral("before"));
    UseTestLanguage("IDC_A=after\n");
    EXPECT_EQ(LangText("IDC_A"), QStringLiteral("after"));
    // A file put in place of it (as editors save), of the same size within the same clock tick.
    const std::string path = LanguageFilePath(programFolder(), QStringLiteral("Test")).toStdString();
    WriteFile(path + ".new", "[STRING]\nIDC_A=again\n");
    // Renaming over the current file replaces it in one step, as an editor's save does.
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
    EXPECT_EQ(LangText("IDC_A"), QStringLiteral("again"));
    // ... and a file that went away.
    std::remove(path.c_str());
    // A removed file gives empty texts, not the last texts that were read.
    EXPECT_EQ(LangText("IDC_A"), QString());
}

// Precision pads integers with zeros, so 3 under %.2d gives "03", and %% gives one percent sign; a
// QString argument fills %s.
TEST_F(LanguageTest, FormatsWithTheCallersArguments) {
    UseTestLanguage("IDC_CLOCK=시간 (%.4d/%.2d/%.2d  %.2d:%.2d:%.2d) 재설정\n"
                "IDC_INFO=%s V%d.%d.%d.%d (100%%)\n");
    EXPECT_EQ(LangFormat("IDC_CLOCK", 2026, 12, 3, 9, 5, 0), QStringLiteral("시간 (2026/12/03  09:05:00) 재설정"));
    EXPECT_EQ(LangFormat("IDC_INFO", QStringLiteral("강의실"), 2, 3, 9, 3), QStringLiteral("강의실 V2.3.9.3 (100%)"));
}

// A format that does not fit is returned as written: %s given an integer, two %d given one
// argument, and %n, which is never accepted; "Door" takes no conversion and comes back unchanged.
TEST_F(LanguageTest, AFormatThatDoesNotFitItsArgumentsIsShownUnformatted) {
    UseTestLanguage("IDC_DOOR=Door %s\nIDC_MANY=%d %d\nIDC_WRITE=%n\nIDC_FEWER=Door\n");
    EXPECT_EQ(LangFormat("IDC_DOOR", 1), QStringLiteral("Door %s"));
    EXPECT_EQ(LangFormat("IDC_MANY", 1), QStringLiteral("%d %d"));
    EXPECT_EQ(LangFormat("IDC_WRITE", 1), QStringLiteral("%n"));
    EXPECT_EQ(LangFormat("IDC_FEWER", 1), QStringLiteral("Door"));
}

// A 9000-character argument is cut so the result is exactly kLangFormatMaxChars long.
TEST_F(LanguageTest, FormatOutputIsCutAtTheLimit) {
    UseTestLanguage("IDC_LONG=%s\n");
    const QString result = LangFormat("IDC_LONG", QString(9000, QLatin1Char('x')));
    EXPECT_EQ(result.size(), kLangFormatMaxChars);
}

// One letter per argument: i for an integer, s for a string, f for a floating value; fitsWithFewer
// is the expected result when the format may use fewer conversions than there are arguments.
struct FitCase {
    QString format;
    QString kinds;
    bool fitsExactly;
    bool fitsWithFewer;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << '"' << c.format.toStdString() << "\" / " << c.kinds.toStdString(); }

class PrintfFitTest : public testing::TestWithParam<FitCase> {};

// "no conversion" with one integer fails the exact check but passes with fewer allowed; length
// modifiers, star widths, positional arguments, %n and a lone trailing percent fail in both modes,
// while flags, width, precision and %% are accepted.
TEST_P(PrintfFitTest, ChecksConversionsAgainstArgumentKinds) {
    EXPECT_EQ(PrintfConversionsFit(GetParam().format, GetParam().kinds, false), GetParam().fitsExactly);
    EXPECT_EQ(PrintfConversionsFit(GetParam().format, GetParam().kinds, true), GetParam().fitsWithFewer);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintfFitTest,
    testing::Values(FitCase{"Light #%d", "i", true, true},
                    FitCase{"%s (%d) V%d.%d.%d.%d", "siiiii", true, true},
                    FitCase{"%-5.2d%% %x %c", "iii", true, true},
                    FitCase{"no conversion", "i", false, true},
                    FitCase{"%s", "i", false, false},
                    FitCase{"%d %d", "i", false, false},
                    FitCase{"%ld", "i", false, false},
                    FitCase{"%*d", "ii", false, false},
                    FitCase{"%1$d", "i", false, false},
                    FitCase{"%n", "i", false, false},
                    FitCase{"100%", "", false, false},
                    FitCase{"%.1f s", "f", true, true}));

// The choice is stored as a Language key under a section named after the title, and the test
// checks the exact bytes of the file.
TEST_F(LanguageTest, RememberedChoiceIsEmptyUntilOneIsWritten) {
    TempFolder data;
    const QString choiceFile = QString::fromStdString(data.File("zep.ini"));
    const QString title = QStringLiteral("VELMOR.ZEP UTILITY");
    EXPECT_EQ(ReadRememberedLanguage(choiceFile, title), QString());
    ASSERT_TRUE(WriteRememberedLanguage(choiceFile, title, QStringLiteral("English")));
    EXPECT_EQ(ReadRememberedLanguage(choiceFile, title), QStringLiteral("English"));
    EXPECT_EQ(testing_support::ReadFile(data.File("zep.ini")), "[VELMOR.ZEP UTILITY]\nLanguage=English\n");
}

// An empty choice-file path makes the write report false and the read give an empty name.
TEST_F(LanguageTest, WithoutAChoiceFileNothingIsWrittenAndNothingIsRemembered) {
    EXPECT_FALSE(WriteRememberedLanguage({}, QStringLiteral("VELMOR.ZEP UTILITY"), QStringLiteral("English")));
    EXPECT_EQ(ReadRememberedLanguage({}, QStringLiteral("VELMOR.ZEP UTILITY")), QString());
}

// Which language a start applies, with English.ini and Korean.ini holding texts and Empty.ini none.
struct StartCase {
    const char* what;
    const char* remembered;
    QLocale::Language desktop;
    const char* language;
    // True when the remembered name could not be used and another language was chosen.
    bool fellBack;
    // True only when a file for the remembered name exists but holds no texts.
    bool unusableFile = false;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.what; }

class StartLanguageTest : public LanguageTest, public testing::WithParamInterface<StartCase> {};

// A remembered name wins over the desktop and matches whatever its case; with nothing remembered a
// Korean desktop gets Korean and any other gets English; an unknown name, an empty file, or
// anything that looks like a path falls back to English.
TEST_P(StartLanguageTest, NeverLeavesTheCaptionsBlank) {
    WriteLanguage(QStringLiteral("English"), "IDC_BUTTON_CONNECT=Connect/Disconnect\n");
    WriteLanguage(QStringLiteral("Korean"), "IDC_BUTTON_CONNECT=연결/해제\n");
    WriteLanguage(QStringLiteral("Empty"), "");
    const StartCase& c = GetParam();
    const StartLanguage start =
        ChooseStartLanguage(programFolder(), QString::fromUtf8(c.remembered), c.desktop);
    EXPECT_EQ(start.language, QString::fromUtf8(c.language));
    EXPECT_EQ(start.fellBack, c.fellBack);
    EXPECT_EQ(start.unusableFile, c.unusableFile);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartLanguageTest,
    testing::Values(StartCase{"remembered", "Korean", QLocale::English, "Korean", false},
                    StartCase{"remembered in other letter case", "english", QLocale::Korean, "English", false},
                    StartCase{"nothing remembered on a Korean desktop", "", QLocale::Korean, "Korean", false},
                    StartCase{"nothing remembered on a German desktop", "", QLocale::German, "English", false},
                    StartCase{"a missing file", "Deutsch", QLocale::Korean, "English", true},
                    StartCase{"a file without texts", "Empty", QLocale::Korean, "English", true, true},
                    StartCase{"a path", "../../language/utility/Korean", QLocale::Korean, "English", true},
                    StartCase{"a path to a file", "/etc/passwd", QLocale::English, "English", true}));

// Alpha comes first by name but has no texts, so Korean is chosen; a folder with no language files
// gives an empty name.
TEST_F(LanguageTest, WithoutEnglishTheFallbackIsTheFirstLanguageWithTexts) {
    WriteLanguage(QStringLiteral("Alpha"), "");
    WriteLanguage(QStringLiteral("Korean"), "IDC_BUTTON_CONNECT=연결/해제\n");
    EXPECT_EQ(ChooseStartLanguage(programFolder(), QStringLiteral("Deutsch"), QLocale::English).language,
              QStringLiteral("Korean"));
    TempFolder empty;
    EXPECT_TRUE(ChooseStartLanguage(QString::fromStdString(empty.path()), QStringLiteral("Korean"), QLocale::Korean)
                    .language.isEmpty())
        << "no language at all";
}

// Korean was read and made current before its file was emptied, yet the second choice rejects it,
// so the check reads the file again rather than going by the texts already loaded.
TEST_F(LanguageTest, AFileIsCheckedAsItIsNowNotAsItWasLastRead) {
    WriteLanguage(QStringLiteral("Korean"), "IDC_BUTTON_CONNECT=연결/해제\n");
    WriteLanguage(QStringLiteral("English"), "IDC_BUTTON_CONNECT=Connect/Disconnect\n");
    ASSERT_EQ(ChooseStartLanguage(programFolder(), QStringLiteral("Korean"), QLocale::English).language,
              QStringLiteral("Korean"));
    // An empty choice-file path applies the language without remembering it.
    UseLanguage(programFolder(), {}, QStringLiteral("TEST"), QStringLiteral("Korean"));
    ASSERT_EQ(LangText("IDC_BUTTON_CONNECT"), QStringLiteral("연결/해제"));
    WriteLanguage(QStringLiteral("Korean"), "");
    const StartLanguage start = ChooseStartLanguage(programFolder(), QStringLiteral("Korean"), QLocale::English);
    EXPECT_EQ(start.language, QStringLiteral("English"));
    EXPECT_TRUE(start.unusableFile);
}

// UseLanguage makes the language current and writes it to the choice file; the second call
// replaces the remembered name with English.
TEST_F(LanguageTest, UsingALanguageRemembersIt) {
    TempFolder data;
    const QString choiceFile = QString::fromStdString(data.File("zep.ini"));
    const QString title = QStringLiteral("VELMOR.ZEP UTILITY");
    WriteLanguage(QStringLiteral("English"), "IDC_BUTTON_CONNECT=Connect/Disconnect\n");
    WriteLanguage(QStringLiteral("Korean"), "IDC_BUTTON_CONNECT=연결/해제\n");
    const QString start = QStringLiteral("Korean");
    ASSERT_TRUE(UseLanguage(programFolder(), choiceFile, title, start));
    EXPECT_EQ(LangText("IDC_BUTTON_CONNECT"), QStringLiteral("연결/해제"));

    ASSERT_TRUE(UseLanguage(programFolder(), choiceFile, title, QStringLiteral("English")));
    EXPECT_EQ(LangText("IDC_BUTTON_CONNECT"), QStringLiteral("Connect/Disconnect"));
    EXPECT_EQ(ReadRememberedLanguage(choiceFile, title), QStringLiteral("English"));
}

// A remembered name matches only a language whose file is present, ignoring case, and the result
// takes the file's own spelling.
TEST_F(LanguageTest, ARememberedLanguageWithoutAFileSelectsNothing) {
    WriteLanguage(QStringLiteral("English"), "");
    EXPECT_EQ(MatchRememberedLanguage(AvailableLanguages(programFolder()), QStringLiteral("Korean")), QString());
    EXPECT_EQ(MatchRememberedLanguage(AvailableLanguages(programFolder()), QStringLiteral("ENGLISH")),
              QStringLiteral("English"));
}

// UseLanguage returns false because the choice could not be written, but the language is applied
// all the same.
TEST_F(LanguageTest, AChoiceThatCannotBeRememberedStillApplies) {
    WriteLanguage(QStringLiteral("English"), "IDC_A=yes\n");
    EXPECT_FALSE(UseLanguage(programFolder(), {}, QStringLiteral("VELMOR.ZEP UTILITY"), QStringLiteral("English")));
    EXPECT_EQ(LangText("IDC_A"), QStringLiteral("yes"));
}

// Only .ini files are listed, each by its name with just the last extension removed, so
// "Deutsch.old.ini" lists as "Deutsch.old"; names keep the case they have on disk.
TEST_F(LanguageTest, ListsEveryIniFileByItsNameSorted) {
    WriteLanguage(QStringLiteral("korean"), "");
    WriteLanguage(QStringLiteral("English"), "");
    WriteLanguage(QStringLiteral("Deutsch.old"), "");
    WriteFile(LanguageFolder(programFolder()).toStdString() + "notes.txt", "");
    EXPECT_EQ(AvailableLanguages(programFolder()),
              (QStringList{QStringLiteral("Deutsch.old"), QStringLiteral("English"), QStringLiteral("korean")}));
    // A Korean desktop's choice finds the Korean file whatever the case of its name.
    EXPECT_TRUE(AvailableLanguages(programFolder()).contains(DefaultLanguageFor(QLocale::Korean), Qt::CaseInsensitive));
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
