#pragma once
// Loading a library by its full path, so that no library of that name found
// anywhere else is loaded in its place: the system DLLs loaded at run time and
// the sales-id encoder of the install folder.
//
// searchFlags (LOAD_LIBRARY_SEARCH_*) tell where the DLLs it imports come
// from. Windows 7 without the update that brought those flags refuses them
// with ERROR_INVALID_PARAMETER; there the library is loaded with
// LOAD_WITH_ALTERED_SEARCH_PATH, which looks for its imports in its own folder
// first and then in the system folders (and, after them, where the standard
// search goes on: the best such a system offers).

#include <windows.h>

using LibraryLoader = HMODULE(WINAPI*)(const wchar_t* path, HANDLE reserved, DWORD flags);

// LoadLibraryExW; tests put a stand-in in its place.
extern LibraryLoader loadLibraryEx;

// path must be a full path. Null when the library did not load.
HMODULE LoadLibraryByFullPath(const wchar_t* path, DWORD searchFlags);
