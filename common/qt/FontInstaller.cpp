/*
 * Installs embedded fonts for this process when their family is missing, copying each file from
 * its Qt resource into a folder and registering it with Qt's font database. The installer
 * remembers the files it wrote and the ids Qt returned. RemoveInstalledFonts, also run by the
 * destructor, unregisters those fonts and deletes those files.
 */
#include "common/qt/FontInstaller.h"

#include "common/DebugLog.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>

#ifdef ZEP_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace zep {

FontInstaller::~FontInstaller() { RemoveInstalledFonts(); }

namespace {

#ifdef ZEP_HAVE_FONTCONFIG
// Asks fontconfig, which knows every name of a family in every language ("나눔고딕코딩" is
// "NanumGothicCoding"); Qt lists only one name per family.
bool FontconfigHasFamily(const QString& face) {
    const QByteArray name = face.toUtf8();
    // Lists the fonts whose family matches the name, asking only for the family property; any
    // match counts as installed. Every object created here is destroyed before returning,
    // whichever step failed.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    bool found = false;
    if (pattern != nullptr && objects != nullptr &&
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()))) {
        if (FcFontSet* fonts = FcFontList(nullptr, pattern, objects)) {
            found = fonts->nfont > 0;
            FcFontSetDestroy(fonts);
        }
    }
    if (objects != nullptr) FcObjectSetDestroy(objects);
    if (pattern != nullptr) FcPatternDestroy(pattern);
    return found;
}
#endif

} // namespace

bool FontInstaller::IsFontFamilyInstalled(const QString& face) {
    // Qt's own list is checked first; fontconfig is asked only when Qt has no match.
    if (QFontDatabase::families().contains(face, Qt::CaseInsensitive)) return true;
#ifdef ZEP_HAVE_FONTCONFIG
    return FontconfigHasFamily(face);
#else
    return false;
#endif
}

int FontInstaller::InstallFontResources(const QString& folder, const QList<EmbeddedFont>& fonts) {
    int added = 0;
    // Only the first kMaxFonts entries are tried: a list of 12 fonts yields at most 10 attempts.
    for (const EmbeddedFont& font : fonts.first(qMin(fonts.size(), kMaxFonts))) {
        QStringList pieces = font.listText.split(QLatin1Char('|'));
        if (pieces.size() != 2) continue;
        const QString face = pieces[0].trimmed();
        const QString fileName = pieces[1].trimmed();
        // An installed family, or an empty folder, skips the entry before anything is written or
        // remembered.
        if (IsFontFamilyInstalled(face) || folder.isEmpty()) continue;

        const QString path = QDir(folder).filePath(fileName);
        // Removes an older file of that name first, so the write below replaces it.
        QFile::remove(path);
        QFile source(font.resourcePath);
        QFile target(path);
        if (source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly)) {
            target.write(source.readAll());
        }
        target.close();
        m_files.append(path); // remembered even when writing failed, so a partial file is removed

        const int id = QFontDatabase::addApplicationFont(path);
        // A negative id means Qt could not load the file. The file stays listed for removal, but
        // no id is kept and the font is not counted.
        if (id < 0) {
            DebugLog(true, "font: could not add %s\n", QFile::encodeName(path).constData());
            continue;
        }
        m_fontIds.append(id);
        ++added;
    }
    return added;
}

void FontInstaller::RemoveInstalledFonts() {
    for (int id : m_fontIds) QFontDatabase::removeApplicationFont(id);
    m_fontIds.clear();
    for (const QString& path : m_files) QFile::remove(path);
    m_files.clear();
}

} // namespace zep
