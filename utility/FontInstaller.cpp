/*
 * Copies embedded font resources to files in a folder and registers them as application fonts for
 * this process, skipping faces the system already has. Each copied path goes into m_files and each
 * registered font id into m_fontIds. RemoveInstalledFonts, which the destructor also runs,
 * unregisters those ids, deletes those files and empties both lists.
 */
#include "utility/FontInstaller.h"

#include "common/DebugLog.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>

namespace zep {

CFontInstaller::~CFontInstaller() { RemoveInstalledFonts(); }

bool CFontInstaller::IsFontFamilyInstalled(const QString& face) {
    // hasFamily also resolves the other-language names fontconfig reports ("나눔고딕코딩" is
    // "NanumGothicCoding"), as the face list of Windows does.
    return QFontDatabase::hasFamily(face);
}

int CFontInstaller::InstallFontResources(const QString& folder, const QList<EmbeddedFont>& fonts) {
    int added = 0;
    // Only the first kMaxFonts entries are looked at; any more are ignored.
    for (const EmbeddedFont& font : fonts.first(qMin(fonts.size(), kMaxFonts))) {
        // listText has the form "Face|file name"; any other number of pieces skips the entry.
        QStringList pieces = font.listText.split(QLatin1Char('|'));
        if (pieces.size() != 2) continue;
        const QString face = pieces[0].trimmed();
        const QString fileName = pieces[1].trimmed();
        // A face the system already resolves is neither written nor registered; without a folder
        // nothing can be written.
        if (IsFontFamilyInstalled(face) || folder.isEmpty()) continue;

        const QString path = QDir(folder).filePath(fileName);
        // Any earlier file of that name is deleted before the copy.
        QFile::remove(path);
        QFile source(font.resourcePath);
        QFile target(path);
        if (source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly)) {
            target.write(source.readAll());
        }
        target.close();
        m_files.append(path); // remembered even when writing failed, so a partial file is removed

        const int id = QFontDatabase::addApplicationFont(path);
        // A failed registration is logged and not counted in the returned number.
        if (id < 0) {
            DebugLog(true, "font: could not add %s\n", QFile::encodeName(path).constData());
            continue;
        }
        m_fontIds.append(id);
        ++added;
    }
    return added;
}

void CFontInstaller::RemoveInstalledFonts() {
    // Fonts are unregistered before their files are deleted.
    for (int id : m_fontIds) QFontDatabase::removeApplicationFont(id);
    m_fontIds.clear();
    for (const QString& path : m_files) QFile::remove(path);
    m_files.clear();
}

} // namespace zep
