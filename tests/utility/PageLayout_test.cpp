// Every page fits the window in every language: its layout never needs more width than the page
// container gives it, so nothing is cut off and no horizontal scroll bar appears.

#include "support/MainFormFixture.h"

#include "utility/MainWindow.h"
#include "utility/PageContainer.h"
#include "utility/pages/SettingsPage.h"

#include <QScrollArea>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

TEST_F(MainFormTest, EveryPageFitsTheWindowInEveryLanguage) {
    CreateForm();
    MainWindow frame(app, form.release()); // the frame owns the form from here on
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    PageContainer& pages = *frame.findChild<PageContainer*>();
    for (const char* language : {"English", "Korean"}) {
        frame.Form().SelectLanguage(language);
        for (int tab = 0; tab < PageContainer::kPageCount; ++tab) {
            auto* scroll = qobject_cast<QScrollArea*>(pages.widget(tab));
            ASSERT_NE(scroll, nullptr);
            const int needed = pages.Page(tab)->minimumSizeHint().width();
            const int given = pages.contentsRect().width() - 8; // the tab frame's margins
            EXPECT_LE(needed, given) << language << ", tab " << tab << " (" << pages.tabText(tab).toStdString()
                                     << ")";
        }
    }
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
