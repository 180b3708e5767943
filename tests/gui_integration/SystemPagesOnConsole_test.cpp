// The network, motor and extension module pages in the real main form, connected to the simulated
// console over UDP: what a user's clicks reach the console as, what the console reports back onto
// the pages, and pictures of the three pages in both languages (build/<preset>/screenshots/).

#include "support/MainFormFixture.h"
#include "support/PanelInput.h"

#include "protocol/schema/FieldCodec.h"
#include "protocol/schema/Schema.h"
#include "simulator/ReportedState.h"
#include "utility/Language.h"
#include "utility/MainWindow.h"
#include "utility/controls/Lamp.h"
#include "utility/controls/OutsideMark.h"
#include "utility/pages/system/ExtensionModulePage.h"
#include "utility/pages/system/MotorPage.h"
#include "utility/pages/system/NetworkPage.h"
#include "utility/pages/system/PowerPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>

#include <filesystem>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

class SystemPagesOnConsole : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        config.identity.secondUnit = true;
        StartConsole();
    }

    // A raw number in the console's memory, also one outside the setting's range.
    void SeedRaw(const std::string& name, uint32_t raw) {
        const schema::FieldRef ref = schema::Find(name);
        ASSERT_TRUE(ref) << name;
        std::vector<uint8_t> bytes(ref->Size());
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(raw >> (8 * i));
        console->Memory().Write(ref.Address(), bytes.data(), bytes.size());
    }
    // A setting as the console holds it now, in zep-cli's text form.
    std::string Held(const std::string& name) {
        const schema::FieldRef ref = schema::Find(name);
        SettingsImage image{};
        const std::vector<uint8_t> bytes = console->Memory().Read(ref.Address(), ref->Size());
        std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(schema::ImageOffset(ref)));
        return schema::Format(image.data(), ref);
    }

    // A change of what the console reports, announced as the console announces it.
    void Report(const std::vector<uint8_t>& replies) {
        for (const uint8_t reply : replies) ASSERT_TRUE(server->SendUnsolicited(reply));
    }

    void TearDown() override {
        frame.reset(); // with the form in it
        MainFormTest::TearDown();
    }

    // The utility's window, shown and connected to the console as an installer connects it.
    void ShowConnected() {
        CreateForm();
        shown = form.get();
        frame = std::make_unique<MainWindow>(app, form.release());
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        auto* ports = qobject_cast<QComboBox*>(shown->control(1135));
        ports->setCurrentIndex(-1);
        ports->lineEdit()->setText(QString::fromStdString(Address()));
        Click(shown->control(1136));
        ASSERT_TRUE(QTest::qWaitFor([this] { return Pages().isEnabled() && function.IsDeviceReady(); }, 20000));
    }

    static void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    static bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }

    PageContainer& Pages() { return shown->Pages(); }

    // A classroom as an installer leaves it.
    void SeedClassroom() {
        Seed("network.management_port", "65535");
        Seed("network.web.enabled", "on");
        Seed("network.web.controller_port", "8000");
        Seed("network.web.server", "monitor.school.example");
        Seed("network.web.server_port", "8080");
        Seed("network.web.path", "/zep/status.php");
        Seed("network.web.index", "ROOM-101");
        Seed("network.tcp.enabled", "on");
        Seed("network.tcp.controller_port", "5001");
        Seed("network.tcp.server", "10.20.0.5");
        Seed("network.tcp.server_port", "5000");
        Seed("motor.screen_down.projector1", "on");
        Seed("motor.screen_down.time", "38");
        Seed("motor.screen_up.projector1", "on");
        Seed("motor.screen_up.time", "38");
        Seed("motor.lift_down.projector2", "on");
        Seed("motor.lift_down.delay", "5");
        Seed("motor.lift_down.time", "20");
        Seed("motor.lift_up.projector2", "on");
        Seed("motor.lift_up.delay", "120");
        Seed("motor.lift_up.time", "20");
        Seed("ext.door1.used", "on");
        Seed("ext.door2.used", "on");
        for (const auto& [box, number] : {std::pair{1, "1"}, {2, "2"}, {3, "3"}, {4, "5"}, {5, "5"}})
            Seed("ext.light" + std::to_string(box) + ".box", number);
        for (const auto& [index, mode] : {std::pair{1, "1"}, {2, "3"}, {3, "5"}, {4, "7"}, {5, "6"}})
            Seed("ext.switch" + std::to_string(index) + ".mode", mode);
        Seed("ext.switch2.option2", "on");
        Seed("ext.switch4.option1", "on");
    }

    MainForm* shown = nullptr;
    std::unique_ptr<MainWindow> frame;
};

TEST_F(SystemPagesOnConsole, PicturesOfThePagesInBothLanguages) {
    SeedClassroom();
    ShowConnected();
    Report(sim::SetMonitoringStatus(*console, 0x01));
    Report(sim::SetDoorFault(*console, 2, sim::DoorFault::CommunicationPack));
    Report(sim::SetLightFaults(*console, 0x04));
    Click(Pages().ExtensionModule()->control(2337)); // light box #1 on
    ASSERT_TRUE(
        WaitFor([&] { return Pages().ExtensionModule()->controlAs<Lamp>(2336)->State() == LampState::On; }));

    const char* bin = std::getenv("ZEP_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    const std::filesystem::path pictures = std::filesystem::path(bin).parent_path() / "screenshots";
    std::filesystem::create_directories(pictures);
    const std::vector<std::pair<int, const char*>> tabs{{4, "network"}, {5, "motor"}, {11, "ext"}};
    for (const char* language : {"English", "Korean"}) {
        shown->SelectLanguage(language);
        for (const auto& [tab, name] : tabs) {
            Pages().setCurrentIndex(tab);
            QTest::qWait(50);
            const QString file = QString::fromStdString(
                (pictures / (std::string(name) + "-" + language + ".png")).string());
            EXPECT_TRUE(frame->grab().save(file)) << file.toStdString();
            // Everything fits: no scroll bar in either direction.
            auto* scroll = qobject_cast<QScrollArea*>(Pages().widget(tab));
            EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << name << " " << language;
            EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << name << " " << language;
        }
    }
}

TEST_F(SystemPagesOnConsole, NetworkSectionsReachTheConsoleAndTheAddressesInUseFollowIt) {
    Seed("network.dhcp", "0");
    Seed("network.auto_dns", "0");
    Seed("network.ip", "10.0.0.7");
    Seed("network.subnet", "255.0.0.0");
    ShowConnected();
    NetworkPage& page = *Pages().Network();
    auto* ip = page.controlAs<QLineEdit>(2919);
    EXPECT_EQ(ip->text(), "10.0.0.7");

    // To DHCP: the console is told at once, the page asks it what it uses now and shows that.
    Click(page.control(2916));
    Click(page.control(2931));
    ASSERT_TRUE(WaitFor([&] { return Held("network.dhcp") == "1"; }));
    EXPECT_EQ(Held("network.ip"), "10.0.0.7"); // the fixed address is kept for later
    ASSERT_TRUE(WaitFor([&] { return ip->text() == "192.168.10.57"; }));
    EXPECT_EQ(page.controlAs<QLineEdit>(2921)->text(), "255.255.255.0");

    Click(page.control(2935)); // use the web client
    auto* webServer = page.controlAs<QLineEdit>(2941);
    webServer->selectAll();
    QTest::keyClicks(webServer, "monitor.example:8081");
    Click(page.control(2947));
    ASSERT_TRUE(WaitFor([&] { return Held("network.web.server") == "monitor.example"; }));
    EXPECT_EQ(Held("network.web.server_port"), "8081");
    EXPECT_EQ(Held("network.web.enabled"), "1");

    Report(sim::SetMonitoringStatus(*console, 0x03));
    EXPECT_TRUE(WaitFor([&] {
        return page.controlAs<Lamp>(2946)->State() == LampState::On &&
               page.controlAs<Lamp>(2961)->State() == LampState::On;
    }));
}

// Ports of 0 where the settings start at 1, and a press time below its 0.5 s: shown as the console
// holds them, marked, and left alone by the section Apply of other changes, by refreshes and by
// language changes.
TEST_F(SystemPagesOnConsole, ValuesOutsideTheirRangeAreShownAndSurviveASectionApply) {
    Seed("network.dhcp", "0");
    Seed("network.tcp.enabled", "off");
    Seed("network.web.enabled", "on");
    Seed("network.web.server", "monitor.example");
    for (const char* name : {"network.management_port", "network.tcp.server_port", "network.web.server_port",
                             "power.wol.port", "power.card_time"})
        SeedRaw(name, 0);
    ShowConnected();
    NetworkPage& network = *Pages().Network();
    struct Shown {
        const SettingsPanel* page;
        int id;
        const char* text;
    };
    const Shown cases[] = {
        {&network, 2912, "0"}, {&network, 2959, "0"}, {Pages().Power(), 2261, "0"}, {Pages().Power(), 2256, "0.0"}};
    const size_t writesAtConnect = Received("FA 11 0B").size();
    for (const char* language : {"Korean", "English"}) {
        shown->SelectLanguage(language);
        for (const Shown& c : cases) {
            EXPECT_EQ(TextOf(*c.page, c.id), c.text) << c.id;
            EXPECT_TRUE(HasOutsideMark(c.page->control(c.id))) << c.id;
        }
    }
    EXPECT_EQ(network.controlAs<QLineEdit>(2941)->text(), "monitor.example"); // port 0: no suffix
    EXPECT_EQ(Received("FA 11 0B").size(), writesAtConnect);

    // Each section goes out whole, with the console's bytes where the user changed nothing.
    Click(network.control(2951)); // use the TCP client
    Click(network.control(2962));
    Click(network.control(2935)); // stop the web client
    Click(network.control(2947));
    Click(network.control(2916)); // DHCP
    Click(network.control(2931));
    ASSERT_TRUE(WaitFor([&] {
        return Held("network.tcp.enabled") == "1" && Held("network.web.enabled") == "0" && Held("network.dhcp") == "1";
    }));
    for (const char* name : {"network.management_port", "network.tcp.server_port", "network.web.server_port",
                             "power.wol.port", "power.card_time"})
        EXPECT_EQ(Held(name), "0") << name;
    EXPECT_EQ(Held("network.web.server"), "monitor.example");
}

TEST_F(SystemPagesOnConsole, MotorInterlocksAndMovesReachTheConsole) {
    ShowConnected();
    MotorPage& page = *Pages().Motor();
    Click(page.control(2861)); // raise the lift when the projector turns off
    ASSERT_TRUE(WaitFor([&] { return Held("motor.lift_up.projector1") == "1"; }));
    auto* projector = page.controlAs<QComboBox>(2862);
    projector->setCurrentIndex(1);
    emit projector->activated(1);
    ASSERT_TRUE(WaitFor([&] { return Held("motor.lift_up.projector2") == "1"; }));
    EXPECT_EQ(Held("motor.lift_up.projector1"), "0");

    Click(page.control(2809)); // screen up
    EXPECT_TRUE(WaitFor([&] { return !Received("FA 11 52 03 0D").empty(); }));
}

TEST_F(SystemPagesOnConsole, DoorsLightsAndFaultsShowOnTheLampsAsTheConsoleReportsThem) {
    Seed("ext.door1.used", "on");
    Seed("ext.light1.box", "1");
    ShowConnected();
    ExtensionModulePage& page = *Pages().ExtensionModule();
    const auto lamp = [&](int id) { return page.controlAs<Lamp>(id); };
    // The session identified the second unit: its name and firmware follow the module's text.
    EXPECT_TRUE(WaitFor([&] { return page.controlAs<QLabel>(2307)->text().contains("ZEP-SIM-2"); }));
    EXPECT_EQ(lamp(2308)->State(), LampState::On);
    EXPECT_EQ(lamp(2313)->State(), LampState::On); // door #1 open

    Click(page.control(2315)); // lock door #1
    EXPECT_TRUE(WaitFor([&] { return lamp(2313)->State() == LampState::Off; }));
    Click(page.control(2337)); // light box #1 on
    EXPECT_TRUE(WaitFor([&] { return lamp(2336)->State() == LampState::On; }));
    Click(page.control(2338));
    EXPECT_TRUE(WaitFor([&] { return lamp(2336)->State() == LampState::Off; }));

    Report(sim::SetDoorFault(*console, 1, sim::DoorFault::CommunicationPack));
    EXPECT_TRUE(WaitFor([&] { return lamp(2313)->State() == LampState::Fault; }));
    EXPECT_EQ(lamp(2313)->toolTip(), LangText("IDS_TIP_DOOR_COMMPACK_FAULT"));
    Report(sim::SetLightFaults(*console, 0xFF));
    EXPECT_TRUE(WaitFor([&] { return lamp(2336)->State() == LampState::Fault; }));
    EXPECT_EQ(lamp(2336)->toolTip(), LangText("IDS_TIP_LIGHT_MODULE_FAULT"));
    Report(sim::SetModuleFault(*console, true));
    EXPECT_TRUE(WaitFor([&] { return lamp(2308)->State() == LampState::Fault; }));
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
