#pragma once
// Installs the fonts compiled into the program for this process only, and undoes that at exit.

#include <QList>
#include <QString>
#include <QStringList>

namespace zep {

// One embedded font: its list text "<face name>|<file name>" and the Qt resource holding the file.
struct EmbeddedFont {
    QString listText;
    QString resourcePath;
};

class FontInstaller {
public:
    FontInstaller() = default;
    FontInstaller(const FontInstaller&) = delete;
    FontInstaller& operator=(const FontInstaller&) = delete;
    ~FontInstaller();

    // The most fonts one call installs; further entries are ignored.
    static constexpr qsizetype kMaxFonts = 10;

    // For each font whose face is not already known to the system: write its file into folder
    // (replacing an old one) and add it for this process. A list text that does not split into
    // exactly two pieces is skipped. With an empty folder nothing is written. Returns the number of
    // fonts added.
    int InstallFontResources(const QString& folder, const QList<EmbeddedFont>& fonts);

    // Removes every font this object added and deletes the files it wrote.
    void RemoveInstalledFonts();

    const QStringList& installedFiles() const { return m_files; }

    // Whether a font family of that face name (any of its localised names, compared without regard
    // to case) is installed.
    static bool IsFontFamilyInstalled(const QString& face);

private:
    QStringList m_files;
    QList<int> m_fontIds;
};

} // namespace zep
