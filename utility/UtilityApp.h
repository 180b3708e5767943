#pragma once
// The utility's application object: the environment every window takes for granted (folders,
// settings files, the embedded font and the two user-interface fonts). The GUI builds the windows
// on top of it; tests build only the environment.

#include "common/ProgramVersion.h"
#include "common/qt/FontInstaller.h"

#include <QFont>
#include <QString>

namespace zep {

inline constexpr const char* kApplicationTitle = "VELMOR.ZEP UTILITY";
// The embedded font's face name and the file name it is written under.
inline constexpr const char* kFontResourceList = "나눔고딕코딩|f_ngc.ttf";
inline constexpr const char* kFontResourcePath = ":/fonts/NanumGothicCoding.ttf";

class UtilityApp {
public:
    UtilityApp() = default;
    UtilityApp(const UtilityApp&) = delete;
    UtilityApp& operator=(const UtilityApp&) = delete;

    // The start-up steps before any window: works out the folders and files for the executable at
    // executablePath, creates the data folder, installs the embedded font and creates the fonts.
    // A missing data root leaves the data folder and the language-choice file empty; nothing is
    // then written there. Returns false only when the program cannot run.
    bool InitEnvironment(const QString& executablePath);

    // The executable itself, and its folder without a trailing separator.
    const QString& programPath() const { return m_programPath; }
    const QString& programFolder() const { return m_programFolder; }
    // Folder of the read-only files the utility keeps beside itself in a build (language files,
    // device list, program settings file); "<prefix>/share/zep" when it is installed. No trailing
    // separator.
    const QString& resourceFolder() const { return m_resourceFolder; }
    // "<data root>/VELMOR/", always ending in "/"; empty without a data root.
    const QString& dataFolder() const { return m_dataFolder; }
    // Executable name without folder and extension ("zep").
    const QString& executableName() const { return m_executableName; }
    // Data folder + executable name + ".ini"; empty without a data folder.
    const QString& languageChoiceFile() const { return m_languageChoiceFile; }
    // Resource folder + "/" + executable name + ".ini"; read only.
    const QString& programSettingsFile() const { return m_programSettingsFile; }

    // A value of the program settings file, at most 1023 characters.
    QString ReadProgramSetting(const char* section, const char* key, const QString& defaultValue = {}) const;
    // Address of the update information: section "UPDATE", key "INFO".
    QString UpdateInfoAddress() const;
    // Section "DEBUG", key "RTC_INIT", an integer (0 when missing or not a number).
    int RtcInitSetting() const;

    // The remembered language ("Korean" when none) and remembering a new one.
    QString RememberedLanguage() const;
    bool RememberLanguage(const QString& language) const;

    // The user-interface fonts: the embedded face at 9 points, fixed pitch; the bold one is for
    // headers.
    const QFont& normalFont() const { return m_normalFont; }
    const QFont& boldFont() const { return m_boldFont; }
    QString fontFaceName() const;

    FontInstaller& fontInstaller() { return m_fonts; }

private:
    QString m_programPath;
    QString m_programFolder;
    QString m_resourceFolder;
    QString m_dataFolder;
    QString m_executableName;
    QString m_languageChoiceFile;
    QString m_programSettingsFile;
    QFont m_normalFont;
    QFont m_boldFont;
    FontInstaller m_fonts; // removes the installed font when the application object goes
};

} // namespace zep
