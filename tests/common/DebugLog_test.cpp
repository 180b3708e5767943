/*
 * Tests the debug log. The fixture switches logging on and collects each write the sink receives
 * into a vector. The tests check five things: the time stamp put before a message, the on/off
 * switch and the count each call returns, the cut of long messages at kDebugLogMaxChars, that a
 * cut never splits a UTF-8 character, and that writes from several threads arrive whole. TearDown
 * removes the sink and switches logging off, so later tests see the log off again.
 */
#include "common/DebugLog.h"

#include <gtest/gtest.h>

#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

class DebugLogTest : public testing::Test {
protected:
    void SetUp() override {
        SetDebugLogEnabled(true);
        SetDebugLogSink([this](std::string_view text) {
            // The lock is needed because the threads test calls this sink from four threads at
            // once.
            std::lock_guard guard(lock);
            writes.emplace_back(text);
        });
    }
    void TearDown() override {
        SetDebugLogSink(nullptr);
        SetDebugLogEnabled(false);
    }
    std::mutex lock;
    std::vector<std::string> writes;
};

TEST_F(DebugLogTest, WritesTheFormattedTextBehindATimeStamp) {
    EXPECT_EQ(DebugLog(true, "OnRxTimeout = 0x%.2X\n", 0x10), 1);
    ASSERT_EQ(writes.size(), 1u);
    // A first argument of true puts a stamp of the form <hh:mm:ss.mmm> before the text; "%.2X" of
    // 0x10 gives "10".
    EXPECT_TRUE(std::regex_match(writes[0], std::regex(R"(<\d\d:\d\d:\d\d\.\d\d\d>OnRxTimeout = 0x10\n)")))
        << writes[0];
    // With false the text arrives bare, with no stamp.
    DebugLog(false, "%s", "plain");
    EXPECT_EQ(writes[1], "plain");
}

TEST_F(DebugLogTest, OffWritesNothingAndANullFormatOnlyReports) {
    // While logging is on, a null format writes nothing but the call still returns 1.
    EXPECT_EQ(DebugLog(false, nullptr), 1);
    SetDebugLogEnabled(false);
    // Once logging is off, every call returns 0 and the sink gets nothing.
    EXPECT_EQ(DebugLog(true, "%d", 5), 0);
    EXPECT_EQ(DebugLog(false, nullptr), 0);
    EXPECT_TRUE(writes.empty());
}

TEST_F(DebugLogTest, ALongMessageIsCutNotSplit) {
    const std::string longText(10000, 'x');
    DebugLog(false, "%s", longText.c_str());
    ASSERT_EQ(writes.size(), 1u);
    // Ten thousand characters give one write of exactly kDebugLogMaxChars, not several writes.
    EXPECT_EQ(writes[0].size(), kDebugLogMaxChars);
}

TEST_F(DebugLogTest, TheCutNeverLeavesHalfACharacter) {
    std::string text(kDebugLogMaxChars - 1, 'x');
    text += "\xEB\x82\x98"; // a three-byte character straddling the limit
    DebugLog(false, "%s", text.c_str());
    ASSERT_EQ(writes.size(), 1u);
    // The text is kDebugLogMaxChars + 2 bytes, and the three-byte character starts at index
    // kDebugLogMaxChars - 1, so only one of its bytes would fit; the whole character is dropped,
    // leaving kDebugLogMaxChars - 1.
    EXPECT_EQ(writes[0].size(), kDebugLogMaxChars - 1);
}

TEST_F(DebugLogTest, CallsFromManyThreadsNeverMix) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            const std::string line(200, static_cast<char>('a' + t));
            for (int i = 0; i < 200; ++i) DebugLog(true, "%s\n", line.c_str());
        });
    }
    for (auto& thread : threads) thread.join();
    // Four threads writing 200 lines each gives 800 writes.
    ASSERT_EQ(writes.size(), 800u);
    for (const std::string& write : writes) {
        // The stamp is dropped up to '>'. The body must be 200 copies of one letter plus a
        // newline, so a write that mixed two threads fails.
        const std::string body = write.substr(write.find('>') + 1);
        EXPECT_EQ(body, std::string(200, body[0]) + "\n");
    }
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
