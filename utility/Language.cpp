/*
 * Keeps the current language file behind a mutex and answers every text lookup by reading that
 * file. It finds the language files in the resource folder, chooses the start language from the
 * remembered choice, the desktop's language and the fallback, and remembers a choice in an ini
 * file. It installs the Qt translation that matches the chosen language's name.
 * PrintfConversionsFit checks a translated format against its arguments before LangFormat lets it
 * reach asprintf.
 */
#include "utility/Language.h"

#include "common/DataPaths.h"
#include "common/DebugLog.h"
#include "common/IniFile.h"
#include "common/LanguageFile.h"
#include "common/qt/LocalPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace zep {
namespace {

// The remembered value is read up to 1023 characters.
constexpr size_t kRememberedChoiceMaxChars = 1023;
constexpr const char* kLanguageKey = "Language";

// Set on the user-interface thread, read by lookups from any thread.
QMutex currentFileLock;
// Empty until SetCurrentLanguageFile is called; LangText returns empty text meanwhile.
QString currentFile;

// The translation of Qt's own texts installed for the chosen language (owned by the application).
QTranslator* qtTranslator = nullptr;

// The language a language file is named after ("Korean"); English when no language has that name.
QLocale::Language LanguageNamed(const QString& name) {
    // Every language after QLocale::C is compared by its English name without regard to case, so
    // "korean" gives QLocale::Korean. A name that matches none gives English, which
    // UseQtTranslations treats as needing no translation.
    for (int language = QLocale::C + 1; language <= QLocale::LastLanguage; ++language) {
        const auto candidate = static_cast<QLocale::Language>(language);
        if (QLocale::languageToString(candidate).compare(name, Qt::CaseInsensitive) == 0) return candidate;
    }
    return QLocale::English;
}

} // namespace

void SetCurrentLanguageFile(const QString& path) {
    QMutexLocker guard(&currentFileLock);
    currentFile = path;
}

QString CurrentLanguageFile() {
    QMutexLocker guard(&currentFileLock);
    return currentFile;
}

QString LanguageFolder(const QString& programFolder) {
    const QString resources = FromLocalPath(ResourceFolder(LocalPath(programFolder)));
    // The trailing "/" lets LanguageFilePath append "Korean.ini" directly.
    return QDir(resources).filePath(QStringLiteral("language/utility")) + QLatin1Char('/');
}

QString LanguageFilePath(const QString& programFolder, const QString& language) {
    return LanguageFolder(programFolder) + language + QStringLiteral(".ini");
}

QStringList AvailableLanguages(const QString& programFolder) {
    QStringList names;
    const QFileInfoList files = QDir(LanguageFolder(programFolder))
                                    .entryInfoList({QStringLiteral("*.ini")}, QDir::Files | QDir::Readable);
    for (const QFileInfo& file : files) {
        // The language's name is the file name up to its last ".".
        const QString name = file.fileName().left(file.fileName().lastIndexOf(QLatin1Char('.')));
        if (!name.isEmpty()) names.append(name);
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

QString ReadRememberedLanguage(const QString& choiceFile, const QString& applicationTitle) {
    // Without a language-choice file nothing is remembered.
    if (choiceFile.isEmpty()) return {};
    const std::string value = IniFile(LocalPath(choiceFile))
                                  .ReadString(applicationTitle.toStdString(), kLanguageKey, "",
                                              kRememberedChoiceMaxChars);
    return QString::fromStdString(value);
}

bool WriteRememberedLanguage(const QString& choiceFile, const QString& applicationTitle, const QString& language) {
    if (choiceFile.isEmpty()) return false;
    return IniFile(LocalPath(choiceFile))
        .WriteString(applicationTitle.toStdString(), kLanguageKey, language.toStdString());
}

QString MatchRememberedLanguage(const QStringList& available, const QString& remembered) {
    for (const QString& language : available) {
        // The list's own spelling is returned, so a remembered "korean" gives "Korean", which
        // names the actual file.
        if (language.compare(remembered, Qt::CaseInsensitive) == 0) return language;
    }
    return {};
}

QString DefaultLanguageFor(QLocale::Language desktop) {
    return QString::fromLatin1(desktop == QLocale::Korean ? "Korean" : kFallbackLanguage);
}

StartLanguage ChooseStartLanguage(const QString& programFolder, const QString& remembered,
                                  QLocale::Language desktop) {
    const QStringList available = AvailableLanguages(programFolder);
    const auto usable = [&programFolder](const QString& language) {
        return !language.isEmpty() && LanguageFileHasTexts(LocalPath(LanguageFilePath(programFolder, language)));
    };
    const bool nothingRemembered = remembered.isEmpty();
    // Only the name of a file in the folder is taken: a path or a missing file never matches.
    const QString wanted =
        MatchRememberedLanguage(available, nothingRemembered ? DefaultLanguageFor(desktop) : remembered);
    if (usable(wanted)) return {wanted, false, false};
    // True only when a remembered name matched a file that has no texts.
    const bool unusableFile = !nothingRemembered && !wanted.isEmpty();
    const QString fallback = MatchRememberedLanguage(available, QString::fromLatin1(kFallbackLanguage));
    // fellBack stays false when nothing was remembered, so falling from the desktop's default to
    // English is not reported.
    if (usable(fallback)) return {fallback, !nothingRemembered, unusableFile};
    for (const QString& language : available)
        if (usable(language)) return {language, !nothingRemembered, unusableFile};
    return {};
}

bool UseLanguage(const QString& programFolder, const QString& choiceFile, const QString& applicationTitle,
                 const QString& language) {
    // The file is set before the write, so the choice holds for this run even when writing fails.
    SetCurrentLanguageFile(LanguageFilePath(programFolder, language));
    return WriteRememberedLanguage(choiceFile, applicationTitle, language);
}

bool UseQtTranslations(const QString& language) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return false;
    // The earlier translator goes first, so switching to English or to an untranslated language
    // leaves none installed.
    if (qtTranslator != nullptr) {
        QCoreApplication::removeTranslator(qtTranslator);
        delete qtTranslator;
        qtTranslator = nullptr;
    }
    const QLocale::Language chosen = LanguageNamed(language);
    if (chosen == QLocale::English) return false;
    // Parented to the application; deleted here when loading fails.
    auto* translator = new QTranslator(app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLocale(chosen), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        DebugLog(true, "language: Qt has no translation for %s in %s\n", language.toUtf8().constData(),
                 folder.toUtf8().constData());
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    qtTranslator = translator;
    return true;
}

// The std::string copy gives LangText a terminated key.
std::string LangTextUtf8(std::string_view key) { return LangText(std::string(key).c_str()).toStdString(); }

QString LangText(const char* key) {
    const QString file = CurrentLanguageFile();
    if (file.isEmpty() || key == nullptr) return {};
    return QString::fromStdString(ReadLanguageText(LocalPath(file), key));
}

QString LangMessage(const char* key) {
    const QString text = LangText(key);
    // "Save changes?\nTitle" gives the message "Save changes?" and the caption "Title"; "\nTitle"
    // has its only line feed at 0, so the whole text is the message.
    const qsizetype lastFeed = text.lastIndexOf(QLatin1Char('\n'));
    return lastFeed <= 0 ? text : text.left(lastFeed);
}

QString LangCaption(const char* key) {
    const QString text = LangText(key);
    const qsizetype lastFeed = text.lastIndexOf(QLatin1Char('\n'));
    return lastFeed <= 0 ? QString() : text.mid(lastFeed + 1);
}

// Walks the format once, matching each conversion to the next letter of kinds. "%s has %5.2f%%"
// with kinds "sf" fits: %s is 's', the flags and width "5", the precision ".2" are skipped, 'f' is
// 'f', and "%%" counts nothing.
bool PrintfConversionsFit(const QString& format, const QString& kinds, bool allowFewer) {
    qsizetype used = 0;
    const qsizetype length = format.size();
    for (qsizetype i = 0; i < length; ++i) {
        if (format[i] != QLatin1Char('%')) continue;
        // A "%" as the last character never fits.
        if (++i >= length) return false;
        if (format[i] == QLatin1Char('%')) continue;
        while (i < length && QStringLiteral("-+ #0'").contains(format[i])) ++i;
        while (i < length && format[i].isDigit()) ++i;
        if (i < length && format[i] == QLatin1Char('.')) {
            ++i;
            while (i < length && format[i].isDigit()) ++i;
        }
        // A format that ends after flags, width or precision has no conversion and never fits.
        if (i >= length) return false;
        const QChar conversion = format[i];
        QChar kind;
        if (QStringLiteral("diouxXc").contains(conversion)) kind = QLatin1Char('i');
        else if (QStringLiteral("fFeEgGaA").contains(conversion)) kind = QLatin1Char('f');
        else if (conversion == QLatin1Char('s')) kind = QLatin1Char('s');
        else return false; // "*", "$", length modifiers, %n, %p ...
        // A conversion beyond the arguments or of the wrong kind fails; "%d" with kinds "s" fails
        // here.
        if (used >= kinds.size() || kinds[used] != kind) return false;
        ++used;
    }
    // "hello" with kinds "s" uses none: it fits only with allowFewer, as LangFormat passes.
    return allowFewer || used == kinds.size();
}

namespace detail {

// Cuts the text to kLangFormatMaxChars characters.
QString FinishFormat(const QString& text) { return text.left(kLangFormatMaxChars); }

void ReportFormatMismatch(const char* key, const QString& format, const QString& kinds) {
    DebugLog(true, "language: \"%s\" = \"%s\" does not fit the arguments (%s)\n", key,
             format.toUtf8().constData(), kinds.toUtf8().constData());
}

} // namespace detail
} // namespace zep
