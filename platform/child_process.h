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
//
// The children of an elevated program find no DLL but the system's where a
// user could have put one: their current folder is the system folder (never
// the download folder the installer was started from), their PATH is the
// machine's own (the user's PATH entries left out), and where Windows has it
// the loader takes every DLL it can from the system folder before the
// program's own ("prefer system32", PROC_THREAD_ATTRIBUTE_MITIGATION_POLICY
// with PROCESS_CREATION_MITIGATION_POLICY_IMAGE_LOAD_PREFER_SYSTEM32_ALWAYS_ON;
// Windows 10 1607 and later). A system that refuses that attribute starts the
// child without it.

#include <windows.h>

#include <string>
#include <vector>

using ProcessCreator = BOOL(WINAPI*)(const wchar_t* applicationName, wchar_t* commandLine,
                                     SECURITY_ATTRIBUTES* processAttributes, SECURITY_ATTRIBUTES* threadAttributes,
                                     BOOL inheritHandles, DWORD creationFlags, void* environment,
                                     const wchar_t* currentFolder, STARTUPINFOW* startup,
                                     PROCESS_INFORMATION* process);

// CreateProcessW; tests put a recorder in its place to see what Windows is handed.
extern ProcessCreator createChildProcess;

using AttributeUpdater = BOOL(WINAPI*)(LPPROC_THREAD_ATTRIBUTE_LIST list, DWORD flags, DWORD_PTR attribute,
                                       void* value, SIZE_T size, void* previousValue, SIZE_T* returnSize);

// UpdateProcThreadAttribute; tests put a recorder (or a refusing fake, as
// older Windows refuses an attribute) in its place.
extern AttributeUpdater updateChildAttribute;

// CreateProcessW with CREATE_DEFAULT_ERROR_MODE added to creationFlags, no
// process or thread attributes, the caller's environment with the machine's
// PATH (ChildEnvironment), the system folder as current folder unless
// currentFolder names one, and the "prefer system32" mitigation where Windows
// takes it. With parentProcess (a handle with PROCESS_CREATE_PROCESS access),
// the child is created as that process's child: it gets that process's token
// and job, not this one's. commandLine must be writable (CreateProcessW writes
// into it) and begin with the quoted program path. True with process filled in
// when the child was created.
bool StartChildProcess(const wchar_t* applicationName, wchar_t* commandLine, bool inheritHandles, DWORD creationFlags,
                       const wchar_t* currentFolder, STARTUPINFOW& startup, PROCESS_INFORMATION& process,
                       HANDLE parentProcess = nullptr);

// The machine's PATH: the system environment's "Path" value with %SystemRoot%
// and %windir% expanded to the Windows folder; an entry that names any other
// variable (which the user's environment could shadow) is left out. The
// system folder, the Windows folder and "System32\Wbem" where the value cannot be read.
std::wstring MachinePath();

// An environment block (UTF-16, "name=value" strings, an empty one at the
// end) of current (the same form) with every "Path" replaced by path, a
// missing one added, and the per-drive current folders ("=C:=...") left out.
std::vector<wchar_t> ChildEnvironment(const wchar_t* current, const std::wstring& path);
