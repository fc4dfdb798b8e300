// Started by dll_search_test from a folder that also holds DLLs named like
// system DLLs. It sets up the DLL search the way the installer does on a
// Windows without SetDefaultDllDirectories (its finder made to answer null)
// unless told "restricted", loads one DLL the way its first argument names,
// and tells by its exit code where the DLL came from. Its manifest names the
// version 6 common controls, as the installer's does; netapi32.dll is
// delay-loaded, as the installer's window, drawing and shell DLLs are.
#include <windows.h>
#include <lm.h>

#include <string>

#include "platform/dll_search.h"
#include "tests/windows/dll_search/dll_search_places.h"

namespace {

SetDefaultDllDirectoriesFn Missing() { return nullptr; }

std::wstring FolderOf(HMODULE module) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::wstring();
    std::wstring folder(path, length);
    return folder.substr(0, folder.rfind(L'\\'));
}

bool SameFolder(const std::wstring& a, const std::wstring& b) {
    return !a.empty() && CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool Below(const std::wstring& path, std::wstring folder) {
    folder += L'\\';
    return path.size() > folder.size() &&
           CompareStringOrdinal(path.c_str(), static_cast<int>(folder.size()), folder.c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::wstring Folder(UINT(WINAPI* get)(LPWSTR, UINT)) {
    wchar_t folder[MAX_PATH];
    const UINT length = get(folder, MAX_PATH);
    return length && length < MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

int PlaceOf(HMODULE module) {
    if (!module) return kNotLoaded;
    const std::wstring folder = FolderOf(module);
    if (SameFolder(folder, FolderOf(nullptr))) return kFromOwnFolder;
    // A 32-bit program on 64-bit Windows may be shown the system folder's 32-bit twin.
    if (SameFolder(folder, Folder(GetSystemDirectoryW)) || SameFolder(folder, Folder(GetSystemWow64DirectoryW)))
        return kFromSystemFolder;
    if (Below(folder, Folder(GetSystemWindowsDirectoryW))) return kFromWindowsFolder;
    return kFromElsewhere;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring how = argc > 1 ? argv[1] : L"";
    RestrictDllSearchToSystemFolder(how == L"restricted" ? FindSetDefaultDllDirectories : Missing);
    if (how == L"bare-name") return PlaceOf(LoadLibraryW(L"netapi32.dll"));
    if (how == L"system-library" || how == L"restricted") return PlaceOf(LoadSystemLibrary(L"netapi32.dll"));
    if (how == L"delay-load") {
        NetApiBufferFree(nullptr);  // the first call loads netapi32.dll
        return PlaceOf(GetModuleHandleW(L"netapi32.dll"));
    }
    if (how == L"common-controls") return PlaceOf(LoadSystemLibrary(L"comctl32.dll"));
    return kNotLoaded;
}
