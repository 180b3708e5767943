#pragma once
// Every key the utility looks up in its language files, with the way the utility uses its value: the
// keys the settings schema names (captions, value names, value lists) from the schema itself, the
// others from a list kept here. The language-file test checks both files against all of them.

#include <string>
#include <vector>

namespace zep::testing_support {

enum class LanguageKeyKind {
    Text,       // a caption, label, tab or status text, used whole
    Message,    // message box: message, line feed, caption
    FileDialog, // file dialog: filter "text|pattern|...||", line feed, default extension
    Format,     // printf format; detail holds the kinds of the caller's arguments
    List,       // "|"-separated texts; number is how many
    ValueList,  // "|"-separated "value:text" items; number is the highest value allowed
};

struct LanguageKeyUse {
    LanguageKeyKind kind;
    const char* detail;
    int number;
};

struct RequiredLanguageKey {
    std::string key;
    LanguageKeyUse use;
};

const std::vector<RequiredLanguageKey>& RequiredLanguageKeys();

} // namespace zep::testing_support
