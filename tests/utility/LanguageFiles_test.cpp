// Checks the shipped language files against every key the utility uses.

#include "support/InstalledLanguage.h"
#include "utility/Language.h"
#include "utility/RequiredLanguageKeys.h"

#include "common/IniFile.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using testing_support::LanguageKeyKind;
using testing_support::RequiredLanguageKey;
using testing_support::RequiredLanguageKeys;

using test::LanguageFile;

// What is wrong with one value for its use; empty when it is fine.
std::string Problem(const RequiredLanguageKey& required) {
    // Each key is read three ways: the whole text, and the message and caption halves that the
    // value splits into at its last line feed.
    const QString text = LangText(required.key.c_str());
    const QString message = LangMessage(required.key.c_str());
    const QString caption = LangCaption(required.key.c_str());
    // A blank text fails every kind, so a missing key is reported here before its kind is looked
    // at.
    if (text.trimmed().isEmpty()) return "missing or empty";
    switch (required.use.kind) {
    case LanguageKeyKind::Text:
        return {};
    case LanguageKeyKind::Message:
        // Both halves must be non-blank, so the value needs a line feed with text on each side;
        // "just a message" fails because its caption is empty.
        if (message.trimmed().isEmpty() || caption.trimmed().isEmpty()) return "needs a message, \\n and a caption";
        return {};
    case LanguageKeyKind::FileDialog: {
        // For "Files (*.cfg)|*.cfg||\ncfg" the message "Files (*.cfg)|*.cfg||" loses its "||" and
        // splits into two non-empty parts, an even count; the caption "cfg" has neither a dot nor
        // a star, so the value passes.
        if (!message.endsWith(QStringLiteral("||"))) return "filter must end with ||";
        const QStringList parts = message.chopped(2).split(QLatin1Char('|'));
        if (parts.size() % 2 != 0 || parts.contains(QString())) return "filter needs text|pattern pairs";
        if (caption.isEmpty() || caption.contains(QLatin1Char('.')) || caption.contains(QLatin1Char('*'))) {
            return "needs \\n and a default extension without dot";
        }
        return {};
    }
    case LanguageKeyKind::Format:
        // The detail holds one letter per argument the caller passes; false asks for an exact fit,
        // so a text that uses fewer conversions than arguments fails too.
        if (!PrintfConversionsFit(text, QString::fromLatin1(required.use.detail), false)) {
            return std::string("conversions do not fit the caller's arguments (") + required.use.detail + ")";
        }
        return {};
    case LanguageKeyKind::List: {
        // Empty items are caught before the count, so "a||b" reports the empty item even when
        // three items were wanted.
        const QStringList parts = text.split(QLatin1Char('|'));
        for (const QString& part : parts) {
            if (part.trimmed().isEmpty()) return "empty list item";
        }
        if (parts.size() != required.use.number) return "needs " + std::to_string(required.use.number) + " items";
        return {};
    }
    case LanguageKeyKind::ValueList: {
        std::set<int> values;
        for (const QString& item : text.split(QLatin1Char('|'))) {
            const QStringList pieces = item.split(QLatin1Char(':'));
            bool isNumber = false;
            // An item that is not exactly two pieces gets -1 and leaves isNumber false, so the
            // check below returns before pieces[1] is read; "Off" and "a:b:c" both fail here.
            const int value = pieces.size() == 2 ? pieces[0].trimmed().toInt(&isNumber) : -1;
            if (!isNumber || pieces[1].trimmed().isEmpty()) return "item is not value:text";
            // With number 3, "0:Off|3:On" passes, "4:On" is out of range, and "0:Off|0:On" fails
            // because the second insert finds 0 already in the set.
            if (value < 0 || value > required.use.number || !values.insert(value).second) {
                return "value out of range or repeated";
            }
        }
        return {};
    }
    }
    // Reached only for a kind that none of the cases above names.
    return "unknown use";
}

class LanguageFileTest : public testing::TestWithParam<std::string> {
protected:
    // The current language is shared state; SetUp points it at this parameter's file and TearDown
    // clears it so the next test starts with none.
    void SetUp() override {
        // The copy beside the built program is preferred; the source tree's copy is used when that
        // one is absent.
        m_path = LanguageFile(GetParam());
        ASSERT_TRUE(std::filesystem::exists(m_path)) << m_path;
        // decodeName turns the file-system path into a QString, so a path with non-ASCII
        // characters still names the same file.
        SetCurrentLanguageFile(QFile::decodeName(QByteArray::fromStdString(m_path)));
    }
    void TearDown() override { SetCurrentLanguageFile({}); }

    std::string m_path;
};

TEST_P(LanguageFileTest, DefinesEveryKeyForItsUse) {
    for (const RequiredLanguageKey& required : RequiredLanguageKeys()) {
        const std::string problem = Problem(required);
        EXPECT_TRUE(problem.empty()) << required.key << ": " << problem << " in " << m_path;
    }
}

// Catches the reverse of the test above: a key in the file that no caller asks for, which would
// otherwise go unnoticed.
TEST_P(LanguageFileTest, HoldsNoKeyTheUtilityDoesNotUse) {
    std::set<std::string> known;
    for (const RequiredLanguageKey& required : RequiredLanguageKeys()) known.insert(required.key);
    // Only the keys of the STRING section are compared; other sections are not looked at.
    for (const std::string& key : IniFile(m_path).KeyNames("STRING")) {
        EXPECT_TRUE(known.count(key) == 1) << key << " in " << m_path << " is not a known key (misspelt?)";
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageFileTest, testing::Values("English", "Korean"),
                         [](const testing::TestParamInfo<std::string>& language) { return language.param; });

TEST(KoreanLanguageFileTest, KeepsTheTextsOfTheKoreanResources) {
    test::UseInstalledLanguage("Korean");
    EXPECT_EQ(LangText("IDC_BUTTON_CONNECT"), QStringLiteral("연결/해제"));
    EXPECT_EQ(LangText("IDC_BUTTON_SAVE"), QStringLiteral("전체 설정값 내보내기"));
    EXPECT_EQ(LangText("IDC_BUTTON_LOAD"), QStringLiteral("전체 설정값 가져오기"));
    EXPECT_EQ(LangText("IDC_BUTTON_FACTORYRESET"), QStringLiteral("공장 초기화"));
    // The six integers fill the date and time, each padded to its width, so 9, 5 and 7 appear as
    // 09, 05 and 07.
    EXPECT_EQ(LangFormat("IDC_BUTTON_RTC_TIMESET", 2026, 12, 13, 9, 5, 7),
              QStringLiteral("시간 (2026/12/13  09:05:07) 재설정"));
    // Cleared here because this test is not in the fixture whose TearDown would do it.
    SetCurrentLanguageFile({});
}

// A key listed twice fails its second insert into the set, and that key is named.
TEST(RequiredLanguageKeysTest, ListsEachKeyOnce) {
    std::set<std::string> seen;
    for (const RequiredLanguageKey& required : RequiredLanguageKeys()) {
        EXPECT_TRUE(seen.insert(required.key).second) << required.key << " listed twice";
    }
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
