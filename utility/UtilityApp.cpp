/*
 * Works out the utility's folders and settings files from the executable's path, installs the
 * embedded font and builds the two user-interface fonts. InitEnvironment must run first, because
 * every path getter returns the members it fills. The settings getters read the program settings
 * file anew on each call.
 */
#include "utility/UtilityApp.h"

#include "common/DataPaths.h"
#include "common/IniFile.h"
#include "common/qt/LocalPath.h"
#include "utility/Language.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zep {
namespace {

constexpr size_t kSettingMaxChars = 1023;

} // namespace

bool UtilityApp::InitEnvironment(const QString& executablePath) {
    const QFileInfo executable(executablePath);
    m_programPath = executable.absoluteFilePath();
    m_programFolder = QDir::cleanPath(executable.absolutePath());
    m_resourceFolder = FromLocalPath(ResourceFolder(LocalPath(m_programFolder)));
    // Only the last extension is stripped: "zep.x86.exe" gives "zep.x86".
    m_executableName = executable.completeBaseName();
    m_programSettingsFile = m_resourceFolder + QLatin1Char('/') + m_executableName + QStringLiteral(".ini");

    m_dataFolder = FromLocalPath(DataFolder());
    // No separator is added here because the data folder already ends in "/".
    m_languageChoiceFile = m_dataFolder.isEmpty() ? QString() : m_dataFolder + m_executableName + QStringLiteral(".ini");
    // The folder is made only when a data root exists.
    if (!m_dataFolder.isEmpty()) MakeDirectoryPath(LocalPath(m_dataFolder));

    m_fonts.InstallFontResources(m_dataFolder, {{QString::fromUtf8(kFontResourceList),
                                                 QString::fromLatin1(kFontResourcePath)}});

    // 9 points is the 9 × dpi / 72 pixel height of the original; Qt does that sum itself.
    m_normalFont = QFont(fontFaceName(), 9, QFont::Normal);
    m_normalFont.setFixedPitch(true);
    m_normalFont.setStyleHint(QFont::TypeWriter);
    m_boldFont = m_normalFont;
    m_boldFont.setBold(true);
    // No step here reports a failure, so every path shown returns true.
    return true;
}

QString UtilityApp::fontFaceName() const {
    // The face name is the part of the list before the first '|', with blanks trimmed.
    return QString::fromUtf8(kFontResourceList).section(QLatin1Char('|'), 0, 0).trimmed();
}

QString UtilityApp::ReadProgramSetting(const char* section, const char* key,
                                       const QString& defaultValue) const {
    // The file is opened on every call and nothing is cached, so an edit on disk shows at the next
    // read.
    return QString::fromStdString(IniFile(LocalPath(m_programSettingsFile))
                                      .ReadString(section, key, defaultValue.toStdString(), kSettingMaxChars));
}

QString UtilityApp::UpdateInfoAddress() const { return ReadProgramSetting("UPDATE", "INFO"); }

int UtilityApp::RtcInitSetting() const {
    bool ok = false;
    // Blanks are trimmed first: " 7 " gives 7, while "7x" or a missing key gives 0.
    const int value = ReadProgramSetting("DEBUG", "RTC_INIT").trimmed().toInt(&ok);
    return ok ? value : 0;
}

QString UtilityApp::RememberedLanguage() const {
    return ReadRememberedLanguage(m_languageChoiceFile, QString::fromLatin1(kApplicationTitle));
}

bool UtilityApp::RememberLanguage(const QString& language) const {
    return WriteRememberedLanguage(m_languageChoiceFile, QString::fromLatin1(kApplicationTitle), language);
}

} // namespace zep
