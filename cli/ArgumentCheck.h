#pragma once
// zep-cli --list checks a command's arguments once, before any console is reached, so that a wrong
// argument is named once instead of once per console: it runs itself with the command and
// ZEP_CLI_ARGUMENTS_ONLY=1 in the environment, and the command ends where it would connect.

namespace zep::cli {

inline constexpr const char* kArgumentsOnlyVariable = "ZEP_CLI_ARGUMENTS_ONLY";

// What such a run ends with once the arguments have passed; never seen by users.
inline constexpr int kExitArgumentsAccepted = 100;

// Whether this run only checks its arguments.
bool ArgumentsOnly();

} // namespace zep::cli
