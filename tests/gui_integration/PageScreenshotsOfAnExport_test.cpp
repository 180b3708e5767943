// An export through the main form against a simulated console writes eighteen real pictures of the
// pages beside the configuration file and leaves the form as it was.

#include "support/MainFormFixture.h"

#include "utility/ConfigFileActions.h"
#include "utility/PageScreenshots.h"
#include "utility/pages/av/SoundPage.h"

#include <QImage>
#include <QPushButton>
#include <QSet>

#include <filesystem>

namespace zep::test {
namespace {
namespace ZEP_UNITY_ID {

// How many colours a picture has: a real page has text, frames and controls.
int Colours(const QImage& picture) {
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2) colours.insert(picture.pixel(x, y));
    return static_cast<int>(colours.size());
}

TEST_F(MainFormTest, AnExportLeavesEighteenPicturesOfThePagesBesideTheFile) {
    config.identity.modelByte = 0x00; // a console without the HDMI page
    StartConsole();
    CreateForm();
    form->resize(1120, 760);
    form->show();
    ASSERT_TRUE(ConnectToConsole());
    PageContainer& pages = form->Pages();
    ASSERT_FALSE(pages.IsTabShown(PageContainer::kTabHdmi));
    pages.setCurrentIndex(PageContainer::kTabSound);
    QTest::mouseClick(&pages.Sound()->ChannelButton(4), Qt::LeftButton); // MIC#1
    pages.setCurrentIndex(5);
    const size_t modeChanges = Received("FA 11 56").size();

    const std::string folderName = folder.File("site.v2");
    std::filesystem::create_directories(folderName);
    ConfigFileActions::Dialogs dialogs;
    dialogs.saveFileName = [&](QWidget*, const QString&, const QString&, const QString&) {
        return QString::fromStdString(folderName + "/room1.cfg");
    };
    std::vector<std::string> errors;
    dialogs.error = [&](QWidget*, const char* key, const QString&) { errors.push_back(key); };
    ConfigFileActions::AttachTo(*form, function, dialogs)->ExportConfiguration();
    EXPECT_TRUE(errors.empty());

    std::vector<QImage> pictures;
    for (int number = 1; number <= kPageScreenshotCount; ++number) {
        const QString file = ScreenshotFileName(QString::fromStdString(folderName + "/room1"), number);
        QImage picture(file);
        ASSERT_FALSE(picture.isNull()) << file.toStdString();
        EXPECT_EQ(picture.size(), form->size()) << number;
        EXPECT_GT(Colours(picture), 16) << number;
        pictures.push_back(picture);
    }
    EXPECT_FALSE(std::filesystem::exists(folderName + "/room1 (19).png"));
    // Every page, and each of the six sound channels, looks different.
    for (size_t a = 0; a < pictures.size(); ++a)
        for (size_t b = a + 1; b < pictures.size(); ++b) EXPECT_NE(pictures[a], pictures[b]) << a + 1 << ", " << b + 1;

    // The form as it was, and not a frame more to the console.
    EXPECT_EQ(pages.currentIndex(), 5);
    EXPECT_FALSE(pages.IsTabShown(PageContainer::kTabHdmi));
    EXPECT_EQ(pages.Sound()->CurrentChannel(), 4);
    for (int channel = 0; channel < SoundPage::kChannels; ++channel)
        EXPECT_EQ(pages.Sound()->ChannelButton(channel).isChecked(), channel == 4) << channel;
    EXPECT_EQ(Received("FA 11 56").size(), modeChanges);
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep::test
