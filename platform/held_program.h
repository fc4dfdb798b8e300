#pragma once
// Starting a program whose file this process holds open. A program named by a
// text path is looked up again by the system when the process is created, and
// whatever the name leads to then is what runs: a link re-pointed, a folder
// above it renamed and replaced. So the process is created suspended, its
// image is compared with the held file, and it runs only when the two are the
// same file; otherwise it is ended before its first instruction.

#include <windows.h>

// StartChildProcess (platform/child_process.h) with the program's file held
// open by held (sharing reading only, so that the loader can map it). True,
// with process filled in and the process running, only when the new process's
// image is the held file (parentProcess as for StartChildProcess). On any
// other outcome nothing runs and the last error
// tells why: ERROR_ACCESS_DENIED when the image is another file or cannot be
// told, else CreateProcessW's own.
bool StartHeldProgram(HANDLE held, const wchar_t* applicationName, wchar_t* commandLine, bool inheritHandles,
                      DWORD creationFlags, const wchar_t* currentFolder, STARTUPINFOW& startup,
                      PROCESS_INFORMATION& process, HANDLE parentProcess = nullptr);

// True when the program image of process (its file, as the system names it
// now) is the file held by held; false when it is another or cannot be told.
bool ImageIsHeldFile(HANDLE process, HANDLE held);
