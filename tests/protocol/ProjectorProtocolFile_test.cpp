// Projector protocol files: what a file holds after an export, what an import takes from it (older
// key names too), files that are no protocol files, and the line settings of "SERIAL_INFO".

#include "protocol/ProjectorProtocolFile.h"

#include "common/IniFile.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

// Thirteen commands written and read back must be identical, including INI-special characters,
// quotes, and spaces at both ends.
TEST(ProjectorProtocolFile, EveryCommandReadsBackAsItWasShown) {
    TempFolder folder;
    const std::string path = folder.File("PJ-1000.ini");
    ProjectorProtocol written;
    // The serial line text is stored as written and read back unchanged.
    written.serialInfo = "19200,8,1.5,2";
    // Character mode with quotes at both ends, hexadecimal with CR and LF, blanks, nothing at all.
    written.commands = {"\" P W R SP O N \"",
                        "02 50 4F 46 03",
                        "' I 1 '",
                        "CR LF",
                        "",
                        "= ; # [",
                        "A B C 0D",
                        "SP 41",
                        "\" ?",
                        " 41 42 ",
                        "PWR=1",
                        "x",
                        "LAMP?"};
    ASSERT_TRUE(WriteProjectorProtocol(path, written));

    ProjectorProtocol read;
    // Every slot is filled first, so the read must overwrite each one, the empty command included.
    read.commands.fill("stale");
    ASSERT_TRUE(ReadProjectorProtocol(path, read));
    EXPECT_EQ(read.serialInfo, written.serialInfo);
    EXPECT_EQ(read.commands, written.commands);

    // Older programs read the inputs under their old names.
    const IniFile file(path);
    // The command in slot 2 is also readable under INPUT_RGB, and the one in slot 3 under
    // INPUT_VIDEO.
    EXPECT_EQ(file.ReadString("PROJECTOR", "INPUT_RGB", "", 1023), "' I 1 '");
    EXPECT_EQ(file.ReadString("PROJECTOR", "INPUT_VIDEO", "", 1023), "CR LF");
    // The section header is the first thing in the file.
    EXPECT_THAT(ReadFile(path), testing::StartsWith("[PROJECTOR]"));
}

TEST(ProjectorProtocolFile, OlderFilesNameTheFirstInputsRgbAndVideo) {
    TempFolder folder;
    const std::string path = folder.File("old.ini");
    // The section name is in lower case and there is no SERIAL_INFO key, yet the read succeeds and
    // takes kDefaultSerialInfo.
    WriteFile(
        path,
        "[projector]\nPOWER_ON=02 50 4F 4E 03\nINPUT_RGB=02 49 31 03\nINPUT_02=\nINPUT_VIDEO=02 49 32 03\n");
    ProjectorProtocol read;
    ASSERT_TRUE(ReadProjectorProtocol(path, read));
    EXPECT_EQ(read.serialInfo, kDefaultSerialInfo);
    EXPECT_EQ(read.commands[0], "02 50 4F 4E 03");
    EXPECT_EQ(read.commands[2], "02 49 31 03");
    EXPECT_EQ(read.commands[3], "02 49 32 03");
    EXPECT_EQ(read.commands[12], ""); // a key the file lacks clears that command
}

// Reading fails for an INI without a PROJECTOR section and for a missing file; writing fails into
// a folder that does not exist.
TEST(ProjectorProtocolFile, AFileWithoutTheProjectorSectionIsNoProtocolFile) {
    TempFolder folder;
    const std::string other = folder.File("zep.ini");
    WriteFile(other, "[UPDATE]\nINFO=http://example.invalid\n");
    ProjectorProtocol read;
    EXPECT_FALSE(ReadProjectorProtocol(other, read));
    EXPECT_FALSE(ReadProjectorProtocol(folder.File("missing.ini"), read));
    EXPECT_FALSE(WriteProjectorProtocol(folder.File("no-such-folder/p.ini"), read));
}

TEST(ProjectorProtocolFile, SerialInfoSelectsTheListItemsItNames) {
    struct Case {
        const char* text;
        bool complete;
        std::optional<int> baud, dataBits, stopBits, parity;
    };
    // Fields are trimmed and anything after the fourth is ignored. 9600, 19200 and 115200 select
    // baud items 4, 6 and 11, and stop bits 1, 0.5 and 1.5 select 0, 1 and 3. "9601,7,1.50,3" has
    // four fields, so it is complete, but it selects nothing, so "1.50" does not match "1.5".
    // Three fields are incomplete.
    const Case cases[] = {
        {"9600,8,1,0", true, 4, 0, 0, 0},
        {" 19200 , 8 , 1.5 , 2 ", true, 6, 0, 3, 2},
        {"115200,9,0.5,1,extra", true, 11, 1, 1, 1},
        {"9601,7,1.50,3", true, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"9600,8,1", false, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"", false, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const SerialLineChoice line = ParseSerialInfo(c.text);
        EXPECT_EQ(line.complete, c.complete) << c.text;
        EXPECT_EQ(line.baud, c.baud) << c.text;
        EXPECT_EQ(line.dataBits, c.dataBits) << c.text;
        EXPECT_EQ(line.stopBits, c.stopBits) << c.text;
        EXPECT_EQ(line.parity, c.parity) << c.text;
    }
}

// Each part with no selection, or an index outside its list, is written as its default: 9600, 8, 1
// or 0.
TEST(ProjectorProtocolFile, AListWithoutSelectionIsWrittenAsTheDefaultsPart) {
    EXPECT_EQ(FormatSerialInfo(6, 0, 3, 2), "19200,8,1.5,2");
    EXPECT_EQ(FormatSerialInfo(std::nullopt, 1, std::nullopt, std::nullopt), "9600,9,1,0");
    EXPECT_EQ(FormatSerialInfo(14, 0, 0, 5), "9600,8,1,0"); // indexes no list carries
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
