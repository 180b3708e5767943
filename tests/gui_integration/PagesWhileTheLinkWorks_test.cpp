// The window thread and the link's threads at work together: connect, read every setting and write a
// page setting 200 times over UDP to a console that drops every third request, while the window keeps
// refreshing its pages. The tsan preset runs this under ThreadSanitizer, which must stay silent.

#include "support/SimulatedConsoleFixture.h"

#include "support/QtApp.h"
#include "transport/SerialConsoleLink.h"
#include "utility/MainForm.h"
#include "utility/UtilityApp.h"
#include "utility/pages/system/StartupPage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTest>
#include <QTimer>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

class PagesWhileTheLinkWorks : public SimulatedConsoleTest {
protected:
    void SetUp() override { TestApp(); }

    static bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done() && std::chrono::steady_clock::now() < deadline) QTest::qWait(10);
        return done();
    }
};

TEST_F(PagesWhileTheLinkWorks, TwoHundredWritesReachALossyConsoleWhileThePagesRefresh) {
    config.faults.dropEveryNth = 3;
    StartConsole();
    FillConsoleMemory();

    UtilityApp app;
    ConsoleFunctions guiFunction;
    SerialConsoleLink serial;
    UdpConsoleLink udp;
    serial.events = &guiFunction;
    udp.events = &guiFunction;
    udp.OverrideReplyTimeout(200ms); // a dropped request costs this, not a whole second
    MainForm form(app, guiFunction, serial, udp);

    QTimer refresher;
    QObject::connect(&refresher, &QTimer::timeout, [&form] { form.Pages().RefreshAllPages(); });
    refresher.start(10);

    auto* ports = qobject_cast<QComboBox*>(form.control(1135));
    ASSERT_NE(ports, nullptr);
    ports->setEditText(QString::fromStdString(Address()));
    QTest::mouseClick(form.control(1136), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return form.control(1032)->isEnabled(); }, 60s)) << form.StatusText().toStdString();
    EXPECT_GT(CountLogged("drop", "FA 11 0A"), 0) << "blocks were lost and asked for again";

    auto* beep = qobject_cast<QAbstractButton*>(form.Pages().Startup()->control(1811));
    ASSERT_NE(beep, nullptr);
    ASSERT_TRUE(beep->isEnabled());
    for (int write = 0; write < 200; ++write) {
        beep->click();
        if (write % 10 == 0) QTest::qWait(1); // let replies and refreshes in between
    }
    ASSERT_TRUE(WaitFor([&] { return udp.QueuedBytes() == 0; }, 120s));
    refresher.stop();

    EXPECT_GE(CountLogged("rx  ", "FA 11 0B"), 200); // a reply later than its time-out costs a second copy
    EXPECT_TRUE(guiFunction.IsDeviceReady()) << "nothing was given up";
    // The console's memory holds what the image holds.
    const SettingsImage expected = ExpectedImage();
    EXPECT_TRUE(std::equal(expected.begin() + 16, expected.begin() + 850, udp.image.begin() + 16));
    EXPECT_TRUE(std::equal(expected.begin() + 922, expected.end(), udp.image.begin() + 922));
    form.Shutdown();
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
