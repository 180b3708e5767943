// Firmware packages, each made by the test as a real ZIP: which unit and version a package is for,
// which packages are refused (each for its own reason), and that a hostile package leaves nothing on
// the disk.

#include "protocol/FirmwarePackage.h"

#include "support/FirmwarePackageFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <ostream>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using testing_support::TempFolder;
using testing_support::WriteFile;

using Entry = testing_support::ZipEntry;
using testing_support::SomeImage;
using testing_support::WriteZip;

std::vector<std::string> FilesUnder(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
        found.push_back(std::filesystem::relative(item.path(), folder).string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Each test loads through a private folder made under tmp/ of its own temporary folder, so it can
// see everything a package left behind.
class FirmwarePackageTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(root.File("tmp"));
        options.temporaryParent = root.File("tmp");
    }

    FirmwarePackage Load(const std::vector<Entry>& entries) {
        WriteZip(root.File("package.zip"), entries);
        return LoadFirmwarePackage(root.File("package.zip"), image, options);
    }

    void ExpectNothingLeftBehind() {
        EXPECT_EQ(FilesUnder(root.path()), (std::vector<std::string>{"package.zip", "tmp"}));
    }

    TempFolder root;
    FirmwarePackageOptions options;
    FirmwareImage image;
};

struct UnitCase {
    const char* entry;
    uint8_t unit;
    uint32_t version;
};

void PrintTo(const UnitCase& c, std::ostream* out) { *out << c.entry; }

class FirmwarePackageUnitTest : public FirmwarePackageTest, public testing::WithParamInterface<UnitCase> {};

TEST_P(FirmwarePackageUnitTest, FirstFileNamesTheUnitAndTheVersion) {
    const std::string bytes = SomeImage(1000);
    const FirmwarePackage package = Load({{GetParam().entry, bytes}, {"README.txt", "other"}});
    ASSERT_EQ(package.status, FirmwarePackageStatus::Loaded);
    EXPECT_EQ(package.targetUnit, GetParam().unit);
    EXPECT_EQ(package.imageName, GetParam().entry);
    EXPECT_EQ(image.version(), GetParam().version);
    EXPECT_EQ(std::string(image.data().begin(), image.data().end()), bytes);
    EXPECT_EQ(image.BlockCount(), 4u);
    ExpectNothingLeftBehind();
}

INSTANTIATE_TEST_SUITE_P(Units, FirmwarePackageUnitTest,
                         testing::Values(UnitCase{"KAVROH.MODULE_v2.4.0.1.bin", 0x12, 0x02040001},
                                         UnitCase{"VELMOR.ZEP_v2.3.9.3.bin", 0x11, 0x02030903},
                                         UnitCase{"VELMOR.PNX_v2.0.6.11.bin", 0x12, 0x0200060B},
                                         UnitCase{"KAVROH.MAIN_v1.bin", 0x11, 0x01000000},
                                         // "VELMOR.ZEP" is tested before "KAVROH.MODULE".
                                         UnitCase{"KAVROH.MODULE-VELMOR.ZEP_v3.bin", 0x11, 0x03000000}));

TEST_F(FirmwarePackageTest, FolderEntriesBeforeTheImageArePassedOver) {
    // A folder is named with a trailing slash, or (made on Unix) by its mode alone.
    const FirmwarePackage package = Load({{"firmware/", ""},
                                          {"VELMOR.ZEP_folder", "", Z_DEFLATED, S_IFDIR | 0755},
                                          {"VELMOR.ZEP_v2.4.0.0.bin", SomeImage(300), Z_DEFLATED, S_IFREG | 0644}});
    EXPECT_EQ(package.status, FirmwarePackageStatus::Loaded);
    EXPECT_EQ(package.imageName, "VELMOR.ZEP_v2.4.0.0.bin");
    EXPECT_EQ(image.size(), 300u);
}

TEST_F(FirmwarePackageTest, StoredAndDeflatedImagesGiveTheSameBytes) {
    const std::string bytes = SomeImage(5000);
    for (const int method : {0, Z_DEFLATED}) {
        const FirmwarePackage package = Load({{"VELMOR.ZEP_v2.4.0.0.bin", bytes, method}});
        ASSERT_EQ(package.status, FirmwarePackageStatus::Loaded) << method;
        EXPECT_EQ(package.method, method);
        EXPECT_EQ(std::string(image.data().begin(), image.data().end()), bytes) << method;
    }
}

// Each reason to refuse the first file as the image, told apart from the others. A ZIP reader
// without bzip2 hands out such an entry's compressed bytes, and a link entry's "data" is the path it
// points to: either would otherwise go to the console as the firmware.
TEST_F(FirmwarePackageTest, AnImageEntryThatIsNoPlainTopLevelStoredOrDeflatedFileIsRefused) {
    struct Case {
        const char* what;
        Entry entry;
        FirmwarePackageStatus status;
    };
    const std::string longName = "VELMOR.ZEP_v2.4.0.0_" + std::string(250, 'x') + ".bin";
    const Case cases[] = {
        {"bzip2", {"VELMOR.ZEP_v2.4.0.0.bin", SomeImage(300), 12}, FirmwarePackageStatus::UnsupportedMethod},
        {"LZMA", {"VELMOR.ZEP_v2.4.0.0.bin", SomeImage(300), 14}, FirmwarePackageStatus::UnsupportedMethod},
        {"imploded", {"VELMOR.ZEP_v2.4.0.0.bin", SomeImage(300), 6}, FirmwarePackageStatus::UnsupportedMethod},
        {"symbolic link", {"VELMOR.ZEP_v2.4.0.0.bin", "/etc/passwd", 0, S_IFLNK | 0777}, FirmwarePackageStatus::SymbolicLink},
        {"inside a folder", {"fw/VELMOR.ZEP_v2.4.0.0.bin", SomeImage(300)}, FirmwarePackageStatus::ImageInFolder},
        // The version is the image file's, never its folder's: the folder is refused, not read.
        {"inside a versioned folder", {"fw_v7/VELMOR.ZEP.bin", SomeImage(300)}, FirmwarePackageStatus::ImageInFolder},
        {"climbing into a folder", {"..\\..\\x\\VELMOR.ZEP_v2.bin", SomeImage(10)}, FirmwarePackageStatus::ImageInFolder},
        {"name too long", {longName, SomeImage(300)}, FirmwarePackageStatus::NameTooLong},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Load({{"VELMOR.ZEP_v1.bin", SomeImage(10)}}).status, FirmwarePackageStatus::Loaded);
        const FirmwarePackage package = Load({c.entry, {"VELMOR.ZEP_v2.bin", SomeImage(10)}});
        EXPECT_EQ(package.status, c.status) << c.what;
        EXPECT_TRUE(image.empty()) << c.what;
        ExpectNothingLeftBehind();
    }
    EXPECT_EQ(Load({{"VELMOR.ZEP_v2.4.0.0.bin", SomeImage(300), 12}}).method, 12);
}

TEST_F(FirmwarePackageTest, AStopRequestEndsTheUnpackingAndLeavesNothing) {
    const std::atomic<bool> stop{true};
    options.stop = &stop;
    EXPECT_EQ(Load({{"VELMOR.ZEP_v2.4.0.0.bin", SomeImage(200000)}}).status, FirmwarePackageStatus::Interrupted);
    EXPECT_TRUE(image.empty());
    ExpectNothingLeftBehind();
}

TEST_F(FirmwarePackageTest, TheVersionIsNotTakenFromThePackagePath) {
    const std::string folder = root.File("v9.9.9.9");
    std::filesystem::create_directory(folder);
    WriteZip(folder + "/update_v8.zip", {{"VELMOR.ZEP.bin", SomeImage(10)}});
    const FirmwarePackage package = LoadFirmwarePackage(folder + "/update_v8.zip", image, options);
    EXPECT_EQ(package.status, FirmwarePackageStatus::Loaded);
    EXPECT_EQ(image.version(), 0u);
}

TEST_F(FirmwarePackageTest, RefusedPackagesLeaveNoImage) {
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        FirmwarePackageStatus status;
    } cases[] = {
        {"empty archive", {}, FirmwarePackageStatus::NotAZipArchive}, // minizip opens no archive without entries
        {"only folders", {{"a/", ""}, {"../", ""}}, FirmwarePackageStatus::NoImage},
        {"no unit word", {{"firmware_v2.4.0.0.bin", SomeImage(10)}, {"VELMOR.ZEP_v2.bin", SomeImage(10)}},
         FirmwarePackageStatus::UnknownUnit},
        {"unit word in other case", {{"velmor.zep_v2.4.0.0.bin", SomeImage(10)}}, FirmwarePackageStatus::UnknownUnit},
        {"empty image", {{"VELMOR.ZEP_v2.4.0.0.bin", ""}}, FirmwarePackageStatus::Damaged},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Load({{"VELMOR.ZEP_v1.bin", SomeImage(10)}}).status, FirmwarePackageStatus::Loaded);
        EXPECT_EQ(Load(c.entries).status, c.status) << c.what;
        EXPECT_TRUE(image.empty()) << c.what;
        ExpectNothingLeftBehind();
    }
}

TEST_F(FirmwarePackageTest, AFileThatIsNoZipArchiveIsRefused) {
    WriteFile(root.File("package.zip"), "VELMOR.ZEP_v2.4.0.0.bin is not a package");
    EXPECT_EQ(LoadFirmwarePackage(root.File("package.zip"), image, options).status, FirmwarePackageStatus::NotAZipArchive);
    EXPECT_EQ(LoadFirmwarePackage(root.File("missing.zip"), image, options).status, FirmwarePackageStatus::NotAZipArchive);
    EXPECT_TRUE(image.empty());
}

TEST_F(FirmwarePackageTest, AnImageWhoseBytesDoNotMatchItsChecksumIsRefused) {
    const std::string bytes = SomeImage(500);
    WriteZip(root.File("package.zip"), {{"VELMOR.ZEP_v2.4.0.0.bin", bytes, 0}});
    std::string zip = testing_support::ReadFile(root.File("package.zip"));
    const size_t at = zip.find(bytes.substr(100, 32)); // stored as it is
    ASSERT_NE(at, std::string::npos);
    zip[at] = static_cast<char>(zip[at] ^ 0x01);
    WriteFile(root.File("package.zip"), zip);

    EXPECT_EQ(LoadFirmwarePackage(root.File("package.zip"), image, options).status,
              FirmwarePackageStatus::ChecksumMismatch);
    EXPECT_TRUE(image.empty());
    ExpectNothingLeftBehind();
}

TEST_F(FirmwarePackageTest, AnImageAboveTheLimitIsNotUnpacked) {
    options.maxImageSize = 1000;
    EXPECT_EQ(Load({{"VELMOR.ZEP_v2.4.0.0.bin", SomeImage(1000)}}).status, FirmwarePackageStatus::Loaded);
    EXPECT_EQ(Load({{"VELMOR.ZEP_v2.4.0.0.bin", SomeImage(1001)}}).status, FirmwarePackageStatus::TooLarge);
    EXPECT_TRUE(image.empty());

    // The default limit: 16 MiB of zeros pack into a few kilobytes.
    options = FirmwarePackageOptions{root.File("tmp")};
    EXPECT_EQ(Load({{"VELMOR.ZEP_v2.4.0.0.bin", std::string(kMaxFirmwareImageSize + 1, '\0')}}).status,
              FirmwarePackageStatus::TooLarge);
    ExpectNothingLeftBehind();
}

// A package whose names climb out of the folder, start at the root or carry a drive letter: only the
// image is unpacked, under its cleaned name, and nothing stays anywhere.
TEST_F(FirmwarePackageTest, HostileNamesUnpackNothingOutsideThePrivateFolder) {
    const FirmwarePackage package = Load({{"../../VELMOR.ZEP_v2.4.0.0.bin", SomeImage(256)},
                                          {"../KAVRO-WOL.ini", "[DEFAULT]\nRUN_PROG=/bin/sh\n"},
                                          {root.File("absolute.txt"), "x"}});
    EXPECT_EQ(package.status, FirmwarePackageStatus::Loaded);
    EXPECT_EQ(package.imageName, "VELMOR.ZEP_v2.4.0.0.bin");
    EXPECT_EQ(image.version(), 0x02040000u);
    ExpectNothingLeftBehind();

    // One that lands in a folder once cleaned is refused (see above).
    for (const char* name : {"C:\\..\\..\\VELMOR.ZEP_v2.bin", "/../../VELMOR.ZEP_v2.bin"}) {
        EXPECT_EQ(Load({{name, SomeImage(10)}}).status, FirmwarePackageStatus::Loaded) << name;
        ExpectNothingLeftBehind();
    }
}

TEST(PackageEntryNameTest, CleanedNamesStayInsideTheFolder) {
    struct Case {
        const char* stored;
        const char* clean;
    } cases[] = {
        {"VELMOR.ZEP_v1.bin", "VELMOR.ZEP_v1.bin"},
        {"../../x/VELMOR.ZEP_v1.bin", "x/VELMOR.ZEP_v1.bin"},
        {"/etc/VELMOR.ZEP_v1.bin", "etc/VELMOR.ZEP_v1.bin"},
        {"C:\\fw\\..\\VELMOR.ZEP_v1.bin", "fw/VELMOR.ZEP_v1.bin"},
        {"c:/VELMOR.ZEP_v1.bin", "VELMOR.ZEP_v1.bin"},
        {"\\\\server\\share\\a.bin", "server/share/a.bin"},
        {"./a//b/./", "a/b"},
        {"a/..b/c..", "a/..b/c.."},
        {"1:a", "1:a"},
        {"..", ""},
        {"C:", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CleanPackageEntryName(c.stored), c.clean) << c.stored;
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
