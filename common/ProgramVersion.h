#pragma once
// The version every program of the ZEP console tools reports (and the packages carry): the
// project's version, passed in by the build.

namespace zep {

inline constexpr const char* kProgramVersion = ZEP_PROGRAM_VERSION;

} // namespace zep
