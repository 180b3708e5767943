// The main form without a console: what the installer sees before connecting, and how the port
// list behaves (gui_integration connects it to the simulated console).

#include "support/MainFormFixture.h"

#include "transport/PortList.h"
#include "utility/Language.h"
#include "utility/pages/system/StartupPage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>

#include <fcntl.h>
#include <stdlib.h>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

// Qt's own dialogs and buttons speak the chosen language: Qt's translations come with Korean and go
// with English.
TEST_F(MainFormTest, QtsOwnTextsFollowTheChosenLanguage) {
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    ASSERT_TRUE(QFileInfo::exists(translations + QStringLiteral("/qtbase_ko.qm")))
        << "Qt's translations (Debian qt6-translations-l10n) in " << translations.toStdString();
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    CreateForm();
    form->SelectLanguage(QStringLiteral("Korean"));
    EXPECT_NE(cancel(), QStringLiteral("Cancel"));
    form->SelectLanguage(QStringLiteral("English"));
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
}

TEST_F(MainFormTest, BeforeConnectingOnlyTheTabsAreVisibleAndNothingCanBeUsed) {
    CreateForm();
    PageContainer& pages = form->Pages();
    EXPECT_FALSE(pages.isEnabled());
    EXPECT_EQ(pages.currentIndex(), PageContainer::kTabStartup);
    for (int tab = 0; tab < PageContainer::kPageCount; ++tab) {
        const bool modelDependent =
            tab == PageContainer::kTabHdmi || tab == PageContainer::kTabControllerTest;
        EXPECT_EQ(pages.IsTabShown(tab), !modelDependent) << "tab " << tab;
    }
    EXPECT_FALSE(pages.Startup()->control(1811)->isEnabled());
    EXPECT_FALSE(pages.Startup()->IsReady());
    EXPECT_FALSE(form->control(1031)->isEnabled());
    EXPECT_EQ(Ports().itemText(0), "SERIAL");
    EXPECT_EQ(qobject_cast<QLabel*>(form->control(10094))->text(), "V2.3.9.3");
}

TEST_F(MainFormTest, ALowerCasePortNameIsTriedAsANetworkAddress) {
    CreateForm();
    TypeAndConnect("com3");
    EXPECT_EQ(function.SerialLink(), nullptr);
    EXPECT_FALSE(serial.IsSearching());
    EXPECT_GE(Ports().findText("com3"), 0);
    // Out-of-range port numbers do nothing at all.
    for (const char* text : {"COM0", "COM256"}) {
        TypeAndConnect(text);
        EXPECT_EQ(function.ActiveLink(), nullptr) << text;
        EXPECT_FALSE(serial.IsSearching()) << text;
    }
}

TEST_F(MainFormTest, TheButtonDuringASearchStopsItAndEmptiesTheStatus) {
    // A pseudo-terminal where nothing answers, mapped to COM7.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    SetPortMap(std::string("COM7=") + ptsname(master));
    CreateForm();
    TypeAndConnect("COM7");
    EXPECT_TRUE(serial.IsSearching());
    EXPECT_EQ(form->StatusText(), LangText("IDS_MSG_SEARCH"));
    EXPECT_FALSE(Ports().isEnabled());
    QTest::qWait(50);
    QTest::mouseClick(&ConnectButton(), Qt::LeftButton);
    EXPECT_FALSE(serial.IsSearching());
    EXPECT_TRUE(form->StatusText().isEmpty());
    EXPECT_EQ(function.ActiveLink(), nullptr);
    EXPECT_TRUE(Ports().isEnabled());
    SetPortMap("");
    close(master);
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
