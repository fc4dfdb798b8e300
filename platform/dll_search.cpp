#include "platform/dll_search.h"

#include <delayimp.h>
#include <strsafe.h>

#include "platform/full_path_library.h"

namespace {

// The side-by-side assembly of the activation context decides where a DLL it
// names comes from (the loader looks there before any folder); no other DLL
// is ever found that way.
bool ActivationContextNames(const wchar_t* name) {
    ACTCTX_SECTION_KEYED_DATA data = {};
    data.cbSize = sizeof(data);
    return FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, name, &data) != FALSE;
}

// The system folder, "\" and name; false when it does not fit.
bool SystemFolderPath(const wchar_t* name, wchar_t (&path)[MAX_PATH]) {
    const UINT folderLength = GetSystemDirectoryW(path, MAX_PATH);
    const size_t nameLength = wcslen(name);
    if (folderLength == 0 || folderLength + 1 + nameLength >= MAX_PATH) return false;
    path[folderLength] = L'\\';
    StringCchCopyW(path + folderLength + 1, MAX_PATH - folderLength - 1, name);
    return true;
}

// The delay-load helper asks this hook before it loads a delay-loaded DLL by
// its bare name: the DLL comes from the system folder instead, also where the
// program's own folder is still searched.
FARPROC WINAPI LoadDelayedDllFromSystemFolder(unsigned notification, PDelayLoadInfo info) {
    if (notification != dliNotePreLoadLibrary || !info->szDll) return nullptr;
    wchar_t name[MAX_PATH];
    size_t i = 0;
    for (; info->szDll[i] && i + 1 < MAX_PATH; ++i) {
        const unsigned char letter = static_cast<unsigned char>(info->szDll[i]);
        if (letter >= 0x80) return nullptr;  // system DLL names are plain ASCII
        name[i] = letter;
    }
    if (info->szDll[i]) return nullptr;
    name[i] = L'\0';
    return reinterpret_cast<FARPROC>(LoadSystemLibrary(name));
}

}  // namespace

// The hook the delay-load helper calls (declared with C linkage by
// <delayimp.h>); linked into every program that restricts its DLL search.
PfnDliHook __pfnDliNotifyHook2 = LoadDelayedDllFromSystemFolder;

SetDefaultDllDirectoriesFn FindSetDefaultDllDirectories() {
    return reinterpret_cast<SetDefaultDllDirectoriesFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
}

void RestrictDllSearchToSystemFolder(SetDefaultDllDirectoriesFn (*find)()) {
    const SetDefaultDllDirectoriesFn setDefault = find();
    if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
    SetDllDirectoryW(L"");  // at least the current folder is no longer searched
}

HMODULE LoadSystemLibrary(const wchar_t* name) {
    if (ActivationContextNames(name)) return LoadLibraryW(name);
    wchar_t path[MAX_PATH];
    if (!SystemFolderPath(name, path)) return nullptr;
    // The DLLs it imports are looked for in the system folder too.
    return LoadLibraryByFullPath(path, LOAD_LIBRARY_SEARCH_SYSTEM32);
}
