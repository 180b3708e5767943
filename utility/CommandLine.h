#pragma once
// The utility's command line, checked before any window opens: an option it does not know is a
// typing error to be told, not something to ignore.

#include <string>
#include <vector>

namespace zep {

// What --help prints (and what an unknown option is answered with).
extern const char* const kUtilityUsage;

// The first argument (after the program name) that is neither an option of the utility nor one of
// Qt's own (-platform NAME, -style NAME, -reverse ...); empty when every argument is known.
// The address option is found anywhere inside an argument, as it always was.
std::string FirstUnknownArgument(const std::vector<std::string>& arguments);

} // namespace zep
