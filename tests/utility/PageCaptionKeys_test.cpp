// Every caption key a page declares is one the language files must define.

#include "utility/PageContainer.h"

#include "support/QtApp.h"
#include "utility/RequiredLanguageKeys.h"
#include "utility/pages/SettingsPage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

TEST(PageCaptionKeys, AreAllRequiredOfTheLanguageFiles) {
    TestApp();
    std::set<std::string> required;
    // These are the keys the language files must define; a set makes each lookup a single count.
    for (const auto& key : testing_support::RequiredLanguageKeys()) required.insert(key.key);
    ConsoleFunctions function;
    PageContainer pages(function);
    int checked = 0;
    for (int tab = 0; tab < PageContainer::kPageCount; ++tab) {
        for (const ControlDef& spec : pages.Page(tab)->Controls()) {
            // Controls without a caption key are neither checked nor counted.
            if (spec.captionKey.empty()) continue;
            EXPECT_TRUE(required.count(std::string(spec.captionKey))) << "tab " << tab << ": " << spec.captionKey;
            ++checked;
        }
    }
    // This floor keeps the test from passing trivially if the pages declared few or no caption
    // keys.
    EXPECT_GT(checked, 60);
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
