// The settings pages are built when their tab is first shown, not before the window appears: at
// start only the first page exists. A page built late shows the console's current values, in the
// language chosen before it was built, with its controls named for screen readers, and building it
// sends the console nothing.

#include "support/MainFormFixture.h"

#include "protocol/ConfigTransfer.h"
#include "protocol/schema/FieldCodec.h"
#include "protocol/schema/Schema.h"
#include "utility/ConfigFileActions.h"
#include "utility/Language.h"
#include "utility/PageContainer.h"
#include "utility/pages/system/MotorPage.h"

#include <QAbstractButton>
#include <QComboBox>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

constexpr int kLiftCheck = 2861; // raise the lift when the projector turns off (motor page)
constexpr int kLiftProjector = 2862;
constexpr const char* kLiftCaption = "IDC_CHECK_PROJOFF_MOTOR2";

class PagesBuiltWhenShown : public MainFormTest {
protected:
    // The frames the console received from the log's line `from` on, but the keep-alives, which a
    // connected utility sends every few seconds whatever it shows (a slow run under a sanitizer meets one).
    std::string FramesReceivedSince(size_t from) {
        std::lock_guard guard(logLock);
        std::string frames;
        for (size_t i = from; i < log.size(); ++i) {
            const std::string& line = log[i];
            const size_t keepAlive = line.find("FA 11 40 00 "); // "rx   FA 11 40 00 51 FB"
            if (line.rfind("rx", 0) == 0 && keepAlive != 4 && keepAlive != 5) frames += "\n  " + line;
        }
        return frames;
    }
    size_t LogLines() {
        std::lock_guard guard(logLock);
        return log.size();
    }

    std::vector<int> BuiltTabs() {
        std::vector<int> built;
        for (int tab = 0; tab < PageContainer::kPageCount; ++tab)
            if (form->Pages().IsBuilt(tab)) built.push_back(tab);
        return built;
    }
};

TEST_F(PagesBuiltWhenShown, AtStartOnlyTheFirstPageIsBuilt) {
    CreateForm();
    EXPECT_EQ(BuiltTabs(), std::vector<int>{PageContainer::kTabStartup});
    // Its tab holds an empty scroll area until then; showing the tab builds the page into it.
    PageContainer& pages = form->Pages();
    pages.setCurrentIndex(PageContainer::kTabSound);
    EXPECT_TRUE(pages.IsBuilt(PageContainer::kTabSound));
    EXPECT_FALSE(pages.IsBuilt(PageContainer::kTabMotor));
    EXPECT_FALSE(pages.Sound()->IsReady()) << "no console";
}

TEST_F(PagesBuiltWhenShown, APageBuiltAfterConnectingShowsTheConsolesValuesAndSendsNothing) {
    StartConsole();
    Seed("motor.lift_up.projector2", "1");
    CreateForm();
    ASSERT_TRUE(ConnectToConsole());
    PageContainer& pages = form->Pages();
    // The power and network pages follow every console (this PC's agent, the console's MAC); the
    // others wait for their tab.
    for (const int tab : {PageContainer::kTabMotor, PageContainer::kTabSound, PageContainer::kTabTouchLcd,
                          PageContainer::kTabExtensionModule, PageContainer::kTabUpdate})
        EXPECT_FALSE(pages.IsBuilt(tab)) << "tab " << tab;
    QTest::qWait(300); // what connecting sends is through
    const size_t logBefore = LogLines();

    pages.setCurrentIndex(PageContainer::kTabMotor);
    ASSERT_TRUE(pages.IsBuilt(PageContainer::kTabMotor));
    MotorPage& motor = *pages.Motor();
    EXPECT_TRUE(motor.IsReady());
    EXPECT_TRUE(motor.controlAs<QAbstractButton>(kLiftCheck)->isChecked());
    EXPECT_EQ(motor.controlAs<QComboBox>(kLiftProjector)->currentIndex(), 1) << "projector #2";
    // Every other page too, each as its tab is shown.
    for (int tab = 0; tab < PageContainer::kPageCount; ++tab) {
        if (!pages.IsTabShown(tab)) continue;
        pages.setCurrentIndex(tab);
        EXPECT_TRUE(pages.IsBuilt(tab)) << "tab " << tab;
        EXPECT_TRUE(pages.BuiltPage(tab)->IsReady()) << "tab " << tab;
    }
    QTest::qWait(300);
    EXPECT_EQ(FramesReceivedSince(logBefore), "") << "building a page sent the console something";
    EXPECT_TRUE(Received("FA 11 0B").empty()) << "a block was written";
    form->Shutdown();
}

TEST_F(PagesBuiltWhenShown, APageBuiltAfterALanguageChangeSpeaksTheNewLanguage) {
    CreateForm();
    form->SelectLanguage(QStringLiteral("English"));
    const QString english = LangText(kLiftCaption);
    form->SelectLanguage(QStringLiteral("Korean"));
    const QString korean = LangText(kLiftCaption);
    ASSERT_NE(english, korean);
    ASSERT_FALSE(form->Pages().IsBuilt(PageContainer::kTabMotor));

    form->Pages().setCurrentIndex(PageContainer::kTabMotor);
    MotorPage& motor = *form->Pages().Motor();
    EXPECT_EQ(motor.controlAs<QAbstractButton>(kLiftCheck)->text(), korean);
    EXPECT_EQ(form->Pages().tabText(PageContainer::kTabMotor), LangText("IDD_PAGEMOTOR"));
    // Named for screen readers as the pages built at start are, in the same language.
    QWidget* projector = motor.control(kLiftProjector);
    const QString name = projector->accessibleName();
    EXPECT_FALSE(name.isEmpty());
    motor.NameControls();
    EXPECT_EQ(projector->accessibleName(), name);
}

TEST_F(PagesBuiltWhenShown, AnImportReachesAPageBuiltAfterIt) {
    StartConsole();
    CreateForm();
    ConfigFileActions::Dialogs dialogs = ConfigFileActions::StandardDialogs();
    const std::string file = folder.File("room.cfg");
    dialogs.openFileName = [&file](QWidget*, const QString&, const QString&, const QString&) {
        return QString::fromStdString(file);
    };
    dialogs.question = [](QWidget*, const char*) { return false; }; // the console keeps its network
    dialogs.differences = [](QWidget*, const std::vector<SettingDifference>&, const QString&, bool) { return true; };
    dialogs.error = [](QWidget*, const char* key, const QString&) { ADD_FAILURE() << key; };
    dialogs.information = [](QWidget*, const char* key) { ADD_FAILURE() << key; };
    ConfigFileActions* actions = ConfigFileActions::AttachTo(*form, function, dialogs);
    bool imported = false;
    QObject::connect(actions, &ConfigFileActions::settingsImported, [&imported] { imported = true; });
    ASSERT_TRUE(ConnectToConsole());
    ASSERT_FALSE(form->Pages().IsBuilt(PageContainer::kTabMotor));

    // A file as this console would export it with the lift following projector #1.
    const schema::FieldRef lift = schema::Find("motor.lift_up.projector1");
    ASSERT_TRUE(lift);
    const SettingsImage held = udp.image;
    ASSERT_TRUE(schema::SetNumber(udp.image.data(), lift, 1));
    ASSERT_EQ(ExportConfiguration(function, file), ExportStatus::Written);
    udp.image = held;
    ASSERT_FALSE(form->Pages().IsBuilt(PageContainer::kTabMotor));

    QTest::mouseClick(form->control(1032), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return imported && udp.QueuedBytes() == 0; }, 20000));
    ASSERT_FALSE(form->Pages().IsBuilt(PageContainer::kTabMotor));
    form->Pages().setCurrentIndex(PageContainer::kTabMotor);
    MotorPage& motor = *form->Pages().Motor();
    EXPECT_TRUE(motor.controlAs<QAbstractButton>(kLiftCheck)->isChecked());
    EXPECT_EQ(motor.controlAs<QComboBox>(kLiftProjector)->currentIndex(), 0) << "projector #1";
    form->Shutdown();
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
