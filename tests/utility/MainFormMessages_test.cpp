// What the main form tells the user when something is in the way: an address it cannot use, a
// serial port this user may not open, a language without its file.

#include "support/MainFormFixture.h"

#include "common/CommandLineOption.h"
#include "transport/PortList.h"
#include "utility/Language.h"

#include <QCoreApplication>

#include <ostream>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

struct AddressCase {
    const char* typed;
    const char* key;
};

// Google Test calls this to name each case in its output, so a failing case shows the typed text
// in quotes.
void PrintTo(const AddressCase& c, std::ostream* os) {
    *os << '"' << c.typed << '"';
}

class AddressMessageTest : public MainFormTest, public testing::WithParamInterface<AddressCase> {};

TEST_P(AddressMessageTest, AnAddressThatCannotBeUsedSaysWhyAndStartsNothing) {
    CreateForm();
    TypeAndConnect(QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(form->StatusText(), LangFormat(GetParam().key, QString::fromUtf8(GetParam().typed).trimmed()));
    EXPECT_EQ(function.ActiveLink(), nullptr);
    EXPECT_TRUE(Ports().isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Cases, AddressMessageTest,
                         testing::Values(AddressCase{"127.0.0.1:", "IDS_MSG_ADDRESS_INVALID"},
                                         AddressCase{"127.0.0.1:+5", "IDS_MSG_ADDRESS_INVALID"},
                                         AddressCase{":4000", "IDS_MSG_ADDRESS_INVALID"},
                                         AddressCase{"127.0.0.1:0", "IDS_MSG_ADDRESS_PORT"},
                                         AddressCase{"127.0.0.1:70000", "IDS_MSG_ADDRESS_PORT"},
                                         AddressCase{"no-such-console.invalid", "IDS_MSG_ADDRESS_HOST"}));

TEST_F(MainFormTest, TheAddressOptionThatCannotBeUsedSaysWhyAtStart) {
    // The option is reported at start-up, so the test waits up to two seconds for any status text.
    SetCommandLineArguments({"zep", "/ip=127.0.0.1:99999"});
    CreateForm();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->StatusText().isEmpty(); }, 2000));
    // The arguments go back to plain "zep" so that later forms and tests do not see the option.
    SetCommandLineArguments({"zep"});
    EXPECT_EQ(form->StatusText(), LangFormat("IDS_MSG_ADDRESS_PORT", QStringLiteral("127.0.0.1:99999")));
}

TEST_F(MainFormTest, APortOptionThatNamesNoSerialPortSaysWhyAndStartsNothing) {
    // These cover a port number too low, a port number too high, a device name without the COM
    // form, and a network address.
    for (const char* argument : {"/port=COM0", "--port=COM256", "/port=ttyUSB0", "--port=192.168.0.5"}) {
        SetCommandLineArguments({"zep", argument});
        CreateForm();
        SetCommandLineArguments({"zep"});
        // The message quotes the option's value after '='; "--port=COM256" gives "COM256".
        const QString value = QString::fromLatin1(argument).section(QLatin1Char('='), 1);
        EXPECT_EQ(form->StatusText(), LangFormat("IDS_MSG_PORT_OPTION_INVALID", value)) << argument;
        QCoreApplication::processEvents(); // a Connect pressed once the window runs would act now
        EXPECT_EQ(function.ActiveLink(), nullptr) << argument;
        EXPECT_TRUE(Ports().isEnabled()) << argument;
        // The form is destroyed so that the next argument starts from a fresh CreateForm.
        form.reset();
    }
}

TEST_F(MainFormTest, APortThisUserMayNotOpenSaysWhichGroupToJoin) {
    // COM9 names a device that cannot be opened; the permission check says it was refused.
    SetPortSource([](std::vector<SerialPortEntry>&) { return 0; });
    SetPortMap("COM9=/dev/zep-test-no-such-port");
    std::vector<std::string> checked;
    CreateForm();
    // The check records each device it is asked about and reports the port refused, naming
    // dialout. The format uses that group twice.
    form->SetSerialAccessCheck([&checked](const std::string& device) {
        checked.push_back(device);
        return SerialAccess{true, "dialout"};
    });
    // A short retry interval lets the search through all baud rates end within the ten-second
    // wait.
    serial.retryInterval = std::chrono::milliseconds(20);
    TypeAndConnect("COM9");
    const QString expected = LangFormat("IDS_MSG_COMPERMISSION", QStringLiteral("COM9"),
                                        QStringLiteral("/dev/zep-test-no-such-port"),
                                        QStringLiteral("dialout"), QStringLiteral("dialout"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->StatusText() == expected; }, 5000))
        << form->StatusText().toStdString();
    // Every baud rate fails the same way; the search ends without hiding the reason.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !serial.IsSearching(); }, 10000));
    EXPECT_EQ(form->StatusText(), expected);
    // The permission check is given the mapped device path, not the COM name.
    EXPECT_EQ(checked.front(), "/dev/zep-test-no-such-port");
    EXPECT_TRUE(Ports().isEnabled());
    // The map and source are reset so that later tests see the real ports.
    SetPortMap("");
    SetPortSource({});
}

// With no refusing access check installed, the same missing device ends in the plain not-found
// message.
TEST_F(MainFormTest, APortThatIsMerelyAbsentStillSaysNoConsoleWasFound) {
    SetPortSource([](std::vector<SerialPortEntry>&) { return 0; });
    SetPortMap("COM9=/dev/zep-test-no-such-port");
    CreateForm();
    serial.retryInterval = std::chrono::milliseconds(20);
    TypeAndConnect("COM9");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !serial.IsSearching(); }, 10000));
    EXPECT_EQ(form->StatusText(), LangText("IDS_MSG_COMNOTFOUND"));
    SetPortMap("");
    SetPortSource({});
}

TEST_F(MainFormTest, ARememberedLanguageWithoutItsFileFallsBackToEnglishAndSaysSo) {
    ASSERT_TRUE(app.RememberLanguage(QStringLiteral("Deutsch")));
    CreateForm();
    // Control 10068 is the language list and 1136 the connect button; English captions show the
    // fallback took effect.
    QComboBox& languages = *qobject_cast<QComboBox*>(form->control(10068));
    EXPECT_EQ(languages.currentText(), "English");
    EXPECT_EQ(qobject_cast<QPushButton*>(form->control(1136))->text(), "Connect/Disconnect");
    EXPECT_EQ(form->StatusText(), LangFormat("IDS_MSG_LANGUAGE_FALLBACK", QStringLiteral("Deutsch")));
    EXPECT_EQ(app.RememberedLanguage(), "Deutsch") << "kept for when its file is back";
}

TEST_F(MainFormTest, ARememberedLanguageWhoseFileHoldsNoTextsSaysSoNotThatItIsMissing) {
    // A language file with a header but no entries counts as unusable rather than missing.
    testing_support::WriteFile(folder.File("language/utility/Deutsch.ini"), "[STRING]\n");
    ASSERT_TRUE(app.RememberLanguage(QStringLiteral("Deutsch")));
    CreateForm();
    EXPECT_EQ(qobject_cast<QComboBox*>(form->control(10068))->currentText(), "English");
    EXPECT_EQ(form->StatusText(), LangFormat("IDS_MSG_LANGUAGE_UNUSABLE", QStringLiteral("Deutsch")));
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
