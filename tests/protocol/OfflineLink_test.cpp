// The offline link: a configuration file's header read back into the link information, its
// settings into the image, a refused file leaving the link as it was, and frames that go nowhere.

#include "protocol/OfflineLink.h"

#include "protocol/ConsoleFunctions.h"
#include "protocol/FrameCodec.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

// One header line and what parsing it must give: the unit name and four version bytes. A null name
// means parsing must fail.
struct HeaderCase {
    const char* line;
    const char* name; // null: not a header
    std::array<uint8_t, 4> version;
};
// Lets gtest print a failing case as its line rather than as raw struct bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.line; }

class HeaderTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderTest, ReadsTheUnitAndFirmwareOfAHeaderLine) {
    const std::optional<ConfigurationHeaderFields> fields = ParseConfigurationHeader(GetParam().line);
    if (GetParam().name == nullptr) {
        EXPECT_FALSE(fields.has_value());
        return;
    }
    ASSERT_TRUE(fields.has_value());
    EXPECT_EQ(fields->unitNameUtf8, GetParam().name);
    EXPECT_EQ(fields->version, GetParam().version);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HeaderTest,
    testing::Values(HeaderCase{"/* ZEP-SIM-v2.3.9.3 Configuration File */\r\n", "ZEP-SIM", {2, 3, 9, 3}},
                    HeaderCase{"/* ZEP-v2-v1.10.0.255 Configuration File */", "ZEP-v2", {1, 10, 0, 255}},
                    HeaderCase{"/* 강의실-v0.0.0.1 Configuration File */\n", "강의실", {0, 0, 0, 1}},
                    HeaderCase{"/* -v2.3.9.3 Configuration File */", nullptr, {}},          // no unit
                    HeaderCase{"/* ZEP-SIM-v2.3.9 Configuration File */", nullptr, {}},     // three parts
                    HeaderCase{"/* ZEP-SIM-v2.3.9.256 Configuration File */", nullptr, {}}, // not a byte
                    HeaderCase{"/* ZEP-SIM-v2.3.9.3x Configuration File */", nullptr, {}},
                    HeaderCase{"/* ZEP-SIM-v2.3.9.3 */", nullptr, {}},
                    HeaderCase{":100000000102030405060708090A0B0C0D0E0F1068", nullptr, {}}));

// Round trip: the header written from a LinkInformation parses back to the same first unit name
// and version1.
TEST(HeaderTest, WhatTheExportWritesReadsBack) {
    LinkInformation info{};
    // Copies 8 characters with no terminator; info{} zeroed the rest of name1, which ends the
    // name.
    std::copy_n(u"ZEP-1000", 8, info.name1);
    const uint8_t version[4] = {2, 3, 9, 3};
    std::copy_n(version, 4, info.version1);
    const std::optional<ConfigurationHeaderFields> fields = ParseConfigurationHeader(ConfigurationHeader(info));
    ASSERT_TRUE(fields.has_value());
    EXPECT_EQ(fields->unitNameUtf8, FirstUnitNameUtf8(info));
    EXPECT_THAT(fields->version, testing::ElementsAre(2, 3, 9, 3));
}

class OfflineLinkTest : public testing::Test {
protected:
    std::string SaveFile(const char* name, const SettingsImage& image) {
        LinkInformation info{};
        std::copy_n(u"ZEP-SIM", 7, info.name1);
        const uint8_t version[4] = {2, 3, 9, 3};
        std::copy_n(version, 4, info.version1);
        const std::string path = folder.File(name);
        EXPECT_TRUE(WriteConfigurationFile(path, BuildConfigurationText(info, image)));
        return path;
    }
    testing_support::TempFolder folder;
    OfflineLink link;
};

TEST_F(OfflineLinkTest, AnOpenedFileIsAConsoleReadCompletely) {
    SettingsImage image{};
    image[16 + 1] = 0x5A; // console address 0x001
    ASSERT_EQ(link.Open(SaveFile("room.cfg", image), 0x84).status, ConfigReadStatus::Applied);
    // An applied file gives the link the header's name and version and sets readAllComplete, so
    // ConsoleFunctions sees a fully read console.
    EXPECT_EQ(link.linkInfo.address, 0x11);
    EXPECT_EQ(FirstUnitNameUtf8(link.linkInfo), "ZEP-SIM");
    EXPECT_THAT(link.linkInfo.version1, testing::ElementsAre(2, 3, 9, 3));
    EXPECT_EQ(int{link.linkInfo.readAllComplete}, 1); // a copy: the field is packed
    EXPECT_EQ(link.image[16 + 1], 0x5A);

    ConsoleFunctions function;
    function.SetSerialLink(&link);
    EXPECT_TRUE(function.IsDeviceReady());
    EXPECT_EQ(function.ModelCode(), 36); // the chosen model byte
    EXPECT_EQ(function.ConnectedPortNumber(), 0);
    // Writes are reported as sent, as a connected console's are, and go nowhere.
    EXPECT_EQ(function.WriteImageRange(16, 17, 1, kRequestTimeoutMs), 1);
    EXPECT_EQ(function.SendHello(), 1);
    // Each of the two writes above counts as one dropped frame.
    EXPECT_EQ(link.DroppedFrames(), 2u);
}

TEST_F(OfflineLinkTest, ARefusedFileLeavesTheLinkAsItWas) {
    SettingsImage image{};
    image[16 + 1] = 0x5A;
    // A good file is applied first and its image kept, so every refused open below can be checked
    // against it.
    ASSERT_EQ(link.Open(SaveFile("good.cfg", image), 0x01).status, ConfigReadStatus::Applied);
    const SettingsImage before = link.image;

    const std::string damaged = folder.File("damaged.cfg");
    testing_support::WriteFile(damaged, "/* ZEP-SIM-v2.3.9.3 Configuration File */\r\n:0100010000FF\r\n");
    const ConfigReadResult read = link.Open(damaged, 0x84);
    EXPECT_EQ(read.status, ConfigReadStatus::Damaged);
    EXPECT_EQ(read.badLine, 2u);
    const std::string headerless = folder.File("headerless.cfg");
    testing_support::WriteFile(headerless, "\r\n:010001007787\r\n:00000001FF\r\n");
    EXPECT_EQ(link.Open(headerless, 0x84).status, ConfigReadStatus::WrongDevice); // names no unit
    const std::string noUnit = folder.File("nounit.cfg");
    testing_support::WriteFile(noUnit, "; notes\r\n:010001007787\r\n:00000001FF\r\n");
    EXPECT_EQ(link.Open(noUnit, 0x84).status, ConfigReadStatus::WrongDevice);
    // A file that does not exist is Unreadable rather than WrongDevice.
    EXPECT_EQ(link.Open(folder.File("missing.cfg"), 0x84).status, ConfigReadStatus::Unreadable);

    // No refused open touched the image or the unit name.
    EXPECT_EQ(link.image, before);
    EXPECT_EQ(FirstUnitNameUtf8(link.linkInfo), "ZEP-SIM");
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
