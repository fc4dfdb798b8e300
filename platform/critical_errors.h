#pragma once
// A folder on an empty removable drive is only a folder that cannot be used:
// the existence tests and writes fail quietly instead of the system asking for
// a disk in a box of its own. Asked for by each thread that looks at folders,
// for itself alone: a process-wide mode would be inherited by every program
// the installer starts, the client included (children also start with the
// system's default mode, platform/child_process.h).

#include <windows.h>

inline void QuietCriticalErrorsOnThisThread() { SetThreadErrorMode(SEM_FAILCRITICALERRORS, nullptr); }
