// A second start of the utility with an address: the running window comes to the front and connects
// to that console, straight away when nothing is in use, and only when the user agrees when another
// console is.

#include "simulator/ConsoleFleet.h"
#include "support/MainFormFixture.h"
#include "utility/SecondStart.h"

#include <gtest/gtest.h>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

class SecondStartTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        StartConsole();
        CreateForm();
        std::string error;
        ASSERT_TRUE(other.Start({}, 1, 0, error)) << error;
        otherAddress = QStringLiteral("127.0.0.1:%1").arg(other.FirstPort());
        handler = std::make_unique<SecondStart>(
            *form, [this] { ++raised; },
            [this](const QString& address) {
                asked << address;
                return agree;
            });
    }
    void TearDown() override {
        handler.reset();
        MainFormTest::TearDown();
        other.Stop();
    }
    bool ConnectedTo(const QString& address) {
        return QTest::qWaitFor([&] { return function.IsDeviceReady() && form->NetworkAddressInUse() == address; },
                               20000);
    }

    sim::ConsoleFleet other;
    QString otherAddress;
    std::unique_ptr<SecondStart> handler;
    int raised = 0;
    bool agree = false;
    QStringList asked;
};

TEST_F(SecondStartTest, TheRequestCarriesTheAddressOrOnlyAsksForTheWindow) {
    EXPECT_EQ(SecondStartRequest(QString()), "SHOW");
    EXPECT_EQ(SecondStartRequest(QStringLiteral(" 10.0.0.5:7000 ")), "CONNECT 10.0.0.5:7000");
    EXPECT_TRUE(handler->Handle("SHOW"));
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(handler->Handle("QUIT"));
    EXPECT_FALSE(function.IsDeviceReady());
}

TEST_F(SecondStartTest, WithNothingInUseTheWindowConnectsToTheAddress) {
    ASSERT_TRUE(handler->Handle(SecondStartRequest(QString::fromStdString(Address()))));
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(ConnectedTo(QString::fromStdString(Address())));
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(SecondStartTest, AConsoleInUseIsLeftOnlyWhenTheUserAgrees) {
    ASSERT_TRUE(ConnectToConsole());
    const QString first = QString::fromStdString(Address());
    ASSERT_EQ(form->NetworkAddressInUse(), first);

    // The same console again: only the window comes forward.
    ASSERT_TRUE(handler->Handle(SecondStartRequest(first)));
    EXPECT_TRUE(asked.isEmpty());

    agree = false;
    ASSERT_TRUE(handler->Handle(SecondStartRequest(otherAddress)));
    EXPECT_EQ(asked, QStringList{otherAddress});
    QTest::qWait(300);
    EXPECT_EQ(form->NetworkAddressInUse(), first);

    agree = true;
    ASSERT_TRUE(handler->Handle(SecondStartRequest(otherAddress)));
    EXPECT_TRUE(ConnectedTo(otherAddress));
    EXPECT_EQ(raised, 3);
    EXPECT_EQ(Received("FA 11 50 00").size(), 1u); // the first console was told goodbye
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
