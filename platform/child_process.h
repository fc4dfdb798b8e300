#pragma once
// Every child process of the installer and the uninstaller is created here.
//
// The command line always names the program itself, in quotes, before its
// arguments: Windows hands a child whose command line is missing the bare
// path of its program, so that a program in "C:\Program Files (x86)\kelvor"
// would find "Files" and "(x86)\kelvor\kelvor.exe" among its arguments.
//
// Each child starts with the system's default error mode
// (CREATE_DEFAULT_ERROR_MODE): the quiet handling of critical errors that the
// installer's folder checks ask for is set per thread, and is not the child's
// to inherit.

#include <windows.h>

using ProcessCreator = BOOL(WINAPI*)(const wchar_t* applicationName, wchar_t* commandLine,
                                     SECURITY_ATTRIBUTES* processAttributes, SECURITY_ATTRIBUTES* threadAttributes,
                                     BOOL inheritHandles, DWORD creationFlags, void* environment,
                                     const wchar_t* currentFolder, STARTUPINFOW* startup,
                                     PROCESS_INFORMATION* process);

// CreateProcessW; tests put a recorder in its place to see what Windows is handed.
extern ProcessCreator createChildProcess;

// CreateProcessW with CREATE_DEFAULT_ERROR_MODE added to creationFlags, no
// process or thread attributes and the caller's environment. commandLine must
// be writable (CreateProcessW writes into it) and begin with the quoted
// program path. True with process filled in when the child was created.
bool StartChildProcess(const wchar_t* applicationName, wchar_t* commandLine, bool inheritHandles, DWORD creationFlags,
                       const wchar_t* currentFolder, STARTUPINFOW& startup, PROCESS_INFORMATION& process);
