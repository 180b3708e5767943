// The simulated console's side of a firmware upload: its faults on request (every block asked for
// again, an offset in the middle of a block, silence halfway, late answers, a refused image, walking
// back to the start for ever, an unanswered end), the unit the image goes to, and the factory-set
// flag of its status record.

#include "simulator/ConsoleService.h"
#include "simulator/FlashReceiver.h"
#include "simulator/SimulatedConsole.h"

#include "protocol/CommandCatalogue.h"
#include "protocol/FrameCodec.h"

#include <gtest/gtest.h>

#include <numeric>

namespace zep::sim {
namespace {
namespace ZEP_UNITY_ID {

// Sends the whole image the way the utility does: always the block the console asked for. Returns
// the offsets the console asked for, in order (nothing when it fell silent).
std::vector<uint32_t> SendImage(FlashReceiver& flash, const std::vector<uint8_t>& image, uint8_t unit = 0x11,
                                size_t maxBlocks = 100) {
    std::vector<uint32_t> asked;
    uint32_t offset = 0;
    for (size_t i = 0; i < maxBlocks && offset < image.size(); ++i) {
        const uint32_t n = std::min<uint32_t>(256, static_cast<uint32_t>(image.size()) - offset);
        const std::optional<uint32_t> next = flash.Data(unit, offset, image.data() + offset, n);
        if (!next) break;
        asked.push_back(*next);
        offset = *next;
    }
    return asked;
}

std::vector<uint8_t> Image(size_t size) {
    std::vector<uint8_t> image(size);
    std::iota(image.begin(), image.end(), uint8_t{3});
    return image;
}

TEST(FlashReceiver, TakesTheImageInOrderAndInstallsItForItsUnit) {
    FlashReceiver flash;
    const std::vector<uint8_t> image = Image(600);
    EXPECT_EQ(SendImage(flash, image, 0x12), (std::vector<uint32_t>{256, 512, 600}));
    EXPECT_EQ(flash.End(0x11, 600), 1) << "the end from another unit installs nothing";
    EXPECT_EQ(SendImage(flash, image, 0x12), (std::vector<uint32_t>{256, 512, 600}));
    EXPECT_EQ(flash.End(0x12, 600), 0);
    EXPECT_EQ(flash.Installed(), image);
    EXPECT_EQ(flash.InstalledUnit(), 0x12);
}

TEST(FlashReceiver, AsksForEveryBlockAgainAsOftenAsItIsTold) {
    FlashReceiver flash({.repeatEachBlock = 2});
    EXPECT_EQ(SendImage(flash, Image(300)), (std::vector<uint32_t>{0, 0, 256, 256, 256, 300}));
    EXPECT_EQ(flash.End(0x11, 300), 0);
}

TEST(FlashReceiver, AsksOnceForAnOffsetInsideTheBlockItTook) {
    FlashReceiver flash({.unaligned = true});
    const std::vector<uint8_t> image = Image(600);
    EXPECT_EQ(SendImage(flash, image), (std::vector<uint32_t>{156, 412, 600}));
    EXPECT_EQ(flash.End(0x11, 600), 0);
    EXPECT_EQ(flash.Installed(), image);
}

TEST(FlashReceiver, FallsSilentAfterSomeBlocksAndRefusesWhenToldTo) {
    FlashReceiver silent({.silentAfterBlocks = 2});
    EXPECT_EQ(SendImage(silent, Image(1000)), (std::vector<uint32_t>{256, 512}));
    FlashReceiver refusing({}, false);
    SendImage(refusing, Image(300));
    EXPECT_EQ(refusing.End(0x11, 300), 1);
    EXPECT_TRUE(refusing.Installed().empty());
}

TEST(FlashReceiver, WalksBackToTheStartForEverOrLeavesTheEndUnansweredWhenToldTo) {
    FlashReceiver walking({.walkBackAfterBlocks = 2});
    EXPECT_EQ(SendImage(walking, Image(1000), 0x11, 8), (std::vector<uint32_t>{256, 0, 256, 0, 256, 0, 256, 0}));
    FlashReceiver silentEnd({.silentAtEnd = true});
    EXPECT_EQ(SendImage(silentEnd, Image(300)), (std::vector<uint32_t>{256, 300}));
    EXPECT_EQ(silentEnd.End(0x11, 300), std::nullopt);
    EXPECT_TRUE(silentEnd.Installed().empty());
}

TEST(FlashReceiver, AcknowledgementsGoOutAsLateAsConfigured) {
    ConsoleConfig config;
    config.flash.ackDelay = std::chrono::milliseconds(40);
    SimulatedConsole console(config);
    ConsoleService service(console, config.faults);
    const auto delayOf = [&](std::vector<uint8_t> frame) {
        frame.insert(frame.begin(), {0xFA, 0x11});
        frame.push_back(0);
        frame.push_back(0xFB);
        BuildFrame(0x11, 0x11, frame.data(), frame.size());
        const std::vector<Output> out = service.Receive(frame.data(), frame.size());
        return out.empty() ? std::chrono::milliseconds(-1) : out.front().delay;
    };
    EXPECT_EQ(delayOf({0x0E, 0, 0, 0, 0, 1, 0, 0x55}), std::chrono::milliseconds(40));
    EXPECT_EQ(delayOf({0x40, 0}), std::chrono::milliseconds(0));
}

// Commands 5, 0x15 and 4 keep, remove and remove the user factory set; the status record (byte 10
// bit 0) follows at once in a 0x81.
TEST(FlashReceiver, TheFactorySetFlagFollowsTheCommandsInAStatusReply) {
    SimulatedConsole console;
    const auto command = [&](uint8_t action) {
        Frame frame{0xFA, 0x11, 0x40, action, 0, 0xFB};
        BuildFrame(0x11, 0x11, frame.data(), frame.size());
        return console.HandleRequest(frame.data(), frame.size());
    };
    for (const auto& [action, stored] :
         std::vector<std::pair<uint8_t, bool>>{{kSysSaveAsFactorySet, true}, {kSysRemoveUserFactorySet, false},
                                               {kSysSaveAsFactorySet, true}, {kSysFactoryShippingState, false}}) {
        const std::vector<Frame> replies = command(action);
        ASSERT_EQ(replies.size(), 2u) << int(action);
        EXPECT_EQ(replies[0][2], 0x80);
        EXPECT_EQ(replies[0][3] & kFactoryDataResultBit, kFactoryDataResultBit);
        EXPECT_EQ(replies[1][2], 0x81);
        EXPECT_EQ(replies[1][3 + 10] & 1, stored ? 1 : 0) << int(action);
        EXPECT_EQ(console.DeviceRecord()[10] & 1, stored ? 1 : 0);
    }
    EXPECT_EQ(command(kSysKeepAlive).size(), 1u);
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::sim
