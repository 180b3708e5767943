/*
 * Writes numbered PNG pictures of the main form's settings pages by walking the page container tab
 * by tab: one picture for each tab and, on the sound tab, one for each channel. A shared capture
 * step numbers each picture, flushes pending layouts and renders the form, so the tab order fixes
 * the file numbers. The active tab, each tab's visibility and the sound page's channel view are
 * put back when the walk ends.
 */
#include "utility/PageScreenshots.h"

#include "utility/MainForm.h"
#include "utility/controls/ScreenCapture.h"
#include "utility/pages/av/SoundPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>

namespace zep {
namespace {

constexpr int kScreenshotTabs = 13; // the TLK-3300 test panel holds no settings

} // namespace

QString ScreenshotBaseName(const QString& configurationPath) {
    // With no '/' the search gives -1, so the name starts at 0. Example: "/x/cfg.zep" has its name
    // at 3 and its dot at 6, giving "/x/cfg". In "/a.b/cfg" the dot at 2 lies before 5, so the
    // whole path is kept.
    const qsizetype nameStart = configurationPath.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = configurationPath.lastIndexOf(QLatin1Char('.'));
    // A dot that starts the name (a hidden file) would leave no name at all.
    return dot > nameStart ? configurationPath.left(dot) : configurationPath;
}

QString ScreenshotFileName(const QString& base, int number) {
    // Padded to width 2 with '0': 3 gives "cfg (03).png", while 100 and above take three digits.
    return QStringLiteral("%1 (%2).png").arg(base).arg(number, 2, 10, QLatin1Char('0'));
}

QStringList SavePageScreenshots(MainForm& form, const QString& base) {
    PageContainer& pages = form.Pages();
    const int activeTab = pages.currentIndex();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QStringList saved;
    int number = 0;
    auto capture = [&] {
        // The number is counted before the capture, so a picture that fails still uses up its
        // number and later files keep their place in tab order.
        ++number;
        // The page just brought forward lays itself out before it is drawn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ScreenCapture picture;
        const QString file = ScreenshotFileName(base, number);
        if (picture.Capture(form) && picture.Save(file)) saved.append(file);
    };
    for (int tab = 0; tab < kScreenshotTabs; ++tab) {
        const bool hidden = !pages.isTabVisible(tab);
        // A tab this model hides is shown only long enough to be captured and is hidden again
        // below.
        if (hidden) pages.setTabVisible(tab, true);
        pages.setCurrentIndex(tab);
        if (tab == PageContainer::kTabSound) {
            for (int channel = 0; channel < SoundPage::kChannels; ++channel) {
                pages.Sound()->ShowSingleChannel(channel);
                capture();
            }
            pages.Sound()->ShowSingleChannel(-1);
        } else {
            capture();
        }
        if (hidden) pages.setTabVisible(tab, false);
    }
    pages.setCurrentIndex(activeTab);
    QGuiApplication::restoreOverrideCursor();
    return saved;
}

QStringList SavePageScreenshotsInto(MainForm& form, const QString& folder) {
    if (!QDir().mkpath(folder)) return {};
    return SavePageScreenshots(form, QDir(folder).filePath(QStringLiteral("zep")));
}

} // namespace zep
