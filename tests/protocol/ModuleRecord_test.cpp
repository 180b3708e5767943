// The module-data queue: replies 0xB0 queue one record each, and the window takes whole records only,
// every one of them, in order.

#include "protocol/ModuleRecord.h"

#include "protocol/ConsoleFunctions.h"
#include "support/RecordingLink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using test::Bytes;
using test::ReplyFrame;

// Builds an 0xB0 reply whose payload is the main id, the module id, a single length byte, a zero
// byte, and then the answer's bytes.
Bytes ModuleData(uint8_t mainId, uint8_t moduleId, const std::string& answer) {
    Bytes payload{mainId, moduleId, static_cast<uint8_t>(answer.size()), 0};
    payload.insert(payload.end(), answer.begin(), answer.end());
    return ReplyFrame(0x11, 0xB0, payload);
}

TEST(ModuleRecord, EveryQueuedAnswerIsTakenWithItsKind) {
    test::RecordingLink link;
    ConsoleFunctions function;
    function.SetUdpLink(&link);
    // The expected kinds below are not always the module id: the third frame (0x10, 0x11) gives
    // kind 0x00. The last frame's empty answer still queues a record, with empty data.
    for (const Bytes& frame : {ModuleData(0x40, 0x20, "PWR=1\r"), ModuleData(0x40, 0x40, "OK\r"),
                               ModuleData(0x10, 0x11, "?"), ModuleData(0x20, 0x00, "")}) {
        function.HandleReceived(frame.data(), frame.size());
    }
    std::vector<std::pair<uint8_t, std::string>> taken;
    // Stops when TakeModuleRecord returns empty, which happens once no whole record is left.
    while (const auto record = TakeModuleRecord(function.ModuleQueue()))
        taken.emplace_back(record->kind, std::string(record->data.begin(), record->data.end()));
    EXPECT_THAT(taken, testing::ElementsAre(std::pair<uint8_t, std::string>{0x20, "PWR=1\r"},
                                            std::pair<uint8_t, std::string>{0x40, "OK\r"},
                                            std::pair<uint8_t, std::string>{0x00, "?"},
                                            std::pair<uint8_t, std::string>{0x20, ""}));
    // Draining must also consume the header bytes, so nothing is left behind.
    EXPECT_EQ(function.ModuleQueue().Size(), 0u);
}

TEST(ModuleRecord, ARecordStillBeingAppendedStaysUntilItIsWhole) {
    LockedByteQueue queue;
    // A three-byte header: kind 0x40, then 3 and 0 for a data length of three.
    const uint8_t header[3] = {0x40, 3, 0};
    queue.Append(header, sizeof header);
    queue.Append("AB", 2);
    // Three header bytes and two of three data bytes give 5 queued bytes: the take fails and
    // leaves all 5 in place.
    EXPECT_FALSE(TakeModuleRecord(queue));
    EXPECT_EQ(queue.Size(), 5u);
    queue.Append("C", 1);
    // Now there are 6 bytes, one whole record, so the take succeeds and empties the queue.
    const auto record = TakeModuleRecord(queue);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->kind, 0x40);
    EXPECT_THAT(record->data, testing::ElementsAre('A', 'B', 'C'));
    EXPECT_FALSE(TakeModuleRecord(queue));
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
