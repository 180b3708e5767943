// Port numbers of serial devices, the map that names a device path as a COM port, and the port list
// the main form and the search use.

#include "transport/PortList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using testing::ElementsAre;

// One parameter case: a kernel device name and the COM number it must map to, where 0 means the
// name must not map to any port.
struct KernelNameCase {
    const char* name;
    int port;
};
// GoogleTest prints a parameter through PrintTo, so each case appears under its device name
// instead of as raw bytes.
void PrintTo(const KernelNameCase& c, std::ostream* os) { *os << c.name; }

class KernelNameTest : public testing::TestWithParam<KernelNameCase> {};

// Checks the name-to-number mapping, then, for names that map, the reverse mapping, which must
// rebuild exactly "/dev/" followed by the name.
TEST_P(KernelNameTest, MapsToAStableComNumberAndBack) {
    const KernelNameCase& c = GetParam();
    EXPECT_EQ(PortNumberForKernelName(c.name), c.port);
    if (c.port != 0) {
        EXPECT_EQ(KernelDevicePathForPort(c.port), std::string("/dev/") + c.name);
    }
}

// The expected numbers fall into blocks of 32: ttyS0..ttyS31 give 1..32, so ttyS32 is refused;
// ttyUSB starts at 33 (ttyUSB2 gives 35); ttyACM starts at 65; ttyAMA1 gives 98. A name with no
// digits, with trailing non-digits, or with an unlisted prefix gives 0.
INSTANTIATE_TEST_SUITE_P(Names, KernelNameTest,
                         testing::Values(KernelNameCase{"ttyS0", 1}, KernelNameCase{"ttyS31", 32},
                                         KernelNameCase{"ttyS32", 0}, KernelNameCase{"ttyUSB0", 33},
                                         KernelNameCase{"ttyUSB2", 35}, KernelNameCase{"ttyACM0", 65},
                                         KernelNameCase{"ttyAMA1", 98}, KernelNameCase{"tty1", 0},
                                         KernelNameCase{"ttyUSB", 0}, KernelNameCase{"ttyS1x", 0},
                                         KernelNameCase{"console", 0}));

// Kept: COM7, lower-case com8 and COM255. Reported: numbers outside 1..255 (COM0, COM256), no '='
// (COM9), a non-numeric number (COMx), no name (=/d), an empty path (COM10=) and a wrong prefix
// (CO1). Empty segments from ";;" and the trailing ';' are neither kept nor reported.
TEST(PortMap, KeepsWellFormedEntriesAndNamesTheRest) {
    std::vector<std::string> malformed;
    const auto map = ParsePortMap("COM7=/dev/pts/5;com8=/dev/x;COM0=/a;COM256=/b;COM9;COMx=/c;=/d;;"
                                  "COM10=;CO1=/e;COM255=/dev/last;",
                                  &malformed);
    EXPECT_THAT(malformed, testing::ElementsAre("COM0=/a", "COM256=/b", "COM9", "COMx=/c", "=/d", "COM10=", "CO1=/e"));
    // Kept entries come back in the order they appear in the string, not sorted.
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(map[0].portNumber, 7);
    EXPECT_EQ(map[0].devicePath, "/dev/pts/5");
    EXPECT_EQ(map[1].portNumber, 8);
    EXPECT_EQ(map[1].devicePath, "/dev/x");
    EXPECT_EQ(map[2].portNumber, 255);

    ::setenv("ZEP_SERIAL_PORT_MAP", "COM7=/dev/pts/5;COM-1=/x", 1);
    // MalformedPortMapEntries reads ZEP_SERIAL_PORT_MAP when called, so COM-1 is reported while
    // the variable is set and nothing is reported once it is unset.
    EXPECT_THAT(MalformedPortMapEntries(), testing::ElementsAre("COM-1=/x"));
    ::unsetenv("ZEP_SERIAL_PORT_MAP");
    EXPECT_TRUE(MalformedPortMapEntries().empty());
}

// The machine's ports replaced by a fixed list; the map and the source restored afterwards.
class PortListTest : public testing::Test {
protected:
    // The machine appears to own only COM1 on ttyS0 and COM33 on ttyUSB0, both of which match
    // their kernel names.
    void SetUp() override { UsePorts({{1, "/dev/ttyS0", "Communications Port"}, {33, "/dev/ttyUSB0", "FT232R"}}); }
    void TearDown() override {
        SetPortSource({});
        SetPortMap("");
    }
    // When result is the default -2, the source reports the list's size; any other value, such as
    // -1 for a failed enumeration, is returned as given. ports is captured by value, so the lambda
    // can outlive the call.
    void UsePorts(std::vector<SerialPortEntry> ports, int result = -2) {
        SetPortSource([ports, result](std::vector<SerialPortEntry>& list) {
            list = ports;
            return result == -2 ? static_cast<int>(ports.size()) : result;
        });
    }
    static std::vector<int> Numbers(const std::vector<SerialPortEntry>& list) {
        std::vector<int> numbers;
        for (const auto& port : list) numbers.push_back(port.portNumber);
        return numbers;
    }
};

// The map renames ttyUSB0 from COM33 to COM40, moves COM1 onto a pty and adds COM5. The list
// therefore keeps three entries rather than five, because a mapped device loses its kernel-name
// number.
TEST_F(PortListTest, MappedPortsJoinTheListSortedAndTakePrecedence) {
    // COM5 is a pty; COM40 renumbers the USB adapter; COM1 hides the on-board port.
    SetPortMap("COM40=/dev/ttyUSB0;COM5=/dev/pts/3;COM1=/dev/pts/9");
    std::vector<SerialPortEntry> list;
    EXPECT_EQ(EnumeratePorts(list), 3);
    EXPECT_THAT(Numbers(list), ElementsAre(1, 5, 40));
    EXPECT_EQ(list[0].devicePath, "/dev/pts/9");
    EXPECT_EQ(DevicePathForPort(40), "/dev/ttyUSB0");
    EXPECT_EQ(PortNumberForDevice("/dev/ttyUSB0"), 40);
    EXPECT_EQ(PortNumberForDevice("/dev/pts/3"), 5);
    // A device that is in neither the map nor the list has number 0.
    EXPECT_EQ(PortNumberForDevice("/dev/pts/77"), 0);
    // Not listed, but the kernel name still says where COM2 would be.
    EXPECT_EQ(DevicePathForPort(2), "/dev/ttyS1");
    // When neither the map nor a kernel name yields a path, the result is the empty string.
    EXPECT_EQ(DevicePathForPort(200), "");
}

// A named port is found from its name: the machine's serial devices are not walked for it.
TEST_F(PortListTest, ANamedPortIsFoundWithoutWalkingTheDevices) {
    int walks = 0;
    // The comma operator counts the call and still returns 0 ports, so any walk through the
    // devices would show up in walks.
    SetPortSource([&walks](std::vector<SerialPortEntry>&) { return ++walks, 0; });
    SetPortMap("COM5=/dev/pts/3");
    // COM7 comes from the kernel name ttyS6 and COM5 from the map; neither lookup needs the port
    // source.
    EXPECT_EQ(DevicePathForPort(7), "/dev/ttyS6");
    EXPECT_EQ(DevicePathForPort(33), "/dev/ttyUSB0");
    EXPECT_EQ(DevicePathForPort(5), "/dev/pts/3");
    EXPECT_EQ(PortNumberForDevice("/dev/ttyUSB0"), 33);
    EXPECT_EQ(PortNumberForDevice("/dev/pts/3"), 5);
    EXPECT_EQ(walks, 0);
}

TEST_F(PortListTest, AddedMappingComesFirst) {
    SetPortMap("COM9=/dev/pts/1");
    // For the same port number, a mapping added by AddPortMapping wins over the one parsed from
    // the string.
    AddPortMapping(9, "/dev/pts/2");
    EXPECT_EQ(DevicePathForPort(9), "/dev/pts/2");
}

TEST_F(PortListTest, RemembersWhetherTheSetOfPortsChanged) {
    std::vector<SerialPortEntry> list;
    // Two enumerations of the same set, so whatever the first one reports, the second finds
    // nothing changed.
    EnumeratePorts(list);
    EnumeratePorts(list);
    EXPECT_FALSE(PortSetChanged());
    SetPortMap("COM5=/dev/pts/3");
    EnumeratePorts(list);
    // The comparison is against the previous enumeration, so repeating it right after a change
    // reports no change.
    EXPECT_TRUE(PortSetChanged()) << "one more";
    EnumeratePorts(list);
    EXPECT_FALSE(PortSetChanged());
    // The USB adapter swapped for an ACM one: as many ports as before, but other ones.
    UsePorts({{1, "/dev/ttyS0", "Communications Port"}, {65, "/dev/ttyACM0", "CDC"}});
    EnumeratePorts(list);
    // The whole set is compared, not only the count: two ports before and two after, but COM33
    // became COM65.
    EXPECT_TRUE(PortSetChanged()) << "same count, other port";
    // A failed enumeration also counts as a change.
    UsePorts({}, -1);
    EnumeratePorts(list);
    EXPECT_TRUE(PortSetChanged()) << "enumeration failed";
}

TEST_F(PortListTest, FillReselectsTheRememberedPortElseTheFirst) {
    // Items follow the sorted list; the remembered COM33 is found at index 1.
    PortComboFill fill = FillPortCombo(33);
    ASSERT_EQ(fill.items.size(), 2u);
    EXPECT_EQ(fill.items[1].text, "COM33");
    EXPECT_EQ(fill.selectedIndex, 1);
    EXPECT_EQ(fill.selectedPort, 33);

    // A remembered port that is no longer listed falls back to index 0 and its number.
    fill = FillPortCombo(7); // gone since: the first port
    EXPECT_EQ(fill.selectedIndex, 0);
    EXPECT_EQ(fill.selectedPort, 1);
}

TEST_F(PortListTest, WithoutEnumerationEveryPortNumberIsOffered) {
    // On failure every number from 1 to 255 is offered, and the remembered 12 is kept as selected
    // even though nothing confirmed it exists.
    UsePorts({}, -1);
    const PortComboFill fill = FillPortCombo(12);
    ASSERT_EQ(fill.items.size(), 255u);
    EXPECT_EQ(fill.items.front().text, "COM1");
    EXPECT_EQ(fill.items.back().text, "COM255");
    EXPECT_EQ(fill.selectedPort, 12);
    EXPECT_EQ(PortNumbers().size(), 255u);
}

TEST_F(PortListTest, NoPortsSelectNothing) {
    // A successful enumeration that finds nothing differs from a failure: there are no items,
    // index -1 and port 0.
    UsePorts({});
    const PortComboFill fill = FillPortCombo(3);
    EXPECT_TRUE(fill.items.empty());
    EXPECT_EQ(fill.selectedIndex, -1);
    EXPECT_EQ(fill.selectedPort, 0);
    EXPECT_TRUE(PortNumbers().empty());
}

TEST_F(PortListTest, PortNumbersAreTheSortedList) {
    SetPortMap("COM20=/dev/pts/4");
    // The mapped COM20 is merged into the machine's ports in sorted order.
    EXPECT_THAT(PortNumbers(), ElementsAre(1, 20, 33));
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
