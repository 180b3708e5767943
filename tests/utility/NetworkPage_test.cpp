// The network page on a recording link: what each section's Apply sends (byte for byte), what the
// refresh shows, and the faults a page of fixed-size byte fields invites (Korean texts, host:port,
// texts without their zero, addresses in use that only a device record brings).

#include "utility/pages/system/NetworkPage.h"

#include "support/PageTest.h"
#include "utility/controls/OutsideMark.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

using testing::ElementsAre;

// Image offsets of the blocks the sections write ...
const size_t kAddressBlock = At(0x010); // to 0x02C
const size_t kWebBlock = At(835);       // to 995
const size_t kTcpBlock = At(770);       // to 834
// ... and of the addresses in use, 20 bytes of the device record.
constexpr size_t kInUse = 898;

class NetworkPageTest : public PageTest<NetworkPage> {
protected:
    void Seed() override {
        Set("network.mac", "00:11:22:33:44:55");
        Set("network.dhcp", "0");
        Set("network.auto_dns", "0");
        Set("network.ip", "10.0.0.7");
        Set("network.gateway", "10.0.0.1");
        Set("network.subnet", "255.255.255.0");
        Set("network.dns1", "10.0.0.2");
        Set("network.dns2", "10.0.0.3");
        Set("network.management_port", "1000");
        Byte("network.dhcp") |= 0xF0; // bits that are not the page's
        Set("network.web.enabled", "on");
        Set("network.web.controller_port", "8000");
        Set("network.web.server", "monitor.example");
        Set("network.web.server_port", "8080");
        Set("network.web.path", "/zep");
        Set("network.web.index", "ROOM-101");
        Set("network.tcp.enabled", "off");
        Set("network.tcp.controller_port", "5001");
        Set("network.tcp.server", "10.20.0.5");
        Set("network.tcp.server_port", "5000");
        const Bytes inUse{192, 168, 10, 57, 192, 168, 10, 1, 255, 255, 255, 0, 192, 168, 10, 1, 192, 168, 10, 2};
        std::copy(inUse.begin(), inUse.end(), link.image.begin() + kInUse);
    }
    void SetUp() override {
        PageTest::SetUp();
        P().updateAgentSettings = [this](int offTime) { agentUpdates.push_back(offTime); };
    }

    // Typed as a person would: keys for plain ASCII, an input method's commit for Korean letters
    // (QTest has no key for them).
    void Type(int id, const QString& text) {
        auto* edit = W<QLineEdit>(id);
        edit->selectAll();
        const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (ascii) {
            QTest::keyClicks(edit, text);
            return;
        }
        QInputMethodEvent typed;
        typed.setCommitString(text);
        QApplication::sendEvent(edit, &typed);
    }
    // The bytes a section's write carries, from the image.
    Bytes Block(size_t offset, size_t n) {
        return Bytes(link.image.begin() + static_cast<std::ptrdiff_t>(offset),
                     link.image.begin() + static_cast<std::ptrdiff_t>(offset + n));
    }
    QString Problem(int id) { return W<QLabel>(id)->isVisible() ? W<QLabel>(id)->text() : QString(); }

    std::vector<int> agentUpdates;
};

TEST_F(NetworkPageTest, RefreshShowsTheImageAndNeverWrites) {
    EXPECT_TRUE(P().IsReady());
    const QStringList mac{"00", "11", "22", "33", "44", "55"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Text(2905 + i), mac[i]);
    EXPECT_TRUE(W<QLineEdit>(2905)->isReadOnly());
    EXPECT_FALSE(W<QLineEdit>(2908)->isReadOnly());
    EXPECT_EQ(W<QSpinBox>(2912)->value(), 1000);
    EXPECT_TRUE(Checked(2915));
    EXPECT_EQ(Text(2919), "10.0.0.7");
    EXPECT_EQ(Text(2921), "255.255.255.0");
    EXPECT_EQ(Text(2923), "10.0.0.1");
    EXPECT_TRUE(Checked(2924));
    EXPECT_EQ(Text(2930), "10.0.0.3");
    EXPECT_EQ(Text(2941), "monitor.example:8080");
    EXPECT_EQ(Text(2943), "/zep");
    EXPECT_TRUE(Enabled(2941));
    EXPECT_FALSE(Checked(2951));
    EXPECT_FALSE(Enabled(2957)); // the TCP client is off
    EXPECT_EQ(Text(2957), "10.20.0.5");

    for (const char* language : {"Korean", "English"}) {
        UseInstalledLanguage(language);
        P().LoadCaptions();
        P().Refresh();
    }
    P().ShowAddressesInUse();
    P().ShowLinkIndicators();
    Settle();
    EXPECT_TRUE(link.sent.empty());
    EXPECT_TRUE(agentUpdates.empty());
}

TEST_F(NetworkPageTest, TheServerPortShowsAfterTheAddressUnlessItIsTheUsualOne) {
    for (const auto& [port, shown] : {std::pair{"80", "monitor.example"}, {"0", "monitor.example"},
                                      {"8080", "monitor.example:8080"}, {"1", "monitor.example:1"}}) {
        Set("network.web.server_port", port);
        P().Refresh(NetworkPage::kWebClient);
        EXPECT_EQ(Text(2941), shown) << port;
    }
}

// Ports of 0 where the settings start at 1 (and a web server port 0 the address text cannot show):
// shown as the console holds them, and each section's Apply carries the console's bytes for them.
TEST_F(NetworkPageTest, ASectionApplyKeepsTheConsolesBytesForWhatTheUserDidNotChange) {
    for (const char* name : {"network.management_port", "network.tcp.server_port", "network.web.server_port"}) {
        const size_t at = schema::ImageOffset(schema::Find(name));
        link.image[at] = link.image[at + 1] = 0;
    }
    P().Refresh();
    for (int id : {2912, 2959}) {
        EXPECT_EQ(Text(id), "0") << id;
        EXPECT_TRUE(HasOutsideMark(P().control(id))) << id;
    }
    EXPECT_EQ(Text(2941), "monitor.example");

    Type(2943, "/other");
    Click(2947);
    Click(2951);
    Click(2962);
    Type(2910, "5e");
    Click(2931);
    ASSERT_EQ(link.sent.size(), 3u);
    EXPECT_EQ(link.sent[0].bytes, WriteRequestFrame(835, Block(kWebBlock, 161)));
    EXPECT_EQ(link.sent[1].bytes, WriteRequestFrame(770, Block(kTcpBlock, 65)));
    EXPECT_EQ(link.sent[2].bytes, WriteRequestFrame(0x010, Block(kAddressBlock, 29)));
    EXPECT_EQ(Get("network.web.path"), "/other");
    EXPECT_EQ(Get("network.tcp.enabled"), "1");
    for (const char* name : {"network.management_port", "network.tcp.server_port", "network.web.server_port"})
        EXPECT_EQ(Get(name), "0") << name;
    EXPECT_EQ(Get("network.web.server"), "monitor.example");
}

TEST_F(NetworkPageTest, ApplyingTheAddressSectionSendsAll29BytesAtOnceAndAsksWhatIsInUse) {
    Type(2910, "5e");
    EXPECT_EQ(Text(2910), "5E"); // typed in upper case
    Type(2919, "10.0.0.8");
    const Bytes before = Block(kAddressBlock, 29);
    Click(2931);

    ASSERT_EQ(link.sent.size(), 1u);
    Bytes expected = before;
    expected[5] = 0x5E;
    expected[7 + 3] = 8;
    EXPECT_EQ(link.sent[0].bytes, WriteRequestFrame(0x010, expected));
    EXPECT_EQ(link.sent[0].timeoutMs, 0u); // the console takes a new identity: no reply awaited
    EXPECT_EQ(Byte("network.dhcp") & 0xF0, 0xF0);
    EXPECT_THAT(agentUpdates, ElementsAre(-1)); // the MAC changed
    EXPECT_EQ(Block(kInUse, 20), Bytes(20, 0));

    // The addresses in use come with the device record only: it is asked for again.
    ASSERT_TRUE(QTest::qWaitFor([this] { return link.sent.size() == 2; }, 5000));
    EXPECT_EQ(link.sent[1].bytes, RequestFrame(0x42, {}));
}

TEST_F(NetworkPageTest, SwitchingToDhcpKeepsTheStoredAddressesAndShowsThoseInUse) {
    Click(2916);
    EXPECT_FALSE(Enabled(2919));
    EXPECT_EQ(Text(2919), "192.168.10.57"); // in use, as the console reported
    EXPECT_TRUE(Enabled(2925));
    EXPECT_TRUE(link.sent.empty()); // held until Apply
    const Bytes before = Block(kAddressBlock, 29);
    Click(2931);
    ASSERT_EQ(link.sent.size(), 1u);
    Bytes expected = before;
    expected[6] |= 0x01; // DHCP; the fixed addresses stay as they were
    EXPECT_EQ(link.sent[0].bytes, WriteRequestFrame(0x010, expected));
    EXPECT_EQ(Text(2919), ""); // until the console reports its new address
    EXPECT_EQ(Text(2923), "");
    EXPECT_TRUE(agentUpdates.empty());

    // The console's answer to the device record request shows on the page; typed changes elsewhere stay.
    Type(2943, "/typed");
    const Bytes leased{192, 168, 10, 99};
    std::copy(leased.begin(), leased.end(), link.image.begin() + kInUse);
    P().ShowAddressesInUse();
    EXPECT_EQ(Text(2919), "192.168.10.99");
    EXPECT_EQ(Text(2943), "/typed");
}

TEST_F(NetworkPageTest, AFixedAddressForcesFixedDnsServers) {
    Set("network.dhcp", "1");
    Set("network.auto_dns", "1");
    P().Refresh();
    EXPECT_TRUE(Checked(2925));
    EXPECT_EQ(Text(2928), "192.168.10.1");
    Click(2915);
    EXPECT_TRUE(Checked(2924));
    EXPECT_FALSE(Checked(2925));
    EXPECT_FALSE(Enabled(2925));
    EXPECT_EQ(Text(2928), "10.0.0.2"); // the stored servers
    Click(2931);
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(Byte("network.dhcp") & 0x03, 0);
}

TEST_F(NetworkPageTest, AnIncompleteAddressIsRefusedWithAMessage) {
    Type(2923, "10.0.");
    Click(2931);
    EXPECT_TRUE(link.sent.empty());
    EXPECT_THAT(Problem(2933).toStdString(), testing::HasSubstr("Default gateway"));
    Click(2932); // Cancel: the stored address again, no message
    EXPECT_EQ(Text(2923), "10.0.0.1");
    EXPECT_EQ(Problem(2933), "");
}

TEST_F(NetworkPageTest, TheWebServerTextIsSplitIntoAddressAndPort) {
    struct Case {
        QString typed;
        std::string address;
        std::string port;
    };
    for (const Case& c : {Case{"monitor.example:8081", "monitor.example", "8081"}, Case{"10.1.2.3", "10.1.2.3", "80"},
                          Case{"a:b:9000", "a:b", "9000"}}) {
        link.ClearSent();
        Type(2941, c.typed);
        Click(2947);
        ASSERT_EQ(link.sent.size(), 1u) << c.typed.toStdString();
        EXPECT_EQ(Get("network.web.server"), c.address);
        EXPECT_EQ(Get("network.web.server_port"), c.port);
        EXPECT_EQ(link.sent[0].bytes, WriteRequestFrame(835, Block(kWebBlock, 161)));
        EXPECT_EQ(link.sent[0].timeoutMs, 1000u);
    }
}

TEST_F(NetworkPageTest, AServerTextThatDoesNotFitIsRefusedNotCut) {
    // 20 Korean letters are 60 bytes: one more than the field holds. The text keeps its port while
    // typed; the check is the field's, in bytes, on Apply.
    const QString korean = QString(20, QChar(0xAC00));
    Type(2941, korean + ":8080");
    Click(2947);
    EXPECT_TRUE(link.sent.empty());
    EXPECT_THAT(Problem(2949).toStdString(), testing::HasSubstr("59 bytes"));
    EXPECT_EQ(Get("network.web.server"), "monitor.example");

    for (const char* bad : {"monitor.example:http", "monitor.example:70000"}) {
        Type(2941, QString::fromLatin1(bad));
        Click(2947);
        EXPECT_TRUE(link.sent.empty()) << bad;
        EXPECT_THAT(Problem(2949).toStdString(), testing::HasSubstr("65535")) << bad;
    }
    Type(2941, QString(19, QChar(0xAC00)) + ":8080"); // 57 bytes
    Click(2947);
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(Problem(2949), "");
    EXPECT_EQ(QString::fromStdString(Get("network.web.server")), QString(19, QChar(0xAC00)));
}

TEST_F(NetworkPageTest, KoreanTextsAreBoundInBytesAndStayInsideTheirBlock) {
    // The index holds 31 bytes: ten Korean letters (30 bytes), never the 31 characters the dialog allowed.
    auto* index = W<QLineEdit>(2945);
    index->selectAll();
    QInputMethodEvent typed;
    typed.setCommitString(QString(31, QChar(0xD55C)));
    QApplication::sendEvent(index, &typed);
    EXPECT_EQ(index->text(), QString(10, QChar(0xD55C)));
    Click(2947);
    ASSERT_EQ(link.sent.size(), 1u);
    const Bytes& frame = link.sent[0].bytes;
    EXPECT_EQ(frame.size(), 11u + 161u); // 835..995: nothing beyond the block 0x300
    EXPECT_EQ(link.image[At(964 + 30)], 0); // the index's terminating zero, inside its field
    EXPECT_EQ(link.image[At(995) + 1], 0);  // nor the image byte behind the block
}

TEST_F(NetworkPageTest, AStoredTextWithoutItsZeroIsReadOnlyWithinItsField) {
    // A 64-byte path with no zero, the index right behind it.
    std::fill_n(link.image.begin() + At(900), 64, 'p');
    P().Refresh(NetworkPage::kWebClient);
    EXPECT_EQ(Text(2943), QString(64, 'p'));
    EXPECT_EQ(Text(2945), "ROOM-101");
}

TEST_F(NetworkPageTest, TheTcpClientSends65BytesAndCancelLeavesTheOtherSectionsAlone) {
    Click(2951);
    EXPECT_TRUE(Enabled(2957));
    Type(2957, "tcp.example");
    Type(2941, "typed.example");
    Click(2963); // Cancel of the TCP section
    EXPECT_FALSE(Checked(2951));
    EXPECT_EQ(Text(2957), "10.20.0.5");
    EXPECT_EQ(Text(2941), "typed.example");
    EXPECT_TRUE(link.sent.empty());

    Click(2951);
    Type(2957, "tcp.example");
    Click(2962);
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(Get("network.tcp.server"), "tcp.example");
    EXPECT_EQ(Get("network.tcp.enabled"), "1");
    EXPECT_EQ(link.sent[0].bytes, WriteRequestFrame(770, Block(kTcpBlock, 65)));
    EXPECT_EQ(link.sent[0].timeoutMs, 1000u);
}

TEST_F(NetworkPageTest, APortBelowItsRangeBecomesItsLeastValue) {
    auto* port = W<QSpinBox>(2912);
    port->selectAll();
    QTest::keyClicks(port, "0");
    QTest::keyClick(port, Qt::Key_Return);
    EXPECT_EQ(port->value(), 1);
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(NetworkPageTest, AMacEndingInFFFFFFGetsARandomSuffixOnce) {
    Set("network.mac", "00:11:22:FF:FF:FF");
    P().Refresh();
    EXPECT_TRUE(link.sent.empty()); // not from inside the refresh ...
    ASSERT_TRUE(QTest::qWaitFor([this] { return !link.sent.empty(); }, 2000)); // ... but right after it
    ASSERT_EQ(link.sent.size(), 1u);
    const Bytes mac = Block(kAddressBlock, 6);
    EXPECT_EQ(Bytes(mac.begin(), mac.begin() + 3), (Bytes{0x00, 0x11, 0x22}));
    for (int i = 3; i < 6; ++i) EXPECT_LE(mac[static_cast<size_t>(i)], 254);
    EXPECT_EQ(link.sent[0].bytes, WriteRequestFrame(0x010, mac));
    EXPECT_EQ(link.sent[0].timeoutMs, 0u);
    EXPECT_THAT(agentUpdates, ElementsAre(-1));
    EXPECT_EQ(Text(2908), QStringLiteral("%1").arg(mac[3], 2, 16, QLatin1Char('0')).toUpper());

    P().Refresh();
    Settle();
    EXPECT_EQ(link.sent.size(), 1u); // given once

    link.ClearSent();
    Set("network.mac", "00:11:22:FF:FF:00");
    P().Refresh();
    Settle();
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(NetworkPageTest, TheLampsFollowTheMonitoringStatus) {
    EXPECT_EQ(W<Lamp>(2946)->State(), LampState::Off);
    link.image[873] = 0x02;
    P().ShowLinkIndicators();
    EXPECT_EQ(W<Lamp>(2946)->State(), LampState::Off);
    EXPECT_EQ(W<Lamp>(2961)->State(), LampState::On);
    link.linkInfo.address = 0;
    P().Refresh();
    EXPECT_EQ(W<Lamp>(2961)->State(), LampState::Off);
    Click(2931);
    EXPECT_TRUE(link.sent.empty()); // no console: nothing is applied
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
