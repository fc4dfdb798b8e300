#pragma once
// A DLL planted next to a program of ours (a downloaded installer, an
// uninstaller among the client's libraries) must never load.

#include <windows.h>

using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);

// kernel32's SetDefaultDllDirectories; null on Windows 7 without the update
// that brought it (KB2533623), and on Vista.
SetDefaultDllDirectoriesFn FindSetDefaultDllDirectories();

// Before anything else loads a DLL: only the system folder is searched from
// here on. Where SetDefaultDllDirectories is missing the current folder is
// dropped, but the program's own folder is still searched first: every system
// DLL is then loaded through LoadSystemLibrary, never by its bare name.
void RestrictDllSearchToSystemFolder(SetDefaultDllDirectoriesFn (*find)() = FindSetDefaultDllDirectories);

// Loads a system DLL by its name ("gdiplus.dll") without any folder search:
// from the side-by-side assembly the process's activation context names for
// it (the version 6 common controls of the program's manifest), otherwise by
// its full path in the system folder, with the DLLs it imports taken from
// there too. Null when it cannot be loaded.
HMODULE LoadSystemLibrary(const wchar_t* name);
