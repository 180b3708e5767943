// zep-cli show, get, set and diff against the simulated console: every kind of setting set and read
// back through the console's memory, what a refused name or value sends (nothing), and a comparison
// with a saved file that names exactly what changed.

#include "support/SimulatedConsoleFixture.h"

#include "protocol/schema/FieldCodec.h"
#include "protocol/schema/Schema.h"
#include "support/ChildProcess.h"
#include "support/ConsoleLogReading.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <unistd.h>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

using testing::HasSubstr;

// How zep-cli shows a byte field of `size` bytes that starts with these bytes: the rest are zeros.
std::string SlotText(std::string start, size_t size) {
    for (size_t shown = (start.size() + 1) / 3; shown < size; ++shown) start += " 00";
    return start;
}

class SettingsCommands : public SimulatedConsoleTest {
protected:
    void SetUp() override {
        std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '-'); // a case of EverySetting: one folder
        dir = std::filesystem::temp_directory_path() / ("zep-settings-" + std::to_string(getpid()) + "-" + test);
        std::filesystem::create_directories(dir);
        // A four-output matrix console: it has the HDMI routing and audio the cases set.
        config.identity.modelByte = kMatrixModelByte;
        Configure();
        StartConsole();
        FillConsoleMemory();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // What a test changes of the console before it starts.
    virtual void Configure() {}

    static constexpr uint8_t kMatrixModelByte = 0xA0; // model code 40

    struct Result {
        int exitCode;
        std::string out;
        std::string err;
    };
    Result Cli(std::vector<std::string> arguments, bool withConsole = true) {
        if (withConsole) arguments.insert(arguments.begin(), {"--ip", Address()});
        ChildProcess cli("zep-cli", arguments);
        const int code = cli.Wait();
        return {code, cli.Out(), cli.Err()};
    }
    std::vector<uint8_t> Memory(uint32_t address, size_t n) { return console->Memory().Read(address, n); }
    void Poke(uint32_t address, const std::vector<uint8_t>& bytes) {
        console->Memory().Write(address, bytes.data(), bytes.size());
    }
    void ClearLog() {
        std::lock_guard guard(logLock);
        log.clear();
    }
    int Hellos() { return CountLogged("rx  ", "FA 11 50 01"); }

    std::filesystem::path dir;
};

// One setting of each kind: set through zep-cli, then read back with get. Each case is a test of its
// own, so that CTest spreads the zep-cli runs (each reads the whole console) over the cores.
struct SettingCase {
    std::string name;
    std::string value;
    std::string shown;            // what get prints afterwards
    uint32_t address;             // where the console keeps it
    std::vector<uint8_t> memory;  // ... and what it holds there
};
// The setting's name in the test's name (CTest lists it), not its bytes.
void PrintTo(const SettingCase& c, std::ostream* out) { *out << c.name; }

std::vector<SettingCase> SettingCases() {
    return {
        {"startup.power_on_state", "2", "2 (Start mode #2)", 1, {}},
        {"startup.power_on_state", "standby", "0 (Standby)", 1, {}},
        {"power.card_time", "1.3", "1.3", 0x070, {0x14, 0x05}},
        {"power.wol.mac", "00:1a:2B:3c:4D:5e", "00:1A:2B:3C:4D:5E", 0x072, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}},
        {"power.wol.port", "9", "9", 0x078, {9, 0}},
        {"power.start2.source", "aux#1", "3 (AUX#1)", 9, {}},
        {"power.dc.mode", "2", "2 (DC OUT with system power, delayed)", 10, {}},
        {"power.dc.off_delay", "45", "45", 0x0D1, {45}},
        {"touchlcd.password.code", "0815", "\"0815\"", 0x081, {'0', '8', '1', '5'}},
        {"touchlcd.saver.minutes", "600", "600", 0x089, {0x58, 0x02}},
        {"touchlcd.input_loss.minutes", "90", "90", 12, {}},
        {"touchlcd.schedule.on3.doors", "on", "1 (on)", 0x0AC, {}},
        {"network.ip", "10.0.0.7", "10.0.0.7", 0x017, {10, 0, 0, 7}},
        {"network.tcp.server", "서버.example", "\"서버.example\"", 0x307, {}},
        {"projector1.ir.offset", "-5", "-5", 0x117, {0xFB}},
        {"sound.mic2.treble", "-7", "-7", 1024 + 6 * 5 + 5, {0xF9}},
        {"sound.mic.equaliser", "1", "1 (P.EQ)", 5, {}},
        {"sound.mic1.geq.1khz", "-15", "-15", 1060 + 4, {0xF1}},
        {"sound.mic2.peq2.frequency", "1500", "1500", 1100 + 4, {0xDC, 0x05}},
        {"serial.port3.baud", "115200", "11 (115200)", 0x096, {11}},
        {"serial.port6.stop_bits", "1.5", "3 (1.5)", 0x115, {}},
        // A byte of an external protocol record travels with its whole record, written by address.
        {"protocol.entry17.baud", "9600", "4 (9600)", 0x1801, {4}},
        {"protocol.entry3.trigger", "RTC2 OFF", "56 (RTC2 OFF)", 0x202, {56}},
        {"hdmi.mode3.out2", "no sel", "7 (NO SEL)", 77, {}},
        {"hdmi.audio", "Selected device", "6 (Selected device)", 13, {}},
        // Numbers are list indexes here too: 6 is the seventh baud rate.
        {"projector1.rs232.line.baud", "6", "6 (19200)", 0x114, {6}},
        {"projector1.rs232.line.parity", "even", "2 (EVEN)", 0x115, {}},
        {"projector2.port", "RS-485", "2 (RS-485)", 0x516, {}},
        {"projector1.rs232.cut.interval", "2.5", "4 (2.5)", 0x136, {}},
        {"projector1.ir.processing_time", "1.5", "1.5", 0x1A6, {15}},
        // A decimal between two steps is cut to the step below, as the panels cut a typed one.
        {"projector1.rs232.tx_wait", "2.55", "2.5", 0x1A6, {25}},
        {"projector1.rs232.power_check.period", "15", "10", 0x11B, {1}},
        // A command slot lies in a region without blocks: written at its own address.
        {"projector2.rs232.power_on.command", "04 50 57 52 0D", SlotText("04 50 57 52 0D", 64), 0x2400,
         {4, 'P', 'W', 'R', 0x0D, 0}},
        {"network.management_port", "8080", "8080", 0x02B, {0x90, 0x1F}},
        {"network.web.server", "monitor.example", "\"monitor.example\"", 840, {}},
        // As the network page takes it: a port after the address goes to the port field, and
        // without one the port is 80.
        {"network.web.server", " monitor.example:8080 ", "\"monitor.example\"", 838, {0x90, 0x1F, 'm', 'o'}},
        {"network.web.server", "other.example", "\"other.example\"", 838, {80, 0, 'o', 't', 'h'}},
        {"network.tcp.server_port", "5000", "5000", 773, {0x88, 0x13}},
        {"motor.lift_up.delay", "120", "120", 0x035, {120}},
        {"ext.module.link", "RS-485", "1 (RS-485)", 0x001, {}},
        {"ext.switch2.mode", "projector input", "5 (Projector input)", 0x0EC, {}},
        {"ext.light3.box", "7", "7", 0x0E3, {}},
    };
}

class EverySetting : public SettingsCommands, public testing::WithParamInterface<SettingCase> {};

TEST_P(EverySetting, SetWritesTheSettingsBlockAndGetReadsItBack) {
    const SettingCase& c = GetParam();
    const std::vector<uint8_t> before = Memory(0, 0x5000);
    ClearLog();
    const Result set = Cli({"set", c.name, c.value});
    ASSERT_EQ(set.exitCode, 0) << c.name << ": " << set.err;
    // Exactly the block the page writes for the setting, and nothing else.
    const schema::BlockWrite write = schema::WriteOf(schema::Find(c.name));
    EXPECT_THAT(WritesInLog(Log()), testing::ElementsAre(std::pair<uint32_t, size_t>{write.address, write.length}))
        << c.name;
    if (!c.memory.empty()) {
        EXPECT_EQ(Memory(c.address, c.memory.size()), c.memory) << c.name;
    }
    // Bytes of the write that are not the setting's (or its port's) went back as the console had them.
    const std::vector<uint8_t> after = Memory(0, 0x5000);
    const auto owned = [&](uint32_t a) {
        const schema::FieldRef setting = schema::Find(c.name);
        for (const schema::FieldRef ref : {setting, schema::Find(setting->portField)})
            if (ref && a >= ref.Address() && a < ref.Address() + ref->Size()) return true;
        return false;
    };
    for (uint32_t a = write.address; a < write.address + write.length; ++a) {
        if (owned(a)) continue;
        EXPECT_EQ(after[a], before[a]) << c.name << " changed 0x" << std::hex << a;
    }
    const Result get = Cli({"get", c.name});
    ASSERT_EQ(get.exitCode, 0) << get.err;
    EXPECT_EQ(get.out, c.shown + "\n") << c.name;
}

INSTANTIATE_TEST_SUITE_P(Settings, EverySetting, testing::ValuesIn(SettingCases()),
                         [](const testing::TestParamInfo<SettingCase>& param) {
                             std::string name = std::to_string(param.index) + "_" + param.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST_F(SettingsCommands, ATimeKeepsItsSwitchBits) {
    Poke(0x0A2, {0x00, 0b0111'1000}); // OFF row 2: all four switches, 00:00
    ASSERT_EQ(Cli({"set", "touchlcd.schedule.off2.time", "07:30"}).exitCode, 0);
    EXPECT_EQ(Memory(0x0A2, 2), (std::vector<uint8_t>{static_cast<uint8_t>(7 << 6 | 30), 0b0111'1001}));
    EXPECT_EQ(Cli({"get", "touchlcd.schedule.off2.time"}).out, "07:30\n");
}

TEST_F(SettingsCommands, ABadNameOrValueIsRefusedBeforeAnythingIsSent) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"set", "startup.no_such", "1"}, "there is no setting \"startup.no_such\""},
        {{"set", "startup.power_on_state", "3"}, "out of range (0..2)"},
        {{"set", "startup.power_on_state", "sometimes"}, "not a value of this setting"},
        {{"set", "power.card_time", "2.5"}, "out of range (0.5..2)"},
        {{"set", "network.ip", "10.0.0.256"}, "IPv4 address"},
        {{"set", "power.wol.mac", "00:1A:2B:3C:4D"}, "MAC address"},
        {{"set", "touchlcd.schedule.on1.time", "24:00"}, "HH:MM"},
        {{"set", "network.tcp.server", std::string(60, 'x')}, "at most 59 bytes"},
        {{"set", "ext.switch1.mode", "9"}, "out of range (0..8)"},
        {{"set", "network.in_use.ip", "10.0.0.1"}, "cannot be set"},
        {{"set", "power.wol.port"}, "name and its new value"},
        {{"set", "sound.pc.volume", "100"}, "out of range (0..99)"},
        {{"set", "status.pc.volume", "5"}, "cannot be set"},
        {{"set", "status.mode", "1"}, "cannot be set"},
        {{"set", "protocol.entry1.length", "125"}, "out of range (0..124)"},
        {{"get", "sound"}, "there is no setting \"sound\""},
        {{"show", "startup.*", "--lang", "../English"}, "no language"},
        {{"show", "startup.*", "--lang", "Klingon"}, "no language"},
        {{"--lang", "Klingon", "show", "startup.*"}, "no language"},
        // What the pages refuse.
        {{"set", "touchlcd.password.code", "12a4"}, "digits only"},
        {{"set", "touchlcd.password.code", "일이삼"}, "digits only"},
        {{"set", "network.tcp.server", "a\tb"}, "control character"},
        {{"set", "network.web.path", "/zep\n/x"}, "control character"},
        {{"set", "network.web.index", "ROOM\x7f"}, "control character"},
        {{"set", "network.web.server", "monitor.example:http"}, "no port from 0 to 65535"},
        {{"set", "network.web.server", "monitor.example:70000"}, "no port from 0 to 65535"},
    };
    for (const Case& c : cases) {
        const Result run = Cli(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments[1];
        EXPECT_THAT(run.err, HasSubstr(c.message)) << c.arguments[1];
    }
    EXPECT_EQ(Hellos(), 0); // not even a connection was made
}

// A setting the console's model, firmware or unit does not have is refused after connecting, as the
// page hides or disables it: exit 2, the reason, and no write.
struct UnavailableCase {
    std::string name;
    uint8_t modelByte;
    std::array<uint8_t, 4> firmware;
    std::string setting;
    std::string value;
    std::string reason;
};

void PrintTo(const UnavailableCase& c, std::ostream* os) { *os << c.name; }

class UnavailableSetting : public SettingsCommands, public testing::WithParamInterface<UnavailableCase> {
protected:
    void Configure() override {
        config.identity.modelByte = GetParam().modelByte;
        config.identity.firmware = GetParam().firmware;
    }
};

TEST_P(UnavailableSetting, IsRefusedWithItsReasonAndNothingIsWritten) {
    const UnavailableCase& c = GetParam();
    const std::vector<uint8_t> before = Memory(0, 0x5000);
    const Result set = Cli({"set", c.setting, c.value});
    EXPECT_EQ(set.exitCode, 2) << set.err;
    EXPECT_THAT(set.err, HasSubstr(c.reason));
    EXPECT_THAT(set.err, HasSubstr("nothing was sent"));
    EXPECT_GT(Hellos(), 0); // the console was asked what it is
    EXPECT_THAT(WritesInLog(Log()), testing::IsEmpty());
    EXPECT_EQ(Memory(0, 0x5000), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnavailableSetting,
    testing::Values(
        UnavailableCase{"MatrixRoutingOnAMultiviewModel", 0x01, {2, 3, 9, 3}, "hdmi.mode1.out1", "1",
                        "not on this console's model (model code 1, multiview)"},
        UnavailableCase{"HdmiSettingWithoutAnHdmiSwitch", 0xC0, {2, 3, 9, 3}, "hdmi.front_lamp", "1",
                        "not on this console's model (model code 48"},
        UnavailableCase{"DcModeOnTheBaseModel", 0x00, {2, 3, 9, 3}, "power.dc.mode", "2", "model code 0"},
        UnavailableCase{"AmplifierDelayOnOlderFirmware", 0x01, {2, 0, 3, 3}, "startup.amp_delay", "9",
                        "needs firmware 2.0.3.4 or later; the console has 2.0.3.3"},
        UnavailableCase{"InputLossWhereTheModelByteSaysNone", 0x09, {2, 3, 9, 3}, "touchlcd.input_loss.on",
                        "1", "not on this console's model"},
        UnavailableCase{"AFixedPortOfTheMainUnit", 0x01, {2, 3, 9, 3}, "serial.port4.baud", "9600",
                        "kept fixed by the console on this unit"}),
    [](const testing::TestParamInfo<UnavailableCase>& param) { return param.param.name; });

TEST_F(SettingsCommands, DiffNamesExactlyTheSettingThatChanged) {
    const std::string file = (dir / "room.cfg").string();
    ASSERT_EQ(Cli({"export", file}).exitCode, 0);
    const Result same = Cli({"diff", file});
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_THAT(same.out, HasSubstr("the same"));

    Poke(0x00E, {static_cast<uint8_t>((Memory(0x00E, 1)[0] & 0xE0) | 9)}); // the amplifier delay
    const Result changed = Cli({"diff", file});
    EXPECT_EQ(changed.exitCode, 1) << changed.err;
    EXPECT_THAT(changed.out, testing::MatchesRegex("startup\\.amp_delay +console 9, file [0-9]+\n"));
}

TEST_F(SettingsCommands, ShowReadsAFileWithoutAConsoleInEitherLanguage) {
    const std::string file = (dir / "room.cfg").string();
    Poke(0x001, {0b0001'0000}); // power-on state: start mode #2
    ASSERT_EQ(Cli({"export", file}).exitCode, 0);
    const int hellos = Hellos();

    const Result english = Cli({"show", "startup.power_on_state", "--file", file}, false);
    EXPECT_EQ(english.exitCode, 0) << english.err;
    EXPECT_EQ(english.out, "startup.power_on_state  2 (Start mode #2)\n");
    const Result korean = Cli({"show", "startup.power_on_state", "--file", file, "--lang", "Korean"}, false);
    EXPECT_EQ(korean.out, "startup.power_on_state  2 (시작 모드 #2)\n");
    const Result sensor = Cli({"show", "startup.sensor", "--file", file}, false);
    EXPECT_EQ(std::count(sensor.out.begin(), sensor.out.end(), '\n'), 6);
    EXPECT_EQ(Hellos(), hellos);

    EXPECT_EQ(Cli({"show", "nothing.here", "--file", file}, false).exitCode, 2);
    const Result globalKorean = Cli({"--lang", "Korean", "show", "startup.power_on_state", "--file", file}, false);
    EXPECT_EQ(globalKorean.out, korean.out) << globalKorean.err;
    const Result missing = Cli({"show", "--file", (dir / "missing.cfg").string()}, false);
    EXPECT_EQ(missing.exitCode, 2); // as diff and import
    EXPECT_THAT(missing.err, HasSubstr("does not exist"));
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
