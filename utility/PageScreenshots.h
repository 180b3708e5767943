#pragma once
// The pictures of the settings pages that follow every export of a configuration file, so that an
// installer keeps a visual record of what the file holds: "<file name without extension> (NN).png"
// beside the file, NN from 01. Tabs 0 to 12 in turn, the sound page once per channel: eighteen
// pictures of the main form, also of pages whose tab this console's model hides. The pages are
// rendered (not copied from the screen), so other windows and the desktop never get into them.

#include <QString>
#include <QStringList>

namespace zep {

class MainForm;

inline constexpr int kPageScreenshotCount = 18;

// The configuration file's path up to its file name's last dot (the whole name when it has none);
// a dot in a folder's name does not count.
QString ScreenshotBaseName(const QString& configurationPath);
// "<base> (NN).png".
QString ScreenshotFileName(const QString& base, int number);

// Takes the eighteen pictures under base and returns the files written. A picture that cannot be
// written is skipped; its number is not used again. The active tab and the sound page's channel are
// the same afterwards.
QStringList SavePageScreenshots(MainForm& form, const QString& base);
// The same pictures as "<folder>/zep (NN).png" (zep --screenshots=DIR); makes the folder.
QStringList SavePageScreenshotsInto(MainForm& form, const QString& folder);

} // namespace zep
