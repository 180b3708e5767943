/*
 * Tests the simulator's console memory. A write running past kSize keeps only the bytes inside,
 * and a read there pads with zeros. A full image saved to a text state file loads back byte for
 * byte. A malformed file makes Load fail with a message and leaves the earlier contents in place.
 */
#include "simulator/ConsoleMemory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace zep::sim {
namespace {
namespace ZEP_UNITY_ID {

// The process id keeps parallel test runs from sharing one file in the temporary directory.
std::string TemporaryPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("zep-sim-") + std::to_string(getpid()) + name))
        .string();
}

TEST(ConsoleMemory, ReadsBeyondTheMemoryAsZeroAndDropsWritesThere) {
    ConsoleMemory memory;
    const uint8_t bytes[] = {1, 2, 3};
    memory.Write(ConsoleMemory::kSize - 1, bytes, 3);
    EXPECT_EQ(memory.Read(ConsoleMemory::kSize - 1, 3), (std::vector<uint8_t>{1, 0, 0}));
}

TEST(ConsoleMemory, StateFileKeepsEveryByte) {
    ConsoleMemory memory;
    std::vector<uint8_t> pattern(ConsoleMemory::kSize, 0);
    // Every seventh byte gets a nonzero count that wraps at 256, so a dropped or shifted byte
    // changes the loaded snapshot.
    for (size_t i = 0; i < pattern.size(); i += 7) pattern[i] = static_cast<uint8_t>(i / 7 + 1);
    memory.Restore(pattern);
    const std::string path = TemporaryPath("state.txt");
    std::string error;
    ASSERT_TRUE(memory.Save(path, error)) << error;
    ConsoleMemory loaded;
    ASSERT_TRUE(loaded.Load(path, error)) << error;
    EXPECT_EQ(loaded.Snapshot(), pattern);
    std::remove(path.c_str());
}

TEST(ConsoleMemory, MalformedStateFileIsRefusedAndLeavesTheMemoryAlone) {
    const std::string path = TemporaryPath("bad.txt");
    // Each file holds a comment line followed by one bad line. The 0x42 written at address 0 must
    // survive every failed Load.
    for (const char* text : {"0010: 01 02 ZZ\n", "nonsense\n", "9000: 01\n", "4FFF: 01 02\n"}) {
        std::ofstream(path) << "# comment\n" << text;
        ConsoleMemory memory;
        const uint8_t byte = 0x42;
        memory.Write(0, &byte, 1);
        std::string error;
        EXPECT_FALSE(memory.Load(path, error)) << text;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(memory.Read(0, 1).front(), 0x42) << text;
    }
    std::remove(path.c_str());
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::sim
