#pragma once
// The document mode of the system web browser control in this process. Left
// alone, the control renders every page in the old version 7 mode and sends
// that version's user agent; the mode it uses instead is read, when the
// control is first created in a process, from a value named after the
// program's file name.

#include <windows.h>

// Where the control looks for the mode, under HKEY_CURRENT_USER.
inline constexpr wchar_t kBrowserEmulationKey[] =
    L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";
// The newest engine the machine has, whatever the page declares.
constexpr DWORD kNewestEngineMode = 11001;

enum class EmulationWrite { AlreadySet, Written, Failed };

// Makes the value programName under root\keyPath the DWORD mode, creating
// the key when it is missing. A value that already holds the mode is left
// untouched; any other (another mode, another type) is replaced.
EmulationWrite SetBrowserEmulation(HKEY root, const wchar_t* keyPath, const wchar_t* programName, DWORD mode);

// The last component of this process's own file path ("installer.exe");
// false when the path cannot be read whole.
bool OwnProgramFileName(wchar_t* name, size_t size);

// The newest engine for this program, in the current user's hive. Must run
// before the first control of the process is created.
EmulationWrite UseNewestBrowserEngine();
