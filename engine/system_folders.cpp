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

void AddFolded(std::vector<std::u16string>& list, const std::wstring& text) {
    if (!text.empty()) list.push_back(Folded(text));
}

std::wstring KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path) folder = path;
    CoTaskMemFree(path);
    return folder;
}

std::wstring Variable(const wchar_t* name) {
    wchar_t value[32768];
    const DWORD length = GetEnvironmentVariableW(name, value, ARRAYSIZE(value));
    return length > 0 && length < ARRAYSIZE(value) ? std::wstring(value, length) : std::wstring();
}

// The folder a profile lies in: "C:\Users" for "C:\Users\bob"; never a bare drive.
std::wstring ParentFolder(const std::wstring& folder) {
    const size_t last = folder.find_last_of(L"\\/");
    return last == std::wstring::npos || last < 3 ? std::wstring() : folder.substr(0, last);
}

std::wstring SystemPath(UINT (WINAPI* read)(LPWSTR, UINT)) {
    wchar_t path[MAX_PATH];
    const UINT length = read(path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

// From the system and from the environment both: a folder either names is refused.
// A 32-bit program on 64-bit Windows finds the 64-bit Program Files folder
// only through ProgramW6432. The Users folder is also the one a profile lies in.
MachineFolders ReadMachineFolders() {
    MachineFolders machine;
    for (REFKNOWNFOLDERID id : {FOLDERID_System, FOLDERID_SystemX86, FOLDERID_ProgramFiles, FOLDERID_ProgramFilesX86,
                                FOLDERID_ProgramData, FOLDERID_Profile}) {
        AddFolded(machine.itself, KnownFolder(id));
    }
#ifdef _WIN64
    AddFolded(machine.itself, KnownFolder(FOLDERID_ProgramFilesX64));  // a 32-bit program is refused this one
#endif
    for (const wchar_t* name : {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432", L"ProgramData",
                                L"ALLUSERSPROFILE", L"USERPROFILE"}) {
        AddFolded(machine.itself, Variable(name));
    }
    AddFolded(machine.itself, SystemPath(GetSystemDirectoryW));
    AddFolded(machine.itself, SystemPath(GetSystemWow64DirectoryW));

    AddFolded(machine.windows, KnownFolder(FOLDERID_Windows));
    AddFolded(machine.windows, Variable(L"SystemRoot"));
    AddFolded(machine.windows, Variable(L"windir"));
    AddFolded(machine.windows, SystemPath(GetSystemWindowsDirectoryW));

    AddFolded(machine.users, KnownFolder(FOLDERID_UserProfiles));
    for (const std::wstring& profile : {KnownFolder(FOLDERID_Profile), KnownFolder(FOLDERID_Public),
                                        Variable(L"USERPROFILE"), Variable(L"PUBLIC")}) {
        AddFolded(machine.users, ParentFolder(profile));
    }

    // Every name a share of this computer can be reached by: "\\BOB-PC\C$".
    for (COMPUTER_NAME_FORMAT format : {ComputerNameNetBIOS, ComputerNameDnsHostname, ComputerNameDnsFullyQualified,
                                        ComputerNamePhysicalNetBIOS, ComputerNamePhysicalDnsHostname,
                                        ComputerNamePhysicalDnsFullyQualified}) {
        wchar_t name[MAX_COMPUTERNAME_LENGTH + 256];
        DWORD size = ARRAYSIZE(name);
        if (GetComputerNameExW(format, name, &size)) AddFolded(machine.computerNames, std::wstring(name, size));
    }
    AddFolded(machine.computerNames, Variable(L"COMPUTERNAME"));
    return machine;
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
    static const MachineFolders machine = ReadMachineFolders();
    if (IsProtectedFolder(Folded(folder), machine)) return true;
    const std::wstring opened = OpenedFolderName(folder);
    return !opened.empty() && IsProtectedFolder(Folded(opened), machine);
}
