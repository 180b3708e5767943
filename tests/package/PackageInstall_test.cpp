// zep-utility and kavro-wol unpacked into a scratch root, as dpkg would install them under /.

#include "common/ProgramVersion.h"
#include "support/BuildTree.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "utility/Language.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

namespace fs = std::filesystem;

// $ZEP_PACKAGE_DIR, else the packages folder of this build (package_tests.BuildPackages fills it).
fs::path PackageFolder() {
    if (const char* folder = std::getenv("ZEP_PACKAGE_DIR"); folder != nullptr && *folder != '\0') return folder;
    return test::BuildFolder("packages");
}

// The one "<package>_<version>_<arch>.deb" of the project's version.
fs::path PackageFile(const std::string& package) {
    const std::string prefix = package + "_" + kProgramVersion + "_";
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(PackageFolder(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && entry.path().extension() == ".deb") return entry.path();
    }
    return {};
}

// Reads "Key=value" of a desktop entry's [Desktop Entry] group.
std::string DesktopValue(const fs::path& file, const std::string& key) {
    std::ifstream stream(file);
    std::string line;
    while (std::getline(stream, line)) {
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return {};
}

class PackageInstall : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = std::make_unique<testing_support::TempFolder>();
        for (const char* package : {"zep-utility", "kavro-wol"}) {
            const fs::path file = PackageFile(package);
            if (file.empty()) {
                missing_ += std::string(package) + " ";
                continue;
            }
            test::ChildProcess unpack("/usr/bin/dpkg-deb", {"-x", file.string(), root_->path()});
            if (unpack.Wait() != 0) missing_ += std::string(package) + " (" + unpack.Err() + ") ";
        }
    }
    static void TearDownTestSuite() { root_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(missing_.empty()) << "not unpacked from " << PackageFolder() << ": " << missing_
                                      << "(package_tests.BuildPackages builds them)";
    }

    static fs::path Root() { return root_->path(); }
    static std::string InstalledProgram(const std::string& name) { return (Root() / "usr/bin" / name).string(); }

    static std::unique_ptr<testing_support::TempFolder> root_;
    static std::string missing_;
};

std::unique_ptr<testing_support::TempFolder> PackageInstall::root_;
std::string PackageInstall::missing_;

TEST_F(PackageInstall, TheProgramsRunFromTheScratchRoot) {
    test::ChildProcess version(InstalledProgram("zep-cli"), {"--version"});
    ASSERT_EQ(version.Wait(), 0) << version.Err();
    EXPECT_EQ(version.Out(), std::string("zep-cli ") + kProgramVersion + "\n");

    test::ChildProcess help(InstalledProgram("zep-console-sim"), {"--help"});
    ASSERT_EQ(help.Wait(), 0) << help.Err();
    EXPECT_EQ(help.Out().rfind("Usage: zep-console-sim", 0), 0u) << help.Out();
}

// The installed utility finds its language files in share/zep from its own folder.
TEST_F(PackageInstall, TheInstalledUtilityFindsItsLanguageFiles) {
    const QString programFolder = QString::fromStdString(InstalledProgram(""));
    EXPECT_EQ(LanguageFolder(programFolder).toStdString(), (Root() / "usr/share/zep/language/utility/").string());
    EXPECT_EQ(AvailableLanguages(programFolder), (QStringList{"English", "Korean"}));
}

// zep-cli as installed finds the utility's language files in share/zep: set, get, export and
// show --file against the installed simulator, value names in English and Korean.
TEST_F(PackageInstall, TheInstalledCliWorksTheInstalledSimulator) {
    test::ChildProcess simulator(InstalledProgram("zep-console-sim"), {});
    const std::string first = simulator.ReadLine();
    const std::string prefix = "zep-console-sim listening on udp ";
    ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;
    const std::string address = first.substr(prefix.size());

    struct Step {
        std::vector<std::string> arguments;
        std::string out;
    };
    const std::string file = (Root() / "room.cfg").string();
    const std::vector<Step> steps{
        {{"--ip", address, "set", "startup.power_on_state", "start mode #2"},
         "startup.power_on_state  2 (Start mode #2)\n"},
        {{"--ip", address, "--lang", "Korean", "get", "startup.power_on_state"}, "2 (시작 모드 #2)\n"},
        {{"--ip", address, "export", file}, "settings saved to " + file + "\n"},
        {{"show", "startup.power_on_state", "--file", file}, "startup.power_on_state  2 (Start mode #2)\n"},
        {{"--ip", address, "diff", file, "--lang", "Korean"}, ""},
    };
    for (const Step& step : steps) {
        test::ChildProcess cli(InstalledProgram("zep-cli"), step.arguments);
        EXPECT_EQ(cli.Wait(), 0) << step.arguments[2] << ": " << cli.Err();
        if (!step.out.empty()) {
            EXPECT_EQ(cli.Out(), step.out) << step.arguments[2];
        }
    }
    simulator.Write("quit\n");
    EXPECT_EQ(simulator.Wait(), 0);
}

// The installed utility starts from the scratch root, connects to the installed simulator, finds its
// language files and font there, and leaves a picture of every page.
TEST_F(PackageInstall, TheInstalledUtilityConnectsAndShowsEveryPage) {
    test::ChildProcess simulator(InstalledProgram("zep-console-sim"), {});
    const std::string first = simulator.ReadLine();
    const std::string address = first.substr(first.rfind(' ') + 1);
    ASSERT_EQ(address.rfind("127.0.0.1:", 0), 0u) << first;

    setenv("ZEP_DATA_ROOT", (Root() / "data").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Its own runtime folder (mkdtemp made the root 0700): a utility already running for this user,
    // another clone's tests or a developer's window, would otherwise take the address and this one end.
    setenv("XDG_RUNTIME_DIR", Root().c_str(), 1);
    const std::string pictures = (Root() / "pages").string();
    test::ChildProcess utility(InstalledProgram("zep"), {"--screenshots=" + pictures, "/ip=" + address});
    EXPECT_EQ(utility.Wait(), 0) << utility.Err();
    EXPECT_NE(utility.Out().find("saved 18 of 18 page pictures"), std::string::npos) << utility.Out();
    EXPECT_EQ(utility.Err().find("language"), std::string::npos) << utility.Err();
    EXPECT_TRUE(fs::exists(pictures + "/zep (01).png"));
    simulator.Write("quit\n");
    EXPECT_EQ(simulator.Wait(), 0);
}

TEST_F(PackageInstall, EveryProgramHasAManPage) {
    int programs = 0;
    for (const fs::directory_entry& program : fs::directory_iterator(Root() / "usr/bin")) {
        ++programs;
        const std::string name = program.path().filename().string();
        EXPECT_TRUE(fs::is_regular_file(Root() / "usr/share/man/man1" / (name + ".1.gz"))) << name;
    }
    EXPECT_EQ(programs, 4); // zep, zep-cli, zep-console-sim, kavro-wol
}

// A menu entry that starts a program the packages do not have, or shows an icon they do not
// install, is the typical packaging fault.
TEST_F(PackageInstall, EveryDesktopEntryStartsAnInstalledProgramAndHasItsIconInEverySize) {
    int entries = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(Root() / "usr/share/applications")) {
        ++entries;
        const std::string exec = DesktopValue(entry.path(), "Exec");
        const std::string icon = DesktopValue(entry.path(), "Icon");
        EXPECT_TRUE(fs::is_regular_file(Root() / "usr/bin" / exec.substr(0, exec.find(' ')))) << entry.path() << exec;
        const fs::path theme = Root() / "usr/share/icons/hicolor";
        EXPECT_TRUE(fs::is_regular_file(theme / "scalable/apps" / (icon + ".svg"))) << icon;
        for (const char* size : {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256"}) {
            EXPECT_TRUE(fs::is_regular_file(theme / size / "apps" / (icon + ".png"))) << icon << " " << size;
        }
    }
    EXPECT_EQ(entries, 2);
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
