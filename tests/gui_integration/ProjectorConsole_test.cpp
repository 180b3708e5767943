// The projector pages in the real main form against the simulated console over UDP: learning and
// erasing an infrared code moves its mark, and the answers of both projectors to protocol tests that
// arrive before the window runs are both shown. With ZEP_SCREENSHOT_DIR set, the pages are also
// saved as pictures in English and Korean (for looking at them, not for checking).

#include "support/MainFormFixture.h"
#include "support/PanelInput.h"

#include "utility/MainWindow.h"
#include "utility/PageContainer.h"
#include "utility/controls/CheckList.h"
#include "utility/pages/av/ProjectorInfraredPanel.h"
#include "utility/pages/av/ProjectorPage.h"
#include "utility/pages/av/ProjectorSerialPanel.h"

#include <QAbstractButton>
#include <QTabWidget>

#include <chrono>
#include <thread>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

constexpr int kProjector1Tab = 6;
constexpr int kProjector2Tab = 7;

// A command slot of the console's memory: length, then the bytes.
void PutCommand(sim::SimulatedConsole& console, uint32_t address, const std::string& command) {
    std::vector<uint8_t> slot(64, 0);
    slot[0] = static_cast<uint8_t>(command.size());
    std::copy(command.begin(), command.end(), slot.begin() + 1);
    console.Memory().Write(address, slot.data(), slot.size());
}

void Put(sim::SimulatedConsole& console, uint32_t address, std::vector<uint8_t> bytes) {
    console.Memory().Write(address, bytes.data(), bytes.size());
}

class ProjectorConsoleTest : public MainFormTest {
protected:
    ProjectorPage& Projector(int index) {
        return *(index == 0 ? form->Pages().Projector1() : form->Pages().Projector2());
    }
    CheckList& CodeList() { return *Projector(0).controlAs<CheckList>(9003); }
};

TEST_F(ProjectorConsoleTest, LearningAndErasingACodeMovesItsMark) {
    StartConsole(); // projector 1 is controlled by infrared (method 0)
    CreateForm();
    form->resize(1120, 760);
    form->show();
    ASSERT_TRUE(ConnectToConsole());
    form->Pages().setCurrentIndex(kProjector1Tab);
    ASSERT_TRUE(Projector(0).InfraredPanel()->isVisible());
    EXPECT_EQ(CodeList().Text(2, 1), QStringLiteral("X"));

    ClickRowOn(Projector(0), 9003, 2); // picture cut, slot IR 1
    ClickOn(Projector(0), 9018);
    EXPECT_TRUE(QTest::qWaitFor([this] { return CodeList().Text(2, 1) == QStringLiteral("O"); }, 10000));
    EXPECT_EQ(CodeList().Text(1, 1), QStringLiteral("X"));

    ClickOn(Projector(0), 9019);
    EXPECT_TRUE(QTest::qWaitFor([this] { return CodeList().Text(2, 1) == QStringLiteral("X"); }, 10000));
    EXPECT_EQ(console->Memory().Read(0x4000 + 128 * 8, 1)[0], 0xFF);
}

TEST_F(ProjectorConsoleTest, TwoProjectorAnswersInOneBurstAreBothShown) {
    StartConsole();
    Put(*console, 0x116, {0x01}); // projector 1 over RS-232
    Put(*console, 0x516, {0x01}); // projector 2 on the RS-232 port
    PutCommand(*console, 0x2300, "LAMP?\r");
    PutCommand(*console, 0x2700, "LAMP?\r");
    CreateForm();
    form->show();
    ASSERT_TRUE(ConnectToConsole());
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return Projector(0).controlAs<QLineEdit>(8035)->text() == "1234"; }, 5000));
    EXPECT_EQ(Projector(1).controlAs<QLineEdit>(8035)->text(), QStringLiteral("567"));

    // Both lamp queries go out, and both answers arrive, before the window handles anything: the
    // window thread sleeps while the link's threads send and receive.
    Projector(0).controlAs<QAbstractButton>(8030)->click();
    Projector(1).controlAs<QAbstractButton>(8030)->click();
    std::this_thread::sleep_for(std::chrono::seconds(2));

    const QString answer1 = QStringLiteral("4C 41 4D 50 3D 31 32 33 34 0D");
    const QString answer2 = QStringLiteral("4C 41 4D 50 3D 35 36 37 0D");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Projector(0).controlAs<QLineEdit>(8040)->text() == answer1; }, 5000));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Projector(1).controlAs<QLineEdit>(8040)->text() == answer2; }, 5000));
    EXPECT_EQ(function.ModuleQueue().Size(), 0u);
}

// Pictures of both pages and all three panels in both languages, for a person to look at.
TEST_F(ProjectorConsoleTest, Screenshots) {
    const QString pictures = qEnvironmentVariable("ZEP_SCREENSHOT_DIR");
    if (pictures.isEmpty()) GTEST_SKIP() << "set ZEP_SCREENSHOT_DIR to save the projector pages as pictures";
    StartConsole();
    Put(*console, 0x100, {'E', 'P', 'S', '-', 'E', 'B', '2', '2', '5', '0'});
    Put(*console, 0x114, {4, 0x00, 0x81}); // 9600 8N1, RS-232, shown as characters
    Put(*console, 0x119, {10, 0, 6, 60});  // receive time, power and lamp check periods
    Put(*console, 0x12F, {0x21, 0x43, 0x00, 0x12, 0x00, 0x12, 0x00, 0x00, 0x00, 0x00});
    PutCommand(*console, 0x2000, "PWR ON\r");
    PutCommand(*console, 0x2040, "PWR OFF\r");
    PutCommand(*console, 0x2080, "MUTE ON\r");
    PutCommand(*console, 0x20C0, "MUTE OFF\r");
    PutCommand(*console, 0x2100, "SOURCE 10\r");
    PutCommand(*console, 0x2140, "SOURCE 30\r");
    PutCommand(*console, 0x2200, "PWR?\r");
    PutCommand(*console, 0x2240, "PWR=01");
    PutCommand(*console, 0x2280, "PWR=00");
    PutCommand(*console, 0x2300, "LAMP?\r");
    PutCommand(*console, 0x2340, "LAMP=");
    Put(*console, 0x500, {'P', 'J', '-', '2'});
    Put(*console, 0x516, {0x02});
    Put(*console, 0x11F, {0x00, 0x21, 0x12, 0x00, 0x00, 0x00});
    Put(*console, 0x4000, {0x01});
    Put(*console, 0x4080, {0x01});
    CreateForm();
    MainWindow frame(app, form.release()); // the frame owns the form from here on
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    auto* mainForm = frame.findChild<MainForm*>();
    qobject_cast<QComboBox*>(mainForm->control(1135))->lineEdit()->setText(QString::fromStdString(Address()));
    QTest::mouseClick(qobject_cast<QPushButton*>(mainForm->control(1136)), Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return mainForm->Pages().isEnabled() && function.IsDeviceReady(); }, 20000));
    PageContainer& pages = mainForm->Pages();
    for (const char* language : {"English", "Korean"}) {
        mainForm->SelectLanguage(language);
        for (const auto& [tab, name] :
             {std::pair{kProjector1Tab, "projector1-rs232"}, std::pair{kProjector2Tab, "projector2"}}) {
            pages.setCurrentIndex(tab);
            QTest::qWait(200);
            frame.grab().save(QStringLiteral("%1/%2-%3.png").arg(pictures, name, language));
        }
        // Projector 1 by infrared, a function selected.
        auto* method = pages.Projector1()->controlAs<QComboBox>(2706);
        method->setCurrentIndex(method->findData(0));
        emit method->activated(method->currentIndex());
        pages.setCurrentIndex(kProjector1Tab);
        auto* list = pages.Projector1()->controlAs<CheckList>(9003);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(4)).center());
        QTest::qWait(200);
        frame.grab().save(QStringLiteral("%1/projector1-ir-%2.png").arg(pictures, language));
        method->setCurrentIndex(method->findData(1));
        emit method->activated(method->currentIndex());
    }
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
