#pragma once
// Loading a library that is not a system DLL (the sales-id encoder of the
// install folder) by its full path, so that no library of that name found
// anywhere else is loaded in its place.
//
// The libraries it imports come from its own folder and the system folder
// (LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32). Windows 7
// without the update that brought those flags refuses them with
// ERROR_INVALID_PARAMETER; there the library is loaded with
// LOAD_WITH_ALTERED_SEARCH_PATH, which looks for its imports in its own folder
// first and then in the system folders (and, after them, where the standard
// search goes on: the best such a system offers).

#include <windows.h>

using LibraryLoader = HMODULE(WINAPI*)(const wchar_t* path, HANDLE reserved, DWORD flags);

// LoadLibraryExW; tests put a stand-in in its place.
extern LibraryLoader loadLibraryEx;

// path must be a full path. Null when the library did not load.
HMODULE LoadLibraryByFullPath(const wchar_t* path);
