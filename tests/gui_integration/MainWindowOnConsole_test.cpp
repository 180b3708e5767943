// The main window connected to a simulated console while serial ports come and go (from a port
// source the test controls).

#include "support/MainWindowFixture.h"

#include "simulator/PtyConsoleServer.h"
#include "utility/Language.h"

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

TEST_F(MainWindowTest, AnAdapterPluggedInWhileConnectedOverTheNetworkJoinsTheListAndKeepsTheConnection) {
    StartConsole();
    CreateFrame();
    TypeAndConnect(QString::fromStdString(Address()));
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return function.IsDeviceReady() && form->Pages().isEnabled(); }, 20000));
    EXPECT_FALSE(PortEntries().contains("COM33"));

    UsePorts({{33, "/dev/ttyUSB0", "FT232R USB UART"}});
    frame->OnDeviceChange();
    EXPECT_TRUE(PortEntries().contains("COM33"));
    EXPECT_TRUE(function.IsDeviceReady());
    EXPECT_EQ(function.UdpLink(), &udp);
    EXPECT_EQ(Ports().currentText(), QString::fromStdString(Address())) << "the address in use stays chosen";

    // Swapped for another adapter: as many ports as before, but the list follows.
    UsePorts({{65, "/dev/ttyACM0", "CDC"}});
    frame->OnDeviceChange();
    EXPECT_TRUE(PortEntries().contains("COM65"));
    EXPECT_FALSE(PortEntries().contains("COM33"));
    EXPECT_TRUE(function.IsDeviceReady());
}

TEST_F(MainWindowTest, UnpluggingTheConnectedConsolesPortDisconnectsAndSaysWhy) {
    StartConsole();
    sim::PtyConsoleServer pty(*service);
    std::string error;
    ASSERT_TRUE(pty.Start(0, error)) << error;
    SetPortMap("COM7=" + pty.SlavePath());
    CreateFrame();
    TypeAndConnect("COM7");
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return function.IsDeviceReady() && form->Pages().isEnabled(); }, 30000));

    SetPortMap(""); // the adapter is gone
    frame->OnDeviceChange();
    EXPECT_FALSE(function.IsDeviceReady());
    EXPECT_EQ(function.ActiveLink(), nullptr);
    EXPECT_EQ(form->StatusText(), LangFormat("IDS_MSG_COMREMOVED", QStringLiteral("COM7")));
    EXPECT_FALSE(PortEntries().contains("COM7"));
    EXPECT_TRUE(Ports().isEnabled());
    QTest::qWait(2200);
    EXPECT_EQ(form->StatusText(), LangFormat("IDS_MSG_COMREMOVED", QStringLiteral("COM7")))
        << "stays until the user acts";
    pty.Stop();
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
