/*
 * Checks that the comparison dialog's heading words its count of differing settings as one or as
 * many, in English and in Korean, using the installed language files.
 */
#include "utility/SettingsComparisonDialog.h"

#include "support/InstalledLanguage.h"
#include "support/QtApp.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <vector>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

// Builds a dialog listing the given number of identical differences against room.cfg and returns
// the text of the first QLabel child, which the test takes as the heading.
QString Heading(size_t differences, const char* language) {
    // The language is switched before the dialog is built.
    test::UseInstalledLanguage(language);
    const std::vector<SettingDifference> listed(differences, SettingDifference{"Power", "Delay", "power.delay",
                                                                              "1", "2"});
    SettingsComparisonDialog dialog(listed, QStringLiteral("room.cfg"),
                                    SettingsComparisonDialog::Purpose::Comparison);
    return dialog.findChild<QLabel*>()->text();
}

// The heading counts the settings in words that fit the count, in both languages.
TEST(SettingsComparisonDialogTest, TheHeadingSaysOneSettingOrHowMany) {
    test::TestApp();
    EXPECT_EQ(Heading(1, "English"), QStringLiteral("One setting differs between the controller and room.cfg:"));
    EXPECT_EQ(Heading(3, "English"), QStringLiteral("3 settings differ between the controller and room.cfg:"));
    EXPECT_EQ(Heading(1, "Korean"), QStringLiteral("설정 1개가 컨트롤러와 파일 room.cfg 에서 서로 다릅니다:"));
    EXPECT_EQ(Heading(3, "Korean"), QStringLiteral("3개의 설정이 컨트롤러와 파일 room.cfg 에서 서로 다릅니다:"));
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
