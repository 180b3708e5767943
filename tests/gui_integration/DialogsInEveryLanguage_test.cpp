// Message boxes and the comparison table as the utility shows them (its font, its style), in both
// languages. With ZEP_PAGE_SHOTS=/abs/folder they are also saved as pictures for a look:
// messagebox-<Language>.png and comparison-<Language>.png.

#include "support/InstalledLanguage.h"
#include "support/MainFormFixture.h"

#include "utility/Language.h"
#include "utility/PageContainer.h"
#include "utility/SettingsComparisonDialog.h"

#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QTableWidget>
#include <QTextDocument>

#include <map>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

class DialogsInEveryLanguage : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        testFont = QApplication::font();
        QApplication::setFont(app.normalFont()); // the program's own font, as zep shows its dialogs
    }
    void TearDown() override {
        QApplication::setFont(testFont);
        SetCurrentLanguageFile({});
        MainFormTest::TearDown();
    }
    // Saves a picture of the widget when pictures are asked for.
    static void SavePicture(QWidget& widget, const QString& name) {
        const QString shots = qEnvironmentVariable("ZEP_PAGE_SHOTS");
        if (shots.isEmpty() || !QDir().mkpath(shots)) return;
        EXPECT_TRUE(widget.grab().save(QDir(shots).filePath(name))) << name.toStdString();
    }

    QFont testFont;
};

// A message box's text is set with room between its lines: wrapped lines no longer touch.
TEST_F(DialogsInEveryLanguage, MessageBoxLinesHaveRoomBetweenThem) {
    for (const char* language : {"English", "Korean"}) {
        UseInstalledLanguage(language);
        const QString text = LangMessage("IDS_MSG_PROJFILE_READ_ERROR") + QStringLiteral("\n\n/home/user/a <b> file.ini");
        QMessageBox box(QMessageBox::Critical, LangCaption("IDS_MSG_PROJFILE_READ_ERROR"), text);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textFormat(), Qt::RichText) << language;
        EXPECT_TRUE(label->text().contains(QStringLiteral("line-height:130%"))) << language;
        // The text itself is unchanged, the path's "<b>" too.
        QTextDocument shown;
        shown.setHtml(label->text());
        EXPECT_EQ(shown.toPlainText().toStdString(), text.toStdString()) << language;
        // Three paragraphs (the message, an empty line, the path) at 130 %: more than three plain lines.
        const QFontMetrics metrics(label->font());
        EXPECT_GT(label->height(), 3 * metrics.lineSpacing() * 13 / 10 - 1) << language;
        SavePicture(box, QStringLiteral("messagebox-%1.png").arg(QLatin1String(language)));
        // Ctrl+C copies the title and the text as given, not the HTML that spaces its lines.
        QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
                  (box.windowTitle() + QStringLiteral("\n\n") + text).toStdString()) << language;
        box.close();
    }
}

// The comparison table shows values with the unit the pages show beside them, in the current
// language, and its page column fits the longest tab label.
TEST_F(DialogsInEveryLanguage, TheComparisonTableShowsUnitsAndFitsEveryPageName) {
    SettingsImage onConsole{};
    SettingsImage file{};
    auto set = [](SettingsImage& image, const char* name, const char* value) {
        std::string error;
        ASSERT_TRUE(schema::Parse(image.data(), schema::Find(name), value, error)) << name << ": " << error;
    };
    set(onConsole, "power.card_time", "1.3");
    set(file, "power.card_time", "0.5");
    set(onConsole, "touchlcd.saver.minutes", "5");
    set(file, "touchlcd.saver.minutes", "10");
    set(onConsole, "sound.mic1.geq.1khz", "-3");
    set(file, "sound.mic1.geq.1khz", "4");
    set(onConsole, "startup.pad_beep", "1");
    set(onConsole, "sound.mic2.peq3.gain", "-6");
    struct Expected {
        const char* language;
        QString seconds;
        QString minutes;
    } expected[] = {{"English", QStringLiteral("1.3 sec"), QStringLiteral("5 min")},
                    {"Korean", QStringLiteral("1.3 초"), QStringLiteral("5 분")}};
    for (const Expected& e : expected) {
        UseInstalledLanguage(e.language);
        const std::vector<SettingDifference> differences = DescribeDifferences(onConsole.data(), file.data());
        std::map<QString, QString> shown;
        for (const SettingDifference& difference : differences) shown[difference.name] = difference.console;
        EXPECT_EQ(shown[QStringLiteral("power.card_time")], e.seconds);
        EXPECT_EQ(shown[QStringLiteral("touchlcd.saver.minutes")], e.minutes);
        EXPECT_EQ(shown[QStringLiteral("sound.mic1.geq.1khz")], QStringLiteral("-3 dB"));
        EXPECT_EQ(shown[QStringLiteral("startup.pad_beep")].contains(QStringLiteral("sec")), false);
        // The equalisers' rows say which microphone (and which band) they are.
        std::map<QString, QString> labels;
        for (const SettingDifference& difference : differences) labels[difference.name] = difference.setting;
        EXPECT_EQ(labels[QStringLiteral("sound.mic1.geq.1khz")], LangText("IDC_CHECK_SOUNDSET05") + QStringLiteral(" 1K"));
        EXPECT_EQ(labels[QStringLiteral("sound.mic2.peq3.gain")],
                  QStringLiteral("%1 %2 (3)").arg(LangText("IDC_CHECK_SOUNDSET06"), LangText("IDS_PEQ_GAIN")));

        SettingsComparisonDialog dialog(differences, QStringLiteral("/home/user/room 12.cfg"),
                                         SettingsComparisonDialog::Purpose::ImportQuestion);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("differences"));
        ASSERT_NE(table, nullptr);
        const QFontMetrics metrics(table->font());
        for (int tab = 0; tab < PageContainer::kPageCount; ++tab) {
            const char* key = PageContainer::TabLabelKey(tab);
            if (key == nullptr) continue;
            EXPECT_GT(table->columnWidth(0), metrics.horizontalAdvance(LangText(key)) + 6)
                << e.language << ": " << key;
        }
        SavePicture(dialog, QStringLiteral("comparison-%1.png").arg(QLatin1String(e.language)));
    }
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
