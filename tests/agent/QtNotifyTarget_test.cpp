/*
 * Checks QtNotifyTarget's two ways of delivering a message to a handler on the window thread. Post
 * only queues the message for the Qt event loop. Send from another thread blocks until the window
 * thread has run the handler, then returns the handler's result; on the window thread itself, Send
 * runs the handler at once. A stop token lets a blocked sender give up with -1, and the queued
 * message is then dropped rather than handled later.
 */
#include "agent/AgentTestSupport.h"
#include "common/qt/QtNotifyTarget.h"

#include <atomic>
#include <thread>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

TEST(QtNotifyTargetTest, SendWaitsForTheWindowThreadAndPostQueues) {
    EnsureQtApplication();
    std::vector<uint64_t> handled;
    QtNotifyTarget target([&](MessageId, uint64_t wParam, int64_t) -> int64_t {
        handled.push_back(wParam);
        return static_cast<int64_t>(wParam) * 2;
    });
    target.Post(1, 1, 0);
    EXPECT_TRUE(handled.empty()) << "posted messages wait for the event loop";
    std::atomic<int64_t> result{0};
    std::thread sender([&] { result = target.Send(1, 21, 0); });
    // Until keeps the event loop running, so the posted 1 is handled first and then the sent 21,
    // whose result 21 * 2 = 42 unblocks the sender.
    ASSERT_TRUE(Until([&] { return result.load() != 0; }));
    sender.join();
    EXPECT_EQ(result.load(), 42);
    EXPECT_EQ(handled, (std::vector<uint64_t>{1, 21}));
    EXPECT_EQ(target.Send(1, 5, 0), 10) << "on the window's own thread it is handled at once";
}

TEST(QtNotifyTargetTest, ASenderStoppedBeforeTheHandlingStartsGivesUpAndIsNeverHandled) {
    EnsureQtApplication();
    int calls = 0;
    QtNotifyTarget target([&](MessageId, uint64_t, int64_t) -> int64_t { return ++calls; });
    std::stop_source stop;
    std::atomic<int64_t> result{0};
    std::thread sender([&] { result = target.Send(1, 0, 0, stop.get_token()); });
    // No events are pumped during this sleep, so the sender stays blocked with its message still
    // queued.
    std::this_thread::sleep_for(20ms); // the window is busy: nothing is handled meanwhile
    stop.request_stop();
    sender.join();
    EXPECT_EQ(result.load(), -1);
    Pump(50ms);
    EXPECT_EQ(calls, 0) << "the sender's data may be gone: the late message is dropped";
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
