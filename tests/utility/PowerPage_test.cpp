// The power and PC control page: real widgets clicked, the frames handed to the link checked byte by
// byte, the agent's waiting time in a settings file of a temporary data folder, and the agent's update
// recorded instead of run.

#include "utility/pages/system/PowerPage.h"

#include "support/InstalledLanguage.h"
#include "support/PageTest.h"
#include "utility/controls/CheckList.h"
#include "utility/controls/DecimalSpinBox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>
#include <filesystem>
#include <map>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

using testing::ElementsAre;

// Two adapters of this PC; the first is the one the console wakes.
class TwoAdapters : public NetworkSource {
public:
    int ReadParameters(NetworkParameters& parameters) const override {
        parameters.hostName = "classroom-pc";
        return 0;
    }
    int ReadAdapters(std::vector<NetworkAdapter>& adapters) const override {
        if (fail) return 5;
        adapters = {Adapter("Onboard Ethernet", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, "192.168.0.10"),
                    Adapter("USB LAN adapter", {0x00, 0xE0, 0x4C, 0x11, 0x22, 0x33}, "10.0.0.5")};
        return 0;
    }
    static NetworkAdapter Adapter(const std::string& description, std::vector<uint8_t> mac, const std::string& ip) {
        NetworkAdapter adapter;
        adapter.name = "eth";
        adapter.description = description;
        adapter.type = kAdapterEthernet;
        adapter.hardwareAddress = std::move(mac);
        adapter.addresses = {{ip, "255.255.255.0"}};
        adapter.gateways = {"0.0.0.0"};
        return adapter;
    }
    bool fail = false;
};

class PowerPageTest : public PageTest<PowerPage> {
protected:
    void Seed() override { SeedConsole(link); }
    static void SeedConsole(RecordingLink& console) {
        console.linkInfo.address = 0x11;
        console.linkInfo.readAllComplete = 1;
        std::copy_n(Bytes{2, 3, 6, 0}.begin(), 4, console.linkInfo.version1);
        console.image[kImgModelByte] = 0x01;    // model code 1: multi-view, HDMI switch
        console.image[At(8)] = 0b0001'0101;     // start #1: PC, PD contact, LAPTOP
        console.image[At(9)] = 0b1100'1010;     // start #2: projector, PC, multi-view, projector #2
        console.image[At(10)] = 0b1011'0001;    // shutdown: PC, projector #2, DC mode 1, bit 4 not ours
        console.image[At(0x070)] = 0x14;        // card time 1300 ms
        console.image[At(0x071)] = 0x05;
        for (uint8_t i = 0; i < 6; ++i) console.image[At(0x072) + i] = Bytes{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}[i];
        console.image[At(0x078)] = 9;           // WOL port 9
        console.image[At(0x07A)] = 0b0010'0011; // card, WOL; bit 5 not ours
        console.image[At(0x0D0)] = 5;           // DC delays 5 s and 7 s
        console.image[At(0x0D1)] = 7;
    }
    void Prepare(PowerPage& page) override {
        page.SetNetworkSource(&adapters);
        page.updateAgentSettings = [this](int offTime) { agentUpdates.push_back(offTime); };
    }
    CheckList& Adapters() { return *W<CheckList>(2276); }
    std::string AgentFile() const { return data.File("VELMOR/KAVRO-WOL.ini"); }

    TwoAdapters adapters;
    std::vector<int> agentUpdates;
};

TEST_F(PowerPageTest, RefreshFillsEveryControlFromTheImageAndWritesNothing) {
    EXPECT_TRUE(P().IsReady());
    // Start mode #1: LAPTOP with PC and PD contact; #2: PC with projector, multi-view, projector #2.
    EXPECT_TRUE(Checked(2209));
    EXPECT_TRUE(Checked(2213));
    EXPECT_FALSE(Checked(2214));
    EXPECT_TRUE(Checked(2215));
    EXPECT_TRUE(Checked(2208 + 14));
    for (int id : {2214 + 14, 2216 + 14, 2217 + 14}) EXPECT_TRUE(Checked(id)) << id;
    EXPECT_TRUE(Checked(2235));
    EXPECT_TRUE(Checked(2238));
    EXPECT_EQ(W<QComboBox>(2239)->currentData().toInt(), 1);
    EXPECT_EQ(W<QComboBox>(2239)->currentText(), "DC OUT with system power");
    EXPECT_EQ(W<QSpinBox>(2279)->value(), 5);
    EXPECT_EQ(W<QSpinBox>(2283)->value(), 7);
    EXPECT_TRUE(Shown(2279));
    EXPECT_FALSE(Enabled(2279)); // DC mode 1 has no delays
    EXPECT_EQ(W<QLineEdit>(2256)->text(), "1.3");
    EXPECT_TRUE(Enabled(2256));
    EXPECT_TRUE(Checked(2254));
    EXPECT_TRUE(Checked(2259));
    EXPECT_FALSE(Checked(2253));
    EXPECT_EQ(W<QSpinBox>(2261)->value(), 9);
    EXPECT_EQ(W<QLineEdit>(2264)->text(), "00:1A:2B:3C:4D:5E");
    EXPECT_EQ(W<QSpinBox>(2271)->value(), 10); // no agent file: the agent's default
    EXPECT_TRUE(Shown(2217));                  // model 1 has multi-view
    // Over the network the WOL section waits for the user's word that this PC is the one to wake.
    EXPECT_TRUE(Shown(2277));
    EXPECT_FALSE(Checked(2277));
    EXPECT_FALSE(Enabled(2259));
    EXPECT_EQ(Adapters().RowCount(), 0);

    P().LoadCaptions();
    P().Refresh();
    Settle();
    EXPECT_TRUE(link.sent.empty());
    EXPECT_TRUE(agentUpdates.empty());
}

TEST_F(PowerPageTest, ClicksWriteTheirByteAtOnceWithTheOtherBitsAsTheyWere) {
    struct Step {
        int id;
        Bytes frame;
    };
    const std::vector<Step> steps{
        {2210, WriteRequestFrame(8, {0b0001'1101})},     // start #1 source AUX#1 (3)
        {2214, WriteRequestFrame(8, {0b0001'1111})},     // start #1 projector on
        {2207 + 14, WriteRequestFrame(9, {0b1100'0010})}, // start #2 source: last used
        {2231, WriteRequestFrame(9, {0b1000'0010})},     // start #2 multi-view off
        {2238, WriteRequestFrame(10, {0b0011'0001})},    // shutdown: projector #2 stays on
        {2253, WriteRequestFrame(0x07A, {0b0010'0111})}, // HDMI output always on
    };
    for (const Step& step : steps) {
        link.ClearSent();
        Click(step.id);
        EXPECT_THAT(link.Frames(), ElementsAre(step.frame)) << step.id;
        ASSERT_EQ(link.sent.size(), 1u);
        EXPECT_EQ(link.sent[0].timeoutMs, 1000u) << step.id;
    }
}

TEST_F(PowerPageTest, TheDcModeDecidesWhetherTheDelaysCanBeSet) {
    auto* combo = W<QComboBox>(2239);
    const auto choose = [&](int value) {
        const int index = combo->findData(value);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    };
    choose(2);
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(10, {0b1101'0001})));
    EXPECT_TRUE(Enabled(2279));
    EXPECT_TRUE(Enabled(2285));

    // The delays are console addresses 208/209, not image offsets 208/209 (those are the schedules).
    link.ClearSent();
    W<QSpinBox>(2279)->stepUp();
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x0D0, {6})));
    EXPECT_EQ(link.sent[0].timeoutMs, 300u);
    EXPECT_EQ(link.image[848], 6);

    choose(1);
    EXPECT_FALSE(Enabled(2279));
}

TEST_F(PowerPageTest, TheCardTimeGoesOutAtOnceInMillisecondsLowByteFirst) {
    auto* spin = W<DecimalSpinBox>(2257);
    spin->StepBy(1);
    EXPECT_EQ(W<QLineEdit>(2256)->text(), "1.4");
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x070, {0x78, 0x05})));
    spin->StepBy(-1);
    EXPECT_EQ(link.Last(), WriteRequestFrame(0x070, {0x14, 0x05})); // 1.3 s is 1300 = 0x0514
    Settle();
    EXPECT_EQ(link.sent.size(), 2u); // settled on what was already written

    // Without the card the press time cannot be set.
    Click(2254);
    EXPECT_FALSE(Enabled(2256));
    EXPECT_FALSE(Enabled(2258));
}

TEST_F(PowerPageTest, APortTypedBeyondItsRangeIsCorrectedToTheNearestBound) {
    Click(2277);
    auto* port = W<QSpinBox>(2261);
    port->setFocus();
    port->selectAll();
    QTest::keyClicks(port, "70000");
    QTest::keyClick(port, Qt::Key_Return);
    EXPECT_EQ(port->value(), 65535);
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x078, {0xFF, 0xFF})));
}

TEST_F(PowerPageTest, OverTheNetworkTheUsersWordEnablesWolWithoutWritingAnything) {
    Click(2277);
    EXPECT_TRUE(Enabled(2259));
    EXPECT_TRUE(Enabled(2276));
    ASSERT_EQ(Adapters().RowCount(), 2);
    EXPECT_EQ(Adapters().Text(0, 0), "Onboard Ethernet");
    EXPECT_EQ(Adapters().Text(0, 1), "00:1A:2B:3C:4D:5E");
    EXPECT_EQ(Adapters().Text(1, 2), "10.0.0.5");
    EXPECT_TRUE(Adapters().IsChecked(0)); // the stored MAC
    EXPECT_FALSE(Adapters().IsChecked(1));
    EXPECT_TRUE(link.sent.empty());
    EXPECT_TRUE(agentUpdates.empty());

    // WOL off: the section is greyed and the list empty.
    Click(2259);
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x07A, {0b0010'0001})));
    EXPECT_FALSE(Enabled(2261));
    EXPECT_EQ(Adapters().RowCount(), 0);
    EXPECT_THAT(agentUpdates, ElementsAre(-1)); // the agent's file follows, with its waiting time kept
}

TEST_F(PowerPageTest, ChoosingAnotherAdapterMovesTheMarkWritesItsMacAndUpdatesTheAgent) {
    Click(2277);
    ClickRowOn(P(), 2276, 1);
    EXPECT_THAT(link.Frames(), ElementsAre(WriteRequestFrame(0x072, {0x00, 0xE0, 0x4C, 0x11, 0x22, 0x33})));
    EXPECT_EQ(link.sent[0].timeoutMs, 1000u);
    EXPECT_FALSE(Adapters().IsChecked(0));
    EXPECT_TRUE(Adapters().IsChecked(1));
    EXPECT_EQ(W<QLineEdit>(2264)->text(), "00:E0:4C:11:22:33");
    EXPECT_THAT(agentUpdates, ElementsAre(10));

    // Beside every row: no mark, nothing written.
    link.ClearSent();
    QTest::mouseClick(Adapters().viewport(), Qt::LeftButton, {}, QPoint(5, Adapters().viewport()->height() - 3));
    EXPECT_FALSE(Adapters().IsChecked(1));
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(PowerPageTest, AFailedAdapterSurveyLeavesTheListEmpty) {
    adapters.fail = true;
    Click(2277);
    EXPECT_TRUE(Enabled(2276));
    EXPECT_EQ(Adapters().RowCount(), 0);
}

// What is switched off at shutdown stands in the columns of what is switched on at start, in every
// language (the row of its own it had left the grid).
TEST_F(PowerPageTest, TheShutdownBoxesStandInTheColumnsOfThePowerOnBoxes) {
    P().resize(1100, 700);
    for (const char* language : {"English", "Korean"}) {
        ShowIn(language);
        auto left = [this](int id) { return PlaceOf(id).x(); };
        // PC, projector, PD contact and projector #2 of start mode #1, then of the shutdown.
        const std::pair<int, int> columns[] = {{2213, 2235}, {2214, 2236}, {2215, 2237}, {2216, 2238}};
        for (const auto& [powerOn, powerOff] : columns) EXPECT_EQ(left(powerOff), left(powerOn)) << language << " " << powerOff;
        EXPECT_GT(PlaceOf(2235).y(), PlaceOf(2216).y());
    }
}

TEST_F(PowerPageTest, TheWaitingTimeGoesToTheAgentsFileAtOnceAndTheAgentReloadsOnceItSettled) {
    Click(2277);
    W<QSpinBox>(2271)->stepUp();
    EXPECT_THAT(testing_support::ReadFile(AgentFile()), testing::HasSubstr("OFF_TIME=11"));
    EXPECT_TRUE(agentUpdates.empty());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !agentUpdates.empty(); }, 3000));
    EXPECT_THAT(agentUpdates, ElementsAre(11));
    EXPECT_TRUE(link.sent.empty()); // nothing for the console
    EXPECT_EQ(PowerPage::ReadOffTime(), 11);

    // The next refresh shows what the file holds.
    testing_support::WriteFile(AgentFile(), "[DEFAULT]\nOFF_TIME=75\n");
    P().Refresh();
    EXPECT_EQ(W<QSpinBox>(2271)->value(), 60);
}

// Over a serial line WOL may always be set up: the agent's file follows the refresh, once it is over,
// and again only when what it is written from changed.
TEST_F(PowerPageTest, ARefreshUpdatesTheAgentOnlyAfterACompleteReadAndOnlyWhenItsSettingsChanged) {
    RecordingLink serial(LinkKind::Serial);
    serial.openPort = 3;
    SeedConsole(serial);
    function.SetUdpLink(nullptr);
    function.SetSerialLink(&serial);
    P().Refresh();
    EXPECT_FALSE(Shown(2277));
    EXPECT_TRUE(Enabled(2259));
    EXPECT_EQ(Adapters().RowCount(), 2);
    EXPECT_TRUE(agentUpdates.empty()); // not from inside the refresh
    Settle();
    EXPECT_THAT(agentUpdates, ElementsAre(-1));

    P().Refresh();
    Settle();
    EXPECT_EQ(agentUpdates.size(), 1u); // nothing changed

    serial.image[At(0x078)] = 7; // a new WOL port, as an import brings it
    P().Refresh();
    Settle();
    EXPECT_EQ(agentUpdates.size(), 2u);

    std::filesystem::create_directories(data.File("VELMOR"));
    testing_support::WriteFile(AgentFile(), "[DEFAULT]\nOFF_TIME=30\n"); // the waiting time changed
    P().Refresh();
    Settle();
    EXPECT_EQ(agentUpdates.size(), 3u);

    // An image not read completely (update-only mode) never reaches the agent.
    serial.linkInfo.readAllComplete = 0;
    serial.image[At(0x078)] = 0;
    P().Refresh();
    Settle();
    EXPECT_EQ(agentUpdates.size(), 3u);
    EXPECT_TRUE(serial.sent.empty());
    function.SetSerialLink(nullptr);
}

struct ConsoleCase {
    Bytes firmware;
    uint8_t modelByte;
    bool projector2Enabled; // 2216, 2230, 2238
    bool delaysShown;       // 2278-2285
    bool multiviewShown;    // 2217, 2231
    bool hdmiShown;         // 2253
    bool dcModeEnabled;     // 2239
};
void PrintTo(const ConsoleCase& c, std::ostream* os) {
    *os << int(c.firmware[0]) << '.' << int(c.firmware[1]) << '.' << int(c.firmware[2]) << '.' << int(c.firmware[3])
        << " model byte " << int(c.modelByte);
}

class PowerPageConsoles : public PowerPageTest, public testing::WithParamInterface<ConsoleCase> {};

TEST_P(PowerPageConsoles, FirmwareAndModelDecideWhatIsShownAndEnabled) {
    const ConsoleCase& c = GetParam();
    SetFirmware(c.firmware);
    SetModelByte(c.modelByte);
    P().Refresh();
    for (int id : {2216, 2230, 2238}) EXPECT_EQ(Enabled(id), c.projector2Enabled) << id;
    for (int id : {2278, 2279, 2283, 2285}) EXPECT_EQ(Shown(id), c.delaysShown) << id;
    for (int id : {2217, 2231}) EXPECT_EQ(Shown(id), c.multiviewShown) << id;
    EXPECT_EQ(Shown(2253), c.hdmiShown);
    EXPECT_EQ(Enabled(2239), c.dcModeEnabled);
    EXPECT_TRUE(link.sent.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Consoles, PowerPageConsoles,
    testing::Values(ConsoleCase{{1, 9, 0, 0}, 0x01, false, false, true, true, true},
                    ConsoleCase{{1, 9, 0, 1}, 0x01, true, false, true, true, true},
                    ConsoleCase{{2, 3, 5, 9}, 0x20, true, false, false, true, true},  // model 8
                    ConsoleCase{{2, 3, 6, 0}, 0x80, true, true, true, true, true},    // model 32
                    ConsoleCase{{2, 3, 6, 0}, 0x07, true, true, false, false, true},  // model 7
                    ConsoleCase{{2, 3, 6, 0}, 0x00, true, true, false, false, false})); // model 0

TEST_F(PowerPageTest, WithoutAConsoleTheValuesStayButTheWordForThisPcGoesAndNothingIsWritten) {
    Click(2277);
    ASSERT_TRUE(Checked(2277));
    std::map<int, bool> checked;
    for (const ControlDef& def : P().Controls()) {
        if ((def.kind == ControlKind::CheckBox || def.kind == ControlKind::RadioButton) && def.id != 2277)
            checked[def.id] = Checked(def.id);
    }
    ASSERT_TRUE(std::any_of(checked.begin(), checked.end(), [](const auto& box) { return box.second; }));
    const QStringList texts{W<QLineEdit>(2256)->text(), W<QLineEdit>(2264)->text(), W<QSpinBox>(2261)->text()};
    ASSERT_FALSE(texts.contains(QString()));
    const int adapterRows = Adapters().RowCount();

    link.linkInfo.address = 0;
    P().Refresh();
    EXPECT_FALSE(P().IsReady());
    // What the console held stays on show; the user's word that this PC is the one to wake was for
    // the connection that ended.
    for (const auto& [id, was] : checked) EXPECT_EQ(Checked(id), was) << id;
    EXPECT_FALSE(Checked(2277));
    EXPECT_EQ((QStringList{W<QLineEdit>(2256)->text(), W<QLineEdit>(2264)->text(), W<QSpinBox>(2261)->text()}), texts);
    EXPECT_EQ(Adapters().RowCount(), adapterRows);
    Click(2235);
    W<QSpinBox>(2271)->stepUp();
    Settle();
    EXPECT_TRUE(link.sent.empty());
    EXPECT_TRUE(agentUpdates.empty());
    EXPECT_FALSE(std::filesystem::exists(AgentFile()));
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
