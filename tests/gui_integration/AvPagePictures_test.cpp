// Pictures of every page the model shows in the real window, connected to
// a simulated console that holds some settings, in every language. Only when asked for:
//   ZEP_PAGE_SHOTS=build/page-shots ctest --preset default -R AvPagePictures
// saves <folder>/<model>-<language>-<tab>.png for a look at the layout.

#include "support/MainFormFixture.h"

#include "utility/MainWindow.h"
#include "utility/PageContainer.h"

#include <QDir>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

class AvPagePictures : public MainFormTest, public testing::WithParamInterface<uint8_t> {};

TEST_P(AvPagePictures, SavedWhenAsked) {
    const QString shots = qEnvironmentVariable("ZEP_PAGE_SHOTS");
    if (shots.isEmpty()) GTEST_SKIP() << "set ZEP_PAGE_SHOTS to a folder to get the pictures";
    ASSERT_TRUE(QDir().mkpath(shots));
    config.identity.modelByte = GetParam();
    StartConsole();
    // Some settings worth seeing: two protocol entries, a matrix routing, resolutions.
    const uint8_t entry1[] = {3, 4, 0b10'10'0, 5, 0xFA, 0x11, 0x5A, 0x01, 0x6C};
    const uint8_t entry2[] = {1, 11, 0, 3, 'P', 'W', 'R'};
    console->Memory().Write(0x1000, entry1, sizeof entry1);
    console->Memory().Write(0x1080, entry2, sizeof entry2);
    const uint8_t triggers[] = {4, 23};
    console->Memory().Write(0x200, triggers, sizeof triggers);
    for (uint32_t mode = 0; mode < 4; ++mode) {
        const uint8_t routing[] = {static_cast<uint8_t>(0b100'011 - mode), static_cast<uint8_t>(0b001'010 + mode),
                                   static_cast<uint8_t>(2 + mode)};
        console->Memory().Write(0x040 + 6 * mode, routing, sizeof routing);
    }
    const uint8_t hdmi = 0b1'010'0001;
    console->Memory().Write(0x002, &hdmi, 1);
    const uint8_t levels[] = {0xC5};
    console->Memory().Write(0x00D, levels, 1);
    // Ports as an installed console has them (a fresh simulator holds 0, which the pages mark).
    const uint8_t managementPort[] = {0x88, 0x13}; // 5000, low byte first
    const uint8_t monitorPort[] = {0x28, 0x23};    // 9000
    console->Memory().Write(0x02B, managementPort, sizeof managementPort);
    console->Memory().Write(773, monitorPort, sizeof monitorPort);
    console->Operate(0x51, std::vector<uint8_t>{1, 0x01});
    console->Operate(0x56, std::vector<uint8_t>{1, 0});
    console->Operate(0x5A, std::vector<uint8_t>{0x01});

    // The program's own font, as zep shows it.
    const QFont testFont = QApplication::font();
    QApplication::setFont(app.normalFont());
    struct RestoreFont {
        QFont font;
        ~RestoreFont() { QApplication::setFont(font); }
    } restoreFont{testFont};
    CreateForm();
    MainWindow frame(app, form.release());
    MainForm& mainForm = *frame.findChild<MainForm*>();
    form.reset(&mainForm); // for the fixture's helpers; the frame owns it
    struct GiveBack {
        std::unique_ptr<MainForm>& form;
        ~GiveBack() { (void)form.release(); }
    } giveBack{form};
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    ASSERT_TRUE(ConnectToConsole());
    PageContainer& pages = mainForm.Pages();
    for (const char* language : {"English", "Korean"}) {
        mainForm.SelectLanguage(language);
        for (int tab = 0; tab < pages.count(); ++tab) {
            if (!pages.IsTabShown(tab)) continue;
            pages.setCurrentIndex(tab);
            QTest::qWait(100);
            const QString name = QStringLiteral("%1/model%2-%3-tab%4.png")
                                     .arg(shots)
                                     .arg(GetParam(), 2, 16, QLatin1Char('0'))
                                     .arg(QLatin1String(language))
                                     .arg(tab);
            EXPECT_TRUE(frame.grab().save(name)) << name.toStdString();
        }
    }
}

// Model codes 36 (the controller test page's), 40 and 32.
INSTANTIATE_TEST_SUITE_P(Models, AvPagePictures, testing::Values(0x84, 0xA0, 0x80),
                         [](const testing::TestParamInfo<uint8_t>& param) {
                             return "ModelByte" + std::to_string(param.param);
                         });

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
