#pragma once
// Names the calling thread (at most 15 characters), as top -H, gdb and the idle benchmark show it.

#include <pthread.h>

namespace zep {

inline void NameThisThread(const char* name) { pthread_setname_np(pthread_self(), name); }

} // namespace zep
