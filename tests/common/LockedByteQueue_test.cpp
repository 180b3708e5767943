/*
 * Tests a byte queue that is appended to at the back and emptied from the front, by Consume or by
 * a ParseFront callback that reports how many bytes it took. Its storage is null until first
 * needed, grows in whole kAllocationStep steps and never shrinks. The last test runs a producer
 * that keeps appending, and forcing reallocations, while the consumer parses in place.
 */
#include "common/LockedByteQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

constexpr uint32_t kStep = LockedByteQueue::kAllocationStep;

// Copies the held bytes into a string for easy comparison; an empty queue gives "".
std::string Held(const LockedByteQueue& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}

TEST(LockedByteQueue, ConsumeRemovesAtMostWhatIsHeld) {
    LockedByteQueue buffer;
    EXPECT_EQ(buffer.Consume(10), 0u); // fresh, nothing allocated
    EXPECT_EQ(buffer.Data(), nullptr);
    buffer.Append("ABCD", 4);
    // Consume removes at most what is held: asking for 10 with 4 held removes 4.
    EXPECT_EQ(buffer.Consume(10), 4u);
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_EQ(buffer.Consume(10), 0u);
}

TEST(LockedByteQueue, ClearOnAFreshBufferReservesOneStep) {
    LockedByteQueue buffer;
    buffer.Clear();
    EXPECT_EQ(buffer.Size(), 0u);
    // Clear on a fresh queue allocates exactly one step.
    EXPECT_EQ(buffer.Capacity(), kStep);
    EXPECT_NE(buffer.Data(), nullptr);
}

TEST(LockedByteQueue, GrowsInWholeStepsAndKeepsTheOrder) {
    LockedByteQueue buffer;
    std::vector<uint8_t> bytes(kStep + 1);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    EXPECT_EQ(buffer.Append(bytes.data(), bytes.size()), bytes.size());
    // One byte over a step needs a second whole step: kStep + 1 bytes give a capacity of 2 *
    // kStep.
    EXPECT_EQ(buffer.Capacity(), 2 * kStep);
    ASSERT_EQ(buffer.Size(), bytes.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), buffer.Data()));
}

TEST(LockedByteQueue, ConsumeFromTheFrontKeepsTheRest) {
    LockedByteQueue buffer;
    buffer.Append("AB", 2);
    buffer.Append("CD", 2);
    EXPECT_EQ(buffer.Consume(1), 1u);
    EXPECT_EQ(Held(buffer), "BCD");
}

TEST(LockedByteQueue, NeverShrinks) {
    LockedByteQueue buffer;
    std::vector<uint8_t> bytes(kStep + 1, 0x55);
    buffer.Append(bytes.data(), bytes.size());
    buffer.Consume(bytes.size());
    EXPECT_EQ(buffer.Capacity(), 2 * kStep);
    buffer.Clear();
    // Neither emptying the queue nor Clear gives memory back.
    EXPECT_EQ(buffer.Capacity(), 2 * kStep);
}

TEST(LockedByteQueue, ParseFrontRemovesWhatTheParserTook) {
    LockedByteQueue buffer;
    buffer.Append("HELLO", 5);
    const size_t taken = buffer.ParseFront([](const uint8_t* data, size_t size) {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "HELLO");
        // The parser took only the first two bytes, "HE", so "LLO" stays at the front.
        return size_t{2};
    });
    EXPECT_EQ(taken, 2u);
    EXPECT_EQ(Held(buffer), "LLO");
}

// A producer appends across several reallocations while a consumer parses in place: every byte
// arrives once, in order (ASan/TSan builds catch a parse reading a released block).
TEST(LockedByteQueue, ParsingInPlaceIsSafeAgainstAReallocatingProducer) {
    LockedByteQueue buffer;
    constexpr size_t kChunk = 64 * 1024;
    constexpr size_t kChunks = 400; // about 25 MiB: crosses the first two capacity steps
    std::thread producer([&] {
        std::vector<uint8_t> chunk(kChunk);
        for (size_t c = 0; c < kChunks; ++c) {
            // Each byte is the low 8 bits of its position in the whole stream, so the consumer can
            // check order with seen + i alone.
            for (size_t i = 0; i < kChunk; ++i) chunk[i] = static_cast<uint8_t>(c * kChunk + i);
            buffer.Append(chunk.data(), chunk.size());
        }
    });
    size_t seen = 0;
    bool inOrder = true;
    // Busy loop that keeps calling ParseFront even while the queue is empty, until all 400 chunks
    // have been seen.
    while (seen < kChunk * kChunks) {
        buffer.ParseFront([&](const uint8_t* data, size_t size) {
            for (size_t i = 0; i < size; ++i) inOrder &= data[i] == static_cast<uint8_t>(seen + i);
            seen += size;
            return size;
        });
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    // Every appended byte was taken by the parser, so none is left.
    EXPECT_EQ(buffer.Size(), 0u);
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
