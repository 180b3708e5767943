// How a connection ends in the real main form against the simulated console: closing the window
// while the settings are still being read says goodbye to the console all the same, and after a
// disconnect the pages keep showing what the console held (disabled) instead of going blank.

#include "support/MainFormFixture.h"

#include "utility/MainWindow.h"
#include "utility/PageContainer.h"
#include "utility/pages/system/PowerPage.h"

#include <QAbstractButton>
#include <QSpinBox>

#include <algorithm>
#include <tuple>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

TEST_F(MainFormTest, ClosingTheWindowWhileTheSettingsAreReadSaysGoodbyeFirst) {
    config.faults.replyDelay = std::chrono::milliseconds(30); // 64 blocks take about two seconds
    StartConsole();
    auto* owned = new MainForm(app, function, serial, udp);
    MainWindow frame(app, owned); // owns the form
    frame.show();
    QObject::connect(owned, &MainForm::statusTextChanged,
                     [this](const QString& text, const QColor& colour) { statuses.push_back({text, colour}); });
    auto* ports = qobject_cast<QComboBox*>(owned->control(1135));
    ports->setEditText(QString::fromStdString(Address()));
    QTest::mouseClick(owned->control(1136), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] {
        return std::any_of(statuses.begin(), statuses.end(), [](const Status& s) { return s.text.endsWith("%]"); });
    }, 10000));
    ASSERT_FALSE(owned->Pages().isEnabled()) << "still reading";

    const size_t statusesBefore = statuses.size();
    EXPECT_FALSE(frame.close()) << "the window stays while the goodbye is on its way";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame.isVisible(); }, 3000)) << "and closes once it is done";
    EXPECT_EQ(Received("FA 11 50 00").size(), 1u);
    EXPECT_EQ(function.ActiveLink(), nullptr);
    for (size_t i = statusesBefore; i < statuses.size(); ++i)
        EXPECT_FALSE(statuses[i].text.endsWith("%]")) << "no progress after the goodbye";
}

TEST_F(MainFormTest, AfterADisconnectThePagesKeepShowingWhatTheConsoleHeld) {
    StartConsole();
    const uint8_t startMode1 = 0x01 | (2 << 3); // PC on at start, source LAPTOP
    console->Memory().Write(8, &startMode1, 1);
    const uint8_t wolPort[2] = {9, 0};
    console->Memory().Write(0x078, wolPort, sizeof wolPort);
    CreateForm();
    ASSERT_TRUE(ConnectToConsole());
    PowerPage& power = *form->Pages().Power();
    const auto shown = [&power] {
        return std::make_tuple(power.controlAs<QAbstractButton>(2213)->isChecked(),
                               power.controlAs<QAbstractButton>(2209)->isChecked(),
                               power.controlAs<QSpinBox>(2261)->text());
    };
    ASSERT_EQ(shown(), std::make_tuple(true, true, QStringLiteral("9")));

    QTest::mouseClick(&ConnectButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return function.ActiveLink() == nullptr; }, 3000));
    EXPECT_FALSE(form->Pages().isEnabled());
    EXPECT_EQ(shown(), std::make_tuple(true, true, QStringLiteral("9")));
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
