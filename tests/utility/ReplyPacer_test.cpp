#include "utility/ReplyPacer.h"

#include "protocol/CommandCatalogue.h"
#include "support/QtApp.h"

#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

using namespace std::chrono_literals;

// The first state is shown at once; a burst of any size within the interval is shown once per kind
// when it ends; a quiet interval lets the next one through at once again.
TEST(ReplyPacerTest, ShowsTheFirstAtOnceAndABurstOncePerKindWhenTheIntervalEnds) {
    test::TestApp();
    std::vector<uint8_t> shown;
    ReplyPacer pacer([&shown](uint8_t number) { shown.push_back(number); }, nullptr, 50ms);

    EXPECT_TRUE(pacer.Admit(kMsgStatus));
    for (int i = 0; i < 1000; ++i) {
        EXPECT_FALSE(pacer.Admit(kMsgStatus));
        EXPECT_FALSE(pacer.Admit(kMsgLevels));
    }
    EXPECT_TRUE(shown.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 2; }, 2000));
    EXPECT_EQ(shown, (std::vector<uint8_t>{kMsgStatus, kMsgLevels}));

    // The interval after a deferred show still paces ...
    EXPECT_FALSE(pacer.Admit(kMsgStatus));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 3; }, 2000));
    // ... and once an interval passes with nothing waiting, the next is shown at once.
    QTest::qWait(120);
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_TRUE(pacer.Admit(kMsgDoorStatus));
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
