#include "engine/system_folders.h"

#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "engine/install_folder_rules.h"
#include "manifest/install_manifest.h"
#include "platform/code_page.h"

namespace {

// The rule folds ASCII letters only; Windows compares names without regard to
// the case of any letter, so both sides are folded here first.
std::u16string Folded(const std::wstring& text) {
    std::wstring upper = text;
    if (!upper.empty()) {
        LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, text.c_str(), static_cast<int>(text.size()), &upper[0],
                     static_cast<int>(upper.size()));
    }
    return std::u16string(upper.begin(), upper.end());
}

void AddKnownFolder(SystemFolderList& list, REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path) list.push_back(Folded(path));
    CoTaskMemFree(path);
}

void AddVariable(SystemFolderList& list, const wchar_t* name) {
    wchar_t value[32768];
    const DWORD length = GetEnvironmentVariableW(name, value, ARRAYSIZE(value));
    if (length > 0 && length < ARRAYSIZE(value)) list.push_back(Folded(value));
}

// From the system and from the environment both: a folder either names is refused.
// A 32-bit program on 64-bit Windows finds the 64-bit Program Files folder
// only through ProgramW6432, and reaches the 64-bit system folder as Sysnative.
SystemFolderList ReadSystemFolders() {
    SystemFolderList list;
    for (REFKNOWNFOLDERID id : {FOLDERID_Windows, FOLDERID_System, FOLDERID_SystemX86, FOLDERID_ProgramFiles,
                                FOLDERID_ProgramFilesX86, FOLDERID_ProgramData, FOLDERID_UserProfiles,
                                FOLDERID_Profile}) {
        AddKnownFolder(list, id);
    }
#ifdef _WIN64
    AddKnownFolder(list, FOLDERID_ProgramFilesX64);  // a 32-bit program is refused this one
#endif
    for (const wchar_t* name : {L"SystemRoot", L"windir", L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432",
                                L"ProgramData", L"ALLUSERSPROFILE", L"USERPROFILE"}) {
        AddVariable(list, name);
    }
    wchar_t path[MAX_PATH];
    const UINT windows = GetSystemWindowsDirectoryW(path, MAX_PATH);
    if (windows > 0 && windows < MAX_PATH) {
        list.push_back(Folded(path));
        list.push_back(Folded(std::wstring(path) + L"\\Sysnative"));
    }
    const UINT system = GetSystemDirectoryW(path, MAX_PATH);
    if (system > 0 && system < MAX_PATH) list.push_back(Folded(path));
    const UINT wow64 = GetSystemWow64DirectoryW(path, MAX_PATH);
    if (wow64 > 0 && wow64 < MAX_PATH) list.push_back(Folded(path));
    return list;
}

// The folder Windows opens for an existing folder, with its long names and
// through any link; empty when nothing is there.
std::wstring OpenedFolderName(const wchar_t* folder) {
    HANDLE handle = CreateFileW(folder, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::wstring();
    std::wstring name(32768, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(handle, &name[0], static_cast<DWORD>(name.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(handle);
    name.resize(length > 0 && length < name.size() ? length : 0);
    return name;
}

}  // namespace

bool IsProtectedInstallFolder(const char* installDir) {
    wchar_t folder[kPathSize];
    if (!NarrowToWide(installDir, folder, kPathSize)) return true;
    static const SystemFolderList systemFolders = ReadSystemFolders();
    if (IsProtectedFolder(Folded(folder), systemFolders)) return true;
    const std::wstring opened = OpenedFolderName(folder);
    return !opened.empty() && IsProtectedFolder(Folded(opened), systemFolders);
}
