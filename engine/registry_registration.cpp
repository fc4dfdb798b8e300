#include "engine/registry_registration.h"

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "engine/install_log.h"
#include "engine/recorded_programs.h"
#include "engine/registration_values.h"
#include "engine/system_folders.h"
#include "manifest/install_manifest.h"
#include "platform/code_page.h"

namespace {

// The 32-bit view also when a build of another bitness runs this code.
constexpr REGSAM kView = KEY_WOW64_32KEY;
constexpr int kRegistryTextSize = 300;  // UTF-16 units, terminator included

HKEY RootKey(RegistryRoot root) {
    switch (root) {
        case RegistryRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
        case RegistryRoot::CurrentUser: return HKEY_CURRENT_USER;
        case RegistryRoot::Users: return HKEY_USERS;
        case RegistryRoot::CurrentConfig: return HKEY_CURRENT_CONFIG;
        case RegistryRoot::LocalMachine: break;
    }
    return HKEY_LOCAL_MACHINE;
}

std::wstring Wide(const std::string& narrow) {
    wchar_t wide[kRegistryTextSize];
    return NarrowToWide(narrow.c_str(), wide, kRegistryTextSize) ? std::wstring(wide) : std::wstring();
}

std::wstring UninstallKeyOf(const std::wstring& name) { return Wide(kUninstallBranch) + name; }

}  // namespace

bool WriteRegistryString(const char* rootName, const wchar_t* subKeyPath, const wchar_t* valueName,
                         const wchar_t* text) {
    HKEY key = nullptr;
    const LONG createStatus = RegCreateKeyExW(RootKey(RegistryRootFromName(rootName)), subKeyPath, 0, nullptr, 0,
                                              KEY_WRITE | kView, nullptr, &key, nullptr);
    LONG setStatus = ERROR_SUCCESS;
    const size_t units = wcslen(text);
    if (createStatus == ERROR_SUCCESS) {
        // The data size counts the terminator.
        setStatus = RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                   static_cast<DWORD>((units + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    AppendLogText(FormatRegistryLogLines(createStatus, setStatus, WideToNarrowLossy(text), units).c_str());
    return true;
}

void RegisterUninstallEntry() {
    for (const RegistryRow& row : BuildRegistrationRows(installManifest, kProductSiteUrl)) {
        WriteRegistryString("HKLM", Wide(row.keyPath).c_str(), Wide(row.valueName).c_str(), Wide(row.text).c_str());
    }
    RecordUninstallPrograms();  // no log lines: the registration's lines stay as they were
}

namespace {

// A folder path without its trailing separators, "/" written as "\".
std::wstring PlainFolder(std::wstring folder) {
    for (wchar_t& c : folder) {
        if (c == L'/') c = L'\\';
    }
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return folder;
}

// Whether the uninstall key at path records this install folder as its
// location (its own "InstallLocation", or Inno Setup's "Inno Setup: App Path"),
// letter case and trailing separators aside.
bool KeyRecordsThisFolder(const std::wstring& path) {
    wchar_t wideFolder[kPathSize];
    if (!NarrowToWide(installManifest.installDir, wideFolder, kPathSize)) return false;
    const std::wstring folder = PlainFolder(wideFolder);
    HKEY key = nullptr;
    if (folder.empty() || RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE | kView, &key) !=
                              ERROR_SUCCESS) {
        return false;
    }
    bool recorded = false;
    for (const wchar_t* valueName : {L"InstallLocation", L"Inno Setup: App Path"}) {
        wchar_t location[kPathSize + 1] = {};  // one spare unit keeps a full value terminated
        DWORD type = 0;
        DWORD size = kPathSize * sizeof(wchar_t);
        if (RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(location), &size) !=
                ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_EXPAND_SZ)) {
            continue;
        }
        const std::wstring named = PlainFolder(location);
        recorded = recorded || (named.size() == folder.size() &&
                                CompareStringOrdinal(named.c_str(), static_cast<int>(named.size()), folder.c_str(),
                                                     static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL);
    }
    RegCloseKey(key);
    return recorded;
}

}  // namespace

void RemoveOldUninstallKeys(const wchar_t* name) {
    if (!name || !name[0]) return;
    // The name comes from a data file a user may have written: only a key whose
    // own values show it is the earlier install of this folder goes.
    for (const std::wstring& path : {UninstallKeyOf(name), UninstallKeyOf(name) + L"_is1"}) {
        if (KeyRecordsThisFolder(path)) RegDeleteKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), kView, 0);
    }
}

bool ReadPreviousInstallLocation() {
    HKEY key = nullptr;
    const std::wstring path = Wide(std::string(kUninstallBranch) + installManifest.productName);
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | kView, &key) != ERROR_SUCCESS) return false;
    wchar_t location[kPathSize + 1] = {};  // one spare unit keeps a full value terminated
    DWORD type = 0;
    DWORD size = kPathSize * sizeof(wchar_t);
    const LONG status = RegQueryValueExW(key, L"InstallLocation", nullptr, &type,
                                         reinterpret_cast<BYTE*>(location), &size);
    RegCloseKey(key);
    // Only text is a folder; data that fills all 260 units leaves no room for a terminator.
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
    if (wcsnlen(location, kPathSize) >= kPathSize) return false;

    // An earlier install in a drive root or a system folder is not proposed again.
    char folder[kPathSize];
    if (!WideToNarrowExact(location, folder, kPathSize) || IsProtectedInstallFolder(folder)) return false;
    memset(installManifest.installDir, 0, kPathSize);
    memcpy(installManifest.installDir, folder, strlen(folder));
    return true;
}
