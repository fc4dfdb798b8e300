#pragma once
// The desktop shell of this session (the signed-in user's explorer), named as
// the parent of a program that must run as that user rather than as the
// elevated installer: a process created with PROC_THREAD_ATTRIBUTE_PARENT_PROCESS
// takes its token (the user, at medium integrity), its job and its device map
// from the parent it names.

#include <windows.h>

#include "platform/owned_handle.h"

// The process id of the shell window's owner (GetShellWindow); 0 when no shell runs.
using ShellProcessFinder = DWORD (*)();

// The lookup above; tests put another process in the shell's place.
extern ShellProcessFinder findShellProcess;

// The shell's process, opened with PROCESS_CREATE_PROCESS (what naming it as a
// parent needs); no handle when no shell runs (the last error then
// ERROR_NOT_FOUND) or it cannot be opened (a shell of another user when an
// administrator's password elevated this program: the last error is OpenProcess's).
OwnedHandle OpenDesktopShell();
