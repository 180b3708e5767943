// The firmware upload against a link that records every frame: the blocks the console's
// acknowledgements ask for (never a byte past the image), the end of the upload, when it is given up,
// the unit address of the link, and an acknowledgement that comes back before the block's send has
// returned.

#include "protocol/FirmwareUpload.h"

#include "common/HeadlessHost.h"
#include "protocol/CommandCatalogue.h"
#include "protocol/ConsoleFunctions.h"
#include "support/RecordingLink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using namespace std::chrono_literals;
using test::Bytes;

constexpr auto kWait = 10s; // generous: the worker is a thread on a loaded machine

// A block write as the link sees it: offset, length and the first data byte's offset in the image.
struct Sent {
    uint8_t address;
    uint8_t code;
    uint32_t offset;
    uint32_t length;
    bool operator==(const Sent&) const = default;
};

// Records frames and lets the test wait for them. With handBack set, TxD of a block returns only
// once the test has answered that block: the acknowledgement is there before the worker waits.
class WaitingLink : public test::RecordingLink {
public:
    int TxD(uint8_t messageNumber, size_t length, const uint8_t* frame, uint32_t timeoutMs) override {
        RecordingLink::TxD(messageNumber, length, frame, timeoutMs);
        std::unique_lock guard(waitLock);
        ++count;
        changed.notify_all();
        if (handBack && frame[2] == 0x0E) changed.wait_for(guard, kWait, [this, mine = count] { return answered >= mine; });
        return 1;
    }
    bool WaitForFrames(size_t n) {
        std::unique_lock guard(waitLock);
        return changed.wait_for(guard, kWait, [this, n] { return count >= n; });
    }
    size_t Count() {
        std::lock_guard guard(waitLock);
        return count;
    }
    void Answered() {
        std::lock_guard guard(waitLock);
        ++answered;
        changed.notify_all();
    }
    std::vector<Sent> Blocks() const {
        std::vector<Sent> blocks;
        for (const Bytes& f : Frames()) {
            const uint32_t offset = f[3] | (f[4] << 8) | (f[5] << 16) | (uint32_t(f[6]) << 24);
            blocks.push_back({f[1], f[2], offset, f[2] == 0x0E ? uint32_t(f[7] | (f[8] << 8)) : 0u});
        }
        return blocks;
    }

    std::mutex waitLock;
    std::condition_variable changed;
    size_t count = 0;
    size_t answered = 0;
    bool handBack = false;
};

FirmwareImage ImageOf(size_t size) {
    // The name says the unit and version; the folder is this process's, since CTest runs the tests of
    // this suite side by side in several processes.
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) /
                                         ("zep-upload-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "VELMOR.ZEP_v2.4.0.1.bin").string();
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 13 + (i >> 8));
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    FirmwareImage image;
    image.Load(path);
    std::filesystem::remove_all(folder);
    return image;
}

class FirmwareUploadTest : public testing::Test {
protected:
    void SetUp() override {
        link.linkInfo.address = 0x11;
        function.SetUdpLink(&link);
    }
    // Starts and waits for the first block.
    void Start(size_t size, uint8_t target = 0x11) {
        image = ImageOf(size);
        ASSERT_TRUE(upload.Start(image, target));
        ASSERT_TRUE(link.WaitForFrames(1));
    }
    // The console asks for `offset`; waits for the frame that answers it.
    void Ack(int64_t offset) {
        const size_t before = link.Count();
        upload.OnAcknowledged(offset);
        if (IsUploading(upload.State())) {
            ASSERT_TRUE(link.WaitForFrames(before + 1)) << "no frame after " << offset;
        }
    }
    Bytes DataOf(size_t frame) const {
        const Bytes f = link.Frames()[frame];
        return Bytes(f.begin() + 9, f.end() - 2);
    }
    Bytes ImageBytes(uint32_t offset, uint32_t n) const {
        return Bytes(image.data().begin() + offset, image.data().begin() + offset + n);
    }

    WaitingLink link;
    ConsoleFunctions function;
    FirmwareImage image;
    FirmwareUpload upload{function};
};

TEST_F(FirmwareUploadTest, SixHundredBytesGoAsTwoFullBlocksAndTheRestThenTheEnd) {
    Start(600);
    Ack(256);
    Ack(512);
    Ack(600);
    EXPECT_THAT(link.Blocks(), testing::ElementsAre(Sent{0x11, 0x0E, 0, 256}, Sent{0x11, 0x0E, 256, 256},
                                                    Sent{0x11, 0x0E, 512, 88}, Sent{0x11, 0x0F, 600, 0}));
    EXPECT_EQ(DataOf(2), ImageBytes(512, 88));
    EXPECT_EQ(upload.State(), UploadState::Finishing);
    EXPECT_EQ(upload.BlocksDone(), 3u); // the progress ends at 100 %
    EXPECT_TRUE(upload.OnResult(0));
    EXPECT_EQ(upload.State(), UploadState::Installed);
}

TEST_F(FirmwareUploadTest, FiveHundredTwelveBytesAreTwoFullBlocks) {
    Start(512);
    Ack(256);
    Ack(512);
    EXPECT_THAT(link.Blocks(), testing::ElementsAre(Sent{0x11, 0x0E, 0, 256}, Sent{0x11, 0x0E, 256, 256},
                                                    Sent{0x11, 0x0F, 512, 0}));
}

TEST_F(FirmwareUploadTest, ProgressCountsWholeBlocks) {
    Start(1000);
    Ack(300);
    EXPECT_EQ(upload.BlocksDone(), 1u);
    EXPECT_EQ(upload.BlockCount(), 4u);
}

TEST_F(FirmwareUploadTest, UnalignedAndBackwardOffsetsNeverSendPastTheImage) {
    Start(600);
    Ack(100);  // inside the first block
    Ack(356);
    Ack(500);  // 100 bytes remain: a short block, not 256
    Ack(300);  // backwards
    EXPECT_THAT(link.Blocks(), testing::ElementsAre(Sent{0x11, 0x0E, 0, 256}, Sent{0x11, 0x0E, 100, 256},
                                                    Sent{0x11, 0x0E, 356, 244}, Sent{0x11, 0x0E, 500, 100},
                                                    Sent{0x11, 0x0E, 300, 256}));
    EXPECT_EQ(DataOf(3), ImageBytes(500, 100));
}

TEST_F(FirmwareUploadTest, AnOffsetBeyondTheImageEndsTheUpload) {
    Start(600);
    upload.OnAcknowledged(601);
    EXPECT_EQ(upload.State(), UploadState::OutsideImage);
    EXPECT_EQ(link.Count(), 1u); // neither a block nor the end
}

TEST_F(FirmwareUploadTest, TheSameBlockAskedForFiveTimesMoreGoesOnASixthEndsIt) {
    Start(600);
    for (int again = 0; again < kMaxUploadRetries; ++again) Ack(0);
    EXPECT_EQ(upload.State(), UploadState::Sending);
    Ack(256); // progress: the count starts again
    for (int again = 0; again < kMaxUploadRetries; ++again) Ack(256);
    EXPECT_EQ(upload.State(), UploadState::Sending);
    upload.OnAcknowledged(256);
    EXPECT_EQ(upload.State(), UploadState::Repeated);
    EXPECT_EQ(link.Count(), 2u + 2 * kMaxUploadRetries);
}

TEST_F(FirmwareUploadTest, TimeOutsSendTheBlockAgainUntilTheSixth) {
    Start(600);
    for (int again = 0; again < kMaxUploadRetries; ++again) {
        const size_t before = link.Count();
        upload.OnTimedOut();
        ASSERT_TRUE(link.WaitForFrames(before + 1));
    }
    upload.OnTimedOut();
    EXPECT_EQ(upload.State(), UploadState::TimedOut);
    EXPECT_THAT(link.Blocks(), testing::Each(Sent{0x11, 0x0E, 0, 256}));
}

TEST_F(FirmwareUploadTest, FramesGoToTheTargetAndTheLinkGetsItsUnitBackWhenNotInstalled) {
    struct Case {
        const char* what;
        std::function<void(FirmwareUpload&)> end;
        uint8_t addressAfter;
    };
    const std::vector<Case> cases{
        {"refused", [](FirmwareUpload& u) { u.OnAcknowledged(600); u.OnResult(1); }, 0x11},
        {"abandoned", [](FirmwareUpload& u) { for (int i = 0; i <= kMaxUploadRetries; ++i) u.OnTimedOut(); }, 0x11},
        {"stopped", [](FirmwareUpload& u) { u.Stop(); }, 0x11},
        {"installed", [](FirmwareUpload& u) { u.OnAcknowledged(600); u.OnResult(0); }, 0x12},
    };
    for (const Case& c : cases) {
        link.linkInfo.address = 0x11;
        link.ClearSent();
        {
            std::lock_guard guard(link.waitLock);
            link.count = 0;
        }
        Start(600, 0x12);
        EXPECT_EQ(link.linkInfo.address, 0x12) << c.what;
        c.end(upload);
        EXPECT_EQ(link.linkInfo.address, c.addressAfter) << c.what;
        for (const Sent& sent : link.Blocks()) EXPECT_EQ(sent.address, 0x12) << c.what;
    }
}

TEST_F(FirmwareUploadTest, AnAcknowledgementBeforeTheSendReturnsIsNotLost) {
    link.handBack = true;
    image = ImageOf(1024);
    ASSERT_TRUE(upload.Start(image, 0x11));
    // Each block's answer is handled while its TxD still runs, as a fast loopback console does.
    for (uint32_t next = 256; next < 1024; next += 256) {
        ASSERT_TRUE(link.WaitForFrames(next / 256)) << next;
        upload.OnAcknowledged(next);
        link.Answered();
    }
    ASSERT_TRUE(link.WaitForFrames(4));
    link.Answered();
    upload.OnAcknowledged(1024);
    EXPECT_EQ(upload.State(), UploadState::Finishing);
    EXPECT_EQ(link.Count(), 5u);
}

// A console that keeps walking back (0, 256, 512, 0 ...) never repeats a block, so the retry rule
// never ends it: the bound on the whole upload does, once every block went out as often as that rule
// allows.
TEST_F(FirmwareUploadTest, AConsoleThatKeepsWalkingBackEndsOnceEveryBlockWentOutSixTimes) {
    Start(600);
    const uint32_t walk[] = {256, 512, 0};
    for (size_t i = 0; IsUploading(upload.State()) && i < 100; ++i) Ack(walk[i % 3]);
    EXPECT_EQ(upload.State(), UploadState::Overlong);
    EXPECT_EQ(link.Count(), kUploadSendsPerBlock * 3);
}

TEST_F(FirmwareUploadTest, TheWholeUploadHasATimeBound) {
    Start(600);
    EXPECT_GT(upload.Deadline(), std::chrono::steady_clock::now() + kUploadTimePerSend * 18);
    upload.CheckTime(upload.Deadline());
    EXPECT_EQ(upload.State(), UploadState::Sending);
    upload.CheckTime(upload.Deadline() + 1ms);
    EXPECT_EQ(upload.State(), UploadState::Overlong);

    // The end of the upload left unanswered counts as a time-out.
    Start(256);
    Ack(256);
    ASSERT_EQ(upload.State(), UploadState::Finishing);
    upload.CheckTime(upload.Deadline() + 1ms);
    EXPECT_EQ(upload.State(), UploadState::TimedOut);
}

// A slow console: a block times out and goes again, then the answer to its first send moves on and
// the answer to the second send comes late, asking for what the first asked for. That is no request
// to send the block again, on any block, however many there are.
TEST_F(FirmwareUploadTest, TheLateAnswerToABlockSentAgainIsNoRepeat) {
    Start(10 * 256);
    for (uint32_t offset = 0; offset < 10 * 256; offset += 256) {
        const size_t before = link.Count();
        upload.OnTimedOut();
        ASSERT_TRUE(link.WaitForFrames(before + 1));
        Ack(offset + 256);
        if (upload.State() == UploadState::Finishing) break;
        upload.OnAcknowledged(offset + 256); // late
        std::this_thread::sleep_for(20ms);
        ASSERT_EQ(link.Count(), before + 2) << "sent again after the late answer at " << offset;
        ASSERT_EQ(upload.State(), UploadState::Sending);
    }
    EXPECT_EQ(upload.State(), UploadState::Finishing);
    EXPECT_EQ(link.Count(), 2u * 10 + 1);
}

// When that answer was no late one but the console asking for the block again, nothing else comes:
// after a while the worker reports the silence to the owner as a time-out, and the block goes again.
TEST_F(FirmwareUploadTest, AnAnswerTakenForALateOneDoesNotStallTheUpload) {
    HeadlessHost host;
    host.SetMessageHandler([this](MessageId message, uint64_t, int64_t lParam) -> int64_t {
        if (message == Messages().consoleTimeout && lParam == kMsgFlashData) upload.OnTimedOut();
        return 0;
    });
    link.notifyTarget = &host;
    Start(600);
    upload.OnTimedOut();
    ASSERT_TRUE(link.WaitForFrames(2));
    upload.OnAcknowledged(0); // taken for the late answer to the first send
    EXPECT_TRUE(host.PumpUntil([this] { return link.Count() >= 3; }, kUploadSilenceLimit + kWait));
    EXPECT_THAT(link.Blocks(), testing::Each(Sent{0x11, 0x0E, 0, 256}));
    EXPECT_EQ(upload.State(), UploadState::Sending);
    upload.Stop();
    link.notifyTarget = nullptr;
}

TEST_F(FirmwareUploadTest, NothingIsSentAfterStop) {
    Start(600);
    upload.Stop();
    upload.OnAcknowledged(256);
    upload.OnTimedOut();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(link.Count(), 1u);
    EXPECT_EQ(upload.State(), UploadState::Stopped);
    EXPECT_FALSE(upload.OnResult(0));
}

TEST_F(FirmwareUploadTest, NothingStartsWithoutALinkOrAnImage) {
    EXPECT_FALSE(upload.Start(FirmwareImage(), 0x11));
    function.SetUdpLink(nullptr);
    EXPECT_FALSE(upload.Start(ImageOf(10), 0x11));
    EXPECT_EQ(link.Count(), 0u);
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
