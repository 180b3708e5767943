// The factory-reset button of the real main form against the simulated console: it asks first, and
// once the console has carried the reset out every setting is read again, so that the pages show
// the console's new values and the next click writes from them, not from the old ones.

#include "support/ImageOffset.h"
#include "support/MainFormFixture.h"

#include "protocol/SettingsMap.h"
#include "utility/ConfigFileActions.h"
#include "utility/Language.h"
#include "utility/PageContainer.h"
#include "utility/pages/system/StartupPage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gmock/gmock.h>

#include <algorithm>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

constexpr int kBeepCheck = 1811; // console address 0x001, bit 0
constexpr uint32_t kBeepAddress = 0x001;

class FactoryResetThroughMainForm : public MainFormTest {
protected:
    // Accepts every message box the form shows, as the user would, and remembers its caption.
    void AcceptMessageBoxes() {
        boxCloser.setInterval(20);
        QObject::connect(&boxCloser, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes.push_back(box->windowTitle().toStdString());
                box->accept();
            }
        });
        boxCloser.start();
    }
    QAbstractButton& Beep() { return *form->Pages().Startup()->controlAs<QAbstractButton>(kBeepCheck); }
    std::vector<uint8_t> Memory() { return console->Memory().Snapshot(); }

    QTimer boxCloser;
    std::vector<std::string> boxes;
    std::vector<std::string> asked;
};

TEST_F(FactoryResetThroughMainForm, AskedAndCarriedOutItReadsEverySettingAgain) {
    StartConsole();
    std::vector<uint8_t> memory = Memory();
    const std::vector<uint8_t> factory = memory;
    for (size_t a = 0x001; a < 0x0E0; ++a) memory[a] = static_cast<uint8_t>(~factory[a]); // every bit differs
    memory[0x001] ^= 0x04; // ... but the one that announces a second unit
    console->Memory().Restore(memory);
    CreateForm();
    ConfigFileActions::Dialogs dialogs = ConfigFileActions::StandardDialogs();
    bool answer = false;
    dialogs.question = [&](QWidget*, const char* key) {
        asked.push_back(key);
        return answer;
    };
    ConfigFileActions::AttachTo(*form, function, dialogs);
    AcceptMessageBoxes();
    ASSERT_TRUE(ConnectToConsole());
    ASSERT_EQ(Beep().isChecked(), (memory[kBeepAddress] & 1) != 0);

    // Answered no: nothing is sent.
    QTest::mouseClick(form->control(1033), Qt::LeftButton);
    EXPECT_THAT(asked, testing::ElementsAre("IDS_MSG_FACTORYRESET_ASK"));
    QTest::qWait(300);
    EXPECT_TRUE(Received("FA 11 40 02").empty());
    EXPECT_EQ(Memory(), memory);

    answer = true;
    statuses.clear();
    QTest::mouseClick(form->control(1033), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !boxes.empty(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return function.IsDeviceReady() && form->Pages().isEnabled(); }, 20000));
    EXPECT_EQ(Received("FA 11 40 02").size(), 1u);
    EXPECT_EQ(Memory(), factory);
    EXPECT_THAT(boxes, testing::ElementsAre(LangCaption("IDS_MSG_FACTORYDATA_SUCCESS").toStdString()));

    // The image is the console's again, and the read showed its progress.
    const SettingsImage& image = udp.image;
    for (uint32_t a = 0x000; a <= 0x02C; ++a) ASSERT_EQ(image[At(a)], factory[a]) << a;
    for (uint32_t a = 0x1000; a < 0x2000; ++a) ASSERT_EQ(image[a + 5018], factory[a]) << a;
    EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(),
                            [](const Status& s) { return s.text.endsWith(QStringLiteral("[100%]")); }));
    EXPECT_TRUE(Received("FA 11 0B").empty()); // nothing old written back meanwhile

    // The page shows the new value, and a click writes the new byte with one bit changed.
    EXPECT_EQ(Beep().isChecked(), (factory[kBeepAddress] & 1) != 0);
    QTest::mouseClick(&Beep(), Qt::LeftButton);
    const uint8_t expected = factory[kBeepAddress] ^ 1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return Memory()[kBeepAddress] == expected; }, 5000));
    EXPECT_EQ(Memory()[kBeepAddress - 1], factory[kBeepAddress - 1]);
    EXPECT_EQ(Memory()[kBeepAddress + 1], factory[kBeepAddress + 1]);
    form->Shutdown();
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
