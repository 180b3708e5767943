#pragma once
// The language tables: every text the utility shows is a key of section "STRING" in the current
// language file, "<program folder>/language/utility/<language>.ini" (an installed program's are in
// its resource folder, see LanguageFolder). Nothing is cached, so an edited file takes effect at the
// next lookup. Until a language is chosen every lookup is empty.

#include <QLocale>
#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <type_traits>
#include <tuple>

namespace zep {

// The language used when the remembered one cannot be.
inline constexpr const char* kFallbackLanguage = "English";

void SetCurrentLanguageFile(const QString& path);
QString CurrentLanguageFile();

// "<resource folder>/language/utility/" and the file of one language in it: beside the program in a
// build, "<prefix>/share/zep/language/utility/" when it is installed.
QString LanguageFolder(const QString& programFolder);
QString LanguageFilePath(const QString& programFolder, const QString& language);

// Names of the languages (file names without ".ini"), sorted without regard to case.
QStringList AvailableLanguages(const QString& programFolder);

// The remembered choice: key "Language" of section applicationTitle in the language-choice file;
// empty when none is remembered. Writing does nothing (and returns false) without a language-choice
// file.
QString ReadRememberedLanguage(const QString& choiceFile, const QString& applicationTitle);
bool WriteRememberedLanguage(const QString& choiceFile, const QString& applicationTitle, const QString& language);

// The entry of available that equals remembered without regard to case; empty when there is none.
QString MatchRememberedLanguage(const QStringList& available, const QString& remembered);

// Without a remembered choice the desktop's language decides: Korean for Korean, English otherwise.
QString DefaultLanguageFor(QLocale::Language desktop);

// The language a start applies: the remembered one when the language folder holds a file of that
// name with texts in it; with none remembered, the desktop's. Anything else (a missing or empty
// file, an empty name, a path) falls back to English, or to the first language there is, so the
// captions are never blank; fellBack then says the remembered choice was not used. Empty only when
// the folder holds no language at all.
struct StartLanguage {
    QString language;
    bool fellBack = false;
    bool unusableFile = false; // fell back although the remembered language has a file: it holds no texts
};
StartLanguage ChooseStartLanguage(const QString& programFolder, const QString& remembered,
                                  QLocale::Language desktop);

// What choosing a language does before the windows take its texts: it becomes the current
// language file and is remembered in the language-choice file. The choice holds for this run even
// when it cannot be remembered; returns whether it was.
bool UseLanguage(const QString& programFolder, const QString& choiceFile, const QString& applicationTitle,
                 const QString& language);

// Qt's own texts (file dialogs, message-box buttons) in the language of that name ("Korean"), from
// Qt's translations (qtbase_ko.qm in Qt's translations folder); English, or a language Qt has no
// translation for, takes the ones installed before away. Returns whether a translation is in use.
bool UseQtTranslations(const QString& language);

// The value of key with "\n" turned into line feeds and then "\r" into carriage returns.
QString LangText(const char* key);
// The same as UTF-8, for the schema's value names, which take a translator of std::strings.
std::string LangTextUtf8(std::string_view key);
// A message-box or file-dialog value: the message (or filter) is everything before the last line
// feed, the caption (or default extension) everything after it. Without a line feed, or when the
// only one is the first character, the whole text is the message and the caption is empty.
QString LangMessage(const char* key);
QString LangCaption(const char* key);

// The longest text LangFormat returns.
inline constexpr qsizetype kLangFormatMaxChars = 8191;

// Whether a printf format's conversions fit the arguments a caller passes: kinds holds one letter
// per argument, 'i' integer, 'f' floating point, 's' text. With allowFewer, a format that uses only
// the first arguments also fits. "%%" is no conversion; "%n", "*" and length modifiers never fit.
bool PrintfConversionsFit(const QString& format, const QString& kinds, bool allowFewer);

namespace detail {
template <typename T> constexpr char ArgumentKind() {
    using U = std::decay_t<T>;
    if constexpr (std::is_same_v<U, QString> || std::is_same_v<U, std::string> ||
                  std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
        return 's';
    } else if constexpr (std::is_floating_point_v<U>) {
        return 'f';
    } else {
        static_assert(std::is_integral_v<U> && sizeof(U) <= sizeof(int), "LangFormat takes int-sized integers");
        return 'i';
    }
}
template <typename T> auto HoldArgument(const T& value) {
    using U = std::decay_t<T>;
    if constexpr (std::is_same_v<U, QString>) return value.toUtf8();
    else if constexpr (std::is_same_v<U, std::string>) return QByteArray::fromStdString(value);
    else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) return QByteArray(value);
    else if constexpr (std::is_floating_point_v<U>) return static_cast<double>(value);
    else return static_cast<int>(value);
}
inline const char* PassArgument(const QByteArray& held) { return held.constData(); }
inline double PassArgument(double held) { return held; }
inline int PassArgument(int held) { return held; }
QString FinishFormat(const QString& text);
void ReportFormatMismatch(const char* key, const QString& format, const QString& kinds);
} // namespace detail

// LangText(key) used as a printf format with the arguments (texts as UTF-8), at most
// kLangFormatMaxChars characters. A value whose conversions do not fit the arguments is never
// formatted: it is returned as it stands, so a faulty language file cannot crash the program.
template <typename... Args> QString LangFormat(const char* key, const Args&... args) {
    const QString format = LangText(key);
    const QString kinds = QString::fromLatin1(std::string{detail::ArgumentKind<Args>()...});
    if (!PrintfConversionsFit(format, kinds, true)) {
        detail::ReportFormatMismatch(key, format, kinds);
        return detail::FinishFormat(format);
    }
    const QByteArray formatBytes = format.toUtf8();
    auto held = std::make_tuple(detail::HoldArgument(args)...);
    return detail::FinishFormat(std::apply(
        [&](const auto&... value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
            return QString::asprintf(formatBytes.constData(), detail::PassArgument(value)...);
#pragma GCC diagnostic pop
        },
        held));
}

} // namespace zep
