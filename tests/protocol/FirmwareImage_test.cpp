// The firmware image: its version from the file name, reading it, and the blocks the upload sends.

#include "protocol/FirmwareImage.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using testing_support::TempFolder;
using testing_support::WriteFile;

// One byte per field with major on top, so Version(2, 4, 0, 1) is 0x02040001.
constexpr uint32_t Version(uint8_t major, uint8_t minor, uint8_t build, uint8_t revision) {
    return (uint32_t{major} << 24) | (uint32_t{minor} << 16) | (uint32_t{build} << 8) | revision;
}

// Only the text after the last '/' or '\\' and then after its last lowercase v is read; a field
// ends at a dot or after two digits, digits past the fourth field are dropped, other characters
// are passed over so "4-rc1" reads as 41, and an empty field reads as 0.
TEST(FirmwareVersionTest, VersionComesFromTheTextAfterTheLastLowerCaseVOfTheFileName) {
    struct Case {
        const char* path;
        uint32_t version;
    } cases[] = {
        {"KAVROH.MODULE_v2.4.0.1.bin", Version(2, 4, 0, 1)},
        {"VELMOR.ZEP_v2.3.10.5.bin", Version(2, 3, 10, 5)},
        // A field takes two digits; the third opens the next field.
        {"VELMOR.ZEP_v2.3.105.bin", Version(2, 3, 10, 5)},
        {"x_v1.0.1203", Version(1, 0, 12, 3)},
        {"x_v1.0.12345", Version(1, 0, 12, 34)},
        {"x_v123456789", Version(12, 34, 56, 78)},
        {"x_v2..4", Version(2, 0, 4, 0)},
        {"x_v2.4-rc1.bin", Version(2, 41, 0, 0)},
        {"VELMOR.ZEP_V2.4.0.1.bin", 0},
        {"VELMOR.ZEP.bin", 0},
        {"", 0},
        // Only the file name counts: a "v" in a folder name says nothing.
        {"/home/dave/firmware/v9.9.9.9/VELMOR.ZEP.bin", 0},
        {"/srv/v9/VELMOR.ZEP_v2.4.0.0.bin", Version(2, 4, 0, 0)},
        {"C:\\v7\\VELMOR.ZEP.bin", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(FirmwareVersionFromFileName(c.path), c.version) << c.path;
}

TEST(FirmwareVersionTest, DataResetNoticeWhenExactlyOneVersionIsBelow2391) {
    EXPECT_TRUE(NeedsDataResetNotice(Version(2, 3, 9, 0), Version(2, 3, 9, 1)));
    EXPECT_TRUE(NeedsDataResetNotice(Version(2, 4, 0, 0), Version(2, 0, 0, 0)));
    EXPECT_TRUE(NeedsDataResetNotice(Version(2, 4, 0, 0), 0)); // no version in the name counts as below
    EXPECT_FALSE(NeedsDataResetNotice(Version(2, 3, 9, 1), Version(2, 4, 0, 0)));
    EXPECT_FALSE(NeedsDataResetNotice(Version(2, 0, 0, 0), Version(2, 3, 8, 99)));
}

// 1000 bytes make four 256-byte blocks, the last partly filled; the i * 31 pattern makes any
// shifted byte show.
TEST(FirmwareImageTest, LoadReadsTheWholeFileWithTheVersionOfItsName) {
    TempFolder folder;
    std::string bytes(1000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31);
    const std::string path = folder.File("VELMOR.ZEP_v2.4.0.1.bin");
    WriteFile(path, bytes);

    FirmwareImage image;
    EXPECT_EQ(image.Load(path), 1000u);
    EXPECT_EQ(std::string(image.data().begin(), image.data().end()), bytes);
    EXPECT_EQ(image.version(), Version(2, 4, 0, 1));
    EXPECT_EQ(image.BlockCount(), 4u);
}

// Each refused file is tried right after a good 10-byte load, so the failure must clear that
// image: an empty file, a file that does not exist and 101 bytes over the limit of 100 all give 0.
TEST(FirmwareImageTest, AFailedLoadLeavesNoImage) {
    TempFolder folder;
    WriteFile(folder.File("good_v1.bin"), std::string(10, 'x'));
    WriteFile(folder.File("empty_v2.bin"), "");
    WriteFile(folder.File("big_v3.bin"), std::string(101, 'x'));

    FirmwareImage image;
    for (const char* name : {"empty_v2.bin", "missing_v4.bin", "big_v3.bin"}) {
        ASSERT_EQ(image.Load(folder.File("good_v1.bin"), 100), 10u);
        EXPECT_EQ(image.Load(folder.File(name), 100), 0u) << name;
        EXPECT_TRUE(image.empty()) << name;
        EXPECT_EQ(image.size(), 0u) << name;
        EXPECT_EQ(image.version(), 0u) << name;
    }
    EXPECT_EQ(image.Load(folder.path()), 0u); // a folder is no image
}

// Block takes any byte offset, not only a multiple of 256, and returns up to 256 bytes from there:
// 500 leaves 100 of 600, and 600 or a far offset such as 0xFFFFFF00 gives an empty span.
TEST(FirmwareImageTest, BlocksAre256BytesAndTheLastOneHoldsTheRest) {
    TempFolder folder;
    std::string bytes(600, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
    WriteFile(folder.File("fw_v1.bin"), bytes);
    FirmwareImage image;
    ASSERT_EQ(image.Load(folder.File("fw_v1.bin")), 600u);

    EXPECT_EQ(image.BlockCount(), 3u);
    struct Case {
        uint32_t offset;
        size_t size;
    } cases[] = {{0, 256}, {256, 256}, {512, 88}, {300, 256}, {500, 100}, {599, 1}, {600, 0}, {0xFFFFFF00u, 0}};
    for (const Case& c : cases) {
        const std::span<const uint8_t> block = image.Block(c.offset);
        ASSERT_EQ(block.size(), c.size) << "offset " << c.offset;
        if (!block.empty()) {
            // A non-empty block points into the image's own bytes, not into a copy.
            EXPECT_EQ(block.data(), image.data().data() + c.offset);
        }
    }

    // 1024 is an exact multiple of 256, so there are four blocks and no empty fifth one.
    WriteFile(folder.File("fw_v2.bin"), std::string(1024, 'x'));
    ASSERT_EQ(image.Load(folder.File("fw_v2.bin")), 1024u);
    EXPECT_EQ(image.BlockCount(), 4u);
    EXPECT_EQ(image.Block(768).size(), 256u);
    EXPECT_TRUE(image.Block(1024).empty());
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
